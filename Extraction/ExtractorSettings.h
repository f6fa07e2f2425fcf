#pragma once

#include <filesystem>

namespace corvale {

// What the engine takes from the user's settings. bsdtar stands in for both system tools of
// the original platform: it reads ZIP archives like `ditto -x -k` and everything else like
// `tar -x`, and it keeps its safe defaults (no absolute paths, no "..", no writes through
// symbolic links) as long as nobody passes -P.
struct ExtractorSettings {
    std::filesystem::path dittoTool = "/usr/bin/bsdtar";
    std::filesystem::path tarTool = "/usr/bin/bsdtar";
    // Files the ZIP writer writes at the same time; 0 means one per core this process may use.
    unsigned zipWriterThreads = 0;
};

}  // namespace corvale
