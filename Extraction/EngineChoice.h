#pragma once

#include "ArchiveCore/ArchiveFormat.h"

namespace corvale {

enum class Engine {
    tarTool,     // the whole of any archive but a ZIP one
    zipWriter,   // a ZIP archive, whole or selected items, by our own writer, so that it comes
                 // out with the names, files and dates its listing shows
    libArchive   // everything that needs a password, and selected items of other archives
};

// Which engine extracts the archive. A single compressed file is always extracted as its
// one member, without a password.
Engine chooseEngine(const ArchiveFormat& format, bool wholeArchive, bool hasPassword);

}  // namespace corvale
