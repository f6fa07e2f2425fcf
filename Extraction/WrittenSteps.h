#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <vector>

namespace corvale {

// What an extraction's writer threads put on disk, each under the step of the archive walk
// that wrote it. Written one after another, nothing after a failed step would exist; this is
// what takes such things away again, so that a failure leaves the disk a single thread would.
class WrittenSteps {
public:
    // From any writer thread.
    void record(std::uint64_t step, const std::filesystem::path& path, bool isFolder);
    // Files and folders of later steps go (a folder with everything in it: whatever is inside
    // came after it); the record starts again empty.
    void removeAfter(std::uint64_t step) noexcept;

private:
    struct Written {
        std::uint64_t step;
        std::filesystem::path path;
        bool isFolder;
    };
    std::mutex lock_;
    std::vector<Written> written_;  // in no particular order
};

}  // namespace corvale
