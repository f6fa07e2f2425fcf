#pragma once

#include <QString>

#include <optional>

namespace corvale {

// What a program needs to know of a freedesktop desktop entry to start the application it
// describes: the program its Exec line names.
namespace DesktopEntry {

// The first desktop entry of this name in the applications folders of the XDG data
// folders ($XDG_DATA_HOME first); empty when there is none.
QString locate(const QString& fileName);

// The program of the entry's Exec key in its [Desktop Entry] group, quoting undone and
// looked up on PATH when it is no absolute path; none when the file, the key or the program
// is missing.
std::optional<QString> execProgram(const QString& entryPath);

// The program of an Exec value (the part before the first unquoted space).
QString firstExecWord(const QString& exec);

}  // namespace DesktopEntry
}  // namespace corvale
