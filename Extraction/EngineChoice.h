#pragma once

#include "ArchiveCore/ArchiveFormat.h"

namespace corvale {

enum class Engine {
    dittoTool,   // the whole of a ZIP archive, by the tool that stands in for ditto
    tarTool,     // the whole of any other archive
    zipWriter,   // selected items of a ZIP archive, by our own writer
    libArchive   // everything that needs a password, and selected items of other archives
};

// Which engine extracts the archive. A single compressed file is always extracted as its
// one member, without a password.
Engine chooseEngine(const ArchiveFormat& format, bool wholeArchive, bool hasPassword);

}  // namespace corvale
