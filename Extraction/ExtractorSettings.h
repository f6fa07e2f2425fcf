#pragma once

#include "Extraction/ToolRunner.h"

#include <chrono>
#include <filesystem>

namespace corvale {

// What the engine takes from the user's settings. bsdtar stands in for the system's `tar -x`
// and keeps its safe defaults (no absolute paths, no "..", no writes through symbolic links)
// as long as nobody passes -P. Whole ZIP archives go to our own ZIP writer instead (see
// Engine::zipWriter).
struct ExtractorSettings {
    std::filesystem::path tarTool = "/usr/bin/bsdtar";
    // For the 7z encryption libarchive cannot decrypt; without it such archives stay
    // unsupported.
    std::filesystem::path sevenZipTool = "/usr/bin/7zz";
    // Files the ZIP writer writes at the same time; 0 means one per core this process may use.
    unsigned zipWriterThreads = 0;
    // How long the tool may read and write nothing before it counts as stuck.
    std::chrono::milliseconds toolStallLimit = corvale::toolStallLimit;
};

}  // namespace corvale
