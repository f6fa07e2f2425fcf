/*
 * Keeps written paths in a list under a mutex, so that a rollback can delete those above a given
 * step.
 */
#include "Extraction/WrittenSteps.h"

#include "Extraction/FileSystemOps.h"

#include <unistd.h>

namespace corvale {

void WrittenSteps::record(std::uint64_t step, const std::filesystem::path& path, bool isFolder)
{
    std::lock_guard guard(lock_);
    written_.push_back({step, path, isFolder});
}

void WrittenSteps::removeAfter(std::uint64_t step) noexcept
{
    std::lock_guard guard(lock_);
    for (const Written& item : written_) {
        if (item.step <= step)
            continue;
        // A file whose folder went earlier in the loop makes unlink fail, which is ignored.
        if (item.isFolder)
            removeTree(item.path);
        else
            ::unlink(item.path.c_str());
    }
    written_.clear();
}

}  // namespace corvale
