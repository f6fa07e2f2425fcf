#pragma once

#include "ArchiveCore/CancellationFlag.h"
#include "Extraction/ToolRunner.h"

#include <chrono>
#include <filesystem>
#include <memory>

namespace corvale {

// What the engine takes from the user's settings and from the run it works for.
struct ExtractorSettings {
    // For the 7z encryption libarchive cannot decrypt; without it such archives stay
    // unsupported.
    std::filesystem::path sevenZipTool = "/usr/bin/7zz";
    // Files the ZIP writer writes at the same time; 0 means parallelThreadCount(), which
    // CORVALE_THREADS sets as it does for listings.
    unsigned zipWriterThreads = 0;
    // How long the tool may read and write nothing before it counts as stuck.
    std::chrono::milliseconds toolStallLimit = corvale::toolStallLimit;
    // Set when the run is to stop (Ctrl-C, logout): the writers stop between blocks, and what
    // a whole-archive extraction made goes.
    std::shared_ptr<const CancellationFlag> cancellation;
};

}  // namespace corvale
