#pragma once

#include <QString>

#include <filesystem>

namespace corvale {

// The one way a file path crosses between the core's std::filesystem::path, which holds the
// file system's bytes, and Qt's QString. Bytes are read in the local 8-bit encoding, as
// QFile::decodeName reads them (UTF-8 on Linux). A byte that is no part of valid text there
// (a name written under a Latin-1 locale, or taken from an old archive) becomes a lone
// surrogate U+DC80 to U+DCFF, and turns back into that byte on the way out, as Python's
// "surrogateescape" does: QFile::decodeName would make it U+FFFD, and the path would then
// name no file. Text that is valid Unicode never holds a lone surrogate, so both ways are
// exact for every name.
QString pathToQString(const std::filesystem::path& path);
std::filesystem::path qStringToPath(const QString& text);

}  // namespace corvale
