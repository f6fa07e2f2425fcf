/*
 * Recognises the preview's copies by the shape of their path alone and moves them, each in its own
 * inner folder, into a private folder that is created when the first copy arrives. release
 * compares against that folder, so it does nothing until adopt has created it. The parent folder
 * is worked out anew on each call, and when it cannot be found, or a move fails, adopt gives back
 * the path it was given.
 */
#include "Corvale/HandedCopies.h"

#include "ArchiveCore/NestedArchive.h"

#include <system_error>

namespace corvale {

namespace {

bool startsWith(const std::filesystem::path& name, std::string_view prefix) { return name.string().starts_with(prefix); }

// The copy's own folder when `archive` has the shape of a copy's path under `parent`:
// parent/<private folder with prefix>/inner-…/name.
std::filesystem::path copyFolderOf(const std::filesystem::path& parent, const std::filesystem::path& archive, std::string_view prefix)
{
    // With P as the private folder, parent/P/inner-1/a.zip gives own = parent/P/inner-1. An empty
    // parent is refused first, since the relative path P/inner-1/a.zip would otherwise match it:
    // the parent path of P is empty too.
    const std::filesystem::path own = archive.parent_path();
    const std::filesystem::path privateFolder = own.parent_path();
    if (parent.empty() || privateFolder.parent_path() != parent || !startsWith(own.filename(), copyFolderPrefix) ||
        !startsWith(privateFolder.filename(), prefix))
        return {};
    return own;
}

}  // namespace

HandedCopies::HandedCopies(std::filesystem::path parent) : parent_(std::move(parent)) {}

HandedCopies::~HandedCopies() = default;

std::filesystem::path HandedCopies::parent() const
{
    if (!parent_.empty())
        return parent_;
    try {
        return ScratchFolder::desktopParent();
    } catch (const std::system_error&) {
        return {};
    }
}

void HandedCopies::removeStale() const noexcept
{
    if (const std::filesystem::path where = parent(); !where.empty())
        ScratchFolder::removeStale(where, handedCopiesPrefix);
}

std::filesystem::path HandedCopies::adopt(const std::filesystem::path& archive)
{
    const std::filesystem::path where = parent();
    const std::filesystem::path own = copyFolderOf(where, archive.lexically_normal(), previewCopiesPrefix);
    if (own.empty())
        return archive;
    try {
        if (!folder_)
            folder_ = std::make_unique<ScratchFolder>(where, handedCopiesPrefix);
        const std::filesystem::path moved = folder_->path() / own.filename();
        // The inner folder keeps its name, so a filled folder of that name already in ours makes
        // the rename throw, and the old path is returned.
        std::filesystem::rename(own, moved);
        return moved / archive.filename();
    } catch (const std::exception&) {
        return archive;
    }
}

void HandedCopies::release(const std::filesystem::path& archive) noexcept
{
    if (!folder_)
        return;
    const std::filesystem::path own = archive.parent_path();
    if (own.parent_path() != folder_->path())
        return;
    // With an error code, remove_all reports file system errors without throwing, which would end
    // the program in a noexcept function.
    std::error_code ignored;
    std::filesystem::remove_all(own, ignored);
}

bool HandedCopies::isCopy(const std::filesystem::path& archive) const
{
    const std::filesystem::path where = parent();
    const std::filesystem::path normal = archive.lexically_normal();
    return !copyFolderOf(where, normal, previewCopiesPrefix).empty() || !copyFolderOf(where, normal, handedCopiesPrefix).empty();
}

}  // namespace corvale
