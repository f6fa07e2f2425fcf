#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace corvale {

// A private folder of this process (mode 0700) for files nobody else should see or touch
// before they are whole: a member opened from the preview, rows dragged out of it, the
// staging of an outside tool. Its name is the prefix, the process id and a random part; it
// goes with everything in it when the object goes, and, since a killed process runs no code,
// a later one of the same prefix sweeps the folders whose process is gone before it makes its
// own.
class ScratchFolder {
public:
    // Throws std::system_error when the folder cannot be made.
    ScratchFolder(const std::filesystem::path& parent, std::string_view prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Removes the folders under `parent` named `prefix`PID-… whose process no longer runs and
    // that are ours; anything else there (a link, someone else's folder, a running process's)
    // stays.
    static void removeStale(const std::filesystem::path& parent, std::string_view prefix) noexcept;

    // Where a desktop program keeps such folders: "corvale" in $XDG_RUNTIME_DIR, which the
    // session empties at its end and which lives in memory, or in the cache folder
    // ($XDG_CACHE_HOME, else ~/.cache) when there is none. Nothing is made: sweeping needs
    // no folder, and a preview that opens nothing writes nothing.
    static std::filesystem::path desktopParent();
    // The same folder, made (0700) when missing. Throws std::system_error when that fails or
    // when the name is taken by anything but a folder of ours.
    static std::filesystem::path makeDesktopParent();

private:
    std::filesystem::path path_;
};

}  // namespace corvale
