#pragma once

#include "ArchiveCore/ArchiveFormat.h"

namespace corvale {

enum class Engine {
    zipWriter,   // a ZIP archive, whole or selected items, by our own writer, so that it comes
                 // out with the names, files and dates its listing shows
    libArchive   // everything else, and everything that needs a password
};

// Which engine extracts the archive. A single compressed file is always extracted as its
// one member, without a password.
Engine chooseEngine(const ArchiveFormat& format, bool hasPassword);

}  // namespace corvale
