#pragma once

#include "Extraction/ScratchFolder.h"

#include <filesystem>
#include <memory>

namespace corvale {

// Archives that the preview copied out of an archive inside another one and handed over for
// extraction. The preview's private folder goes when the preview closes, which may be long
// before a run has read the archive, so each such copy is moved on arrival (one rename, inside
// the same folder of private folders) into a private folder of ours; its run reads it from
// there, and its folder goes when the run ends, or with ours when we end. A kill leaves ours
// to the next start, which sweeps it.
class HandedCopies {
public:
    // Where `parent` holds the private folders; the desktop's place by default.
    explicit HandedCopies(std::filesystem::path parent = {});
    ~HandedCopies();

    // Sweeps the folders that killed runs of the application left. Never fails.
    void removeStale() const noexcept;

    // The path a run reads `archive` from: a copy of the preview's moves into our folder and
    // the new path comes back; any other path comes back unchanged, as does a copy that
    // cannot be moved (its run then meets whatever is there).
    std::filesystem::path adopt(const std::filesystem::path& archive);
    // Removes the copy at a path that adopt gave; nothing for any other path.
    void release(const std::filesystem::path& archive) noexcept;

    // Whether a path lies in a private folder of the preview or of ours: a folder chooser does
    // not start there.
    bool isCopy(const std::filesystem::path& archive) const;

private:
    std::filesystem::path parent() const;

    std::filesystem::path parent_;
    std::unique_ptr<ScratchFolder> folder_;
};

}  // namespace corvale
