#pragma once

#include "ArchiveCore/CancellationFlag.h"
#include "Extraction/ExtractionReport.h"

#include <filesystem>
#include <string>
#include <vector>

namespace corvale {

// Members of an archive written by the extraction engine into a new folder of their own
// inside the preview's private folder, for a program to open or a file manager to copy. One
// blocking call, for the pool: the preview's thread never waits for it.
//
// Whatever does not come out whole goes, folder and all: a member that fails its check, a
// cancelled write, an encrypted member without its password.
class ScratchExtraction {
public:
    enum class Outcome { written, cancelled, passwordRequired, failed };

    struct Result {
        Outcome outcome = Outcome::failed;
        // What the items became, each under its own name (a folder with what it holds).
        std::vector<std::filesystem::path> written;
        // For failed: the alert "Extract Selected…" would show for the same failure.
        ExtractionReport report;
    };

    // `items` are item paths of the archive's tree; `privateFolder` is the preview's own.
    static Result run(const std::filesystem::path& archive, const std::vector<std::string>& items, const std::filesystem::path& privateFolder,
                      const CancellationFlagRef& flag);
};

}  // namespace corvale
