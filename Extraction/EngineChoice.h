#pragma once

#include <filesystem>

namespace corvale {

enum class Engine {
    dittoTool,   // the whole of a ZIP archive, by the tool that stands in for ditto
    tarTool,     // the whole of any other archive
    zipWriter,   // selected items of a ZIP archive, by our own writer
    libArchive   // everything that needs a password, and selected items of other archives
};

// Which engine extracts the archive. A single compressed file is always extracted as its
// one member, without a password.
Engine chooseEngine(const std::filesystem::path& archive, bool wholeArchive, bool hasPassword);

// Whether the archive goes by its ZIP name ("zip" in any letter case).
bool hasZipExtension(const std::filesystem::path& archive);

}  // namespace corvale
