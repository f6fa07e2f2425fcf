/*
 * Places symbolic and hard links during an extraction and remembers which paths the run wrote. A
 * link is made under a hidden name beside its target and then renamed over it, so a failed attempt
 * leaves the old file alone. Each written file starts a group of names that share its contents;
 * makeHardLink adds names to a group and joinGroup moves them to another. The set of symbolic
 * links lets canWriteAt refuse paths that lead through one of them. Files must be reported through
 * fileWritten first, or no hard link to them is made.
 */
#include "Extraction/ExtractedLinks.h"

#include "Extraction/FileSystemOps.h"
#include "Extraction/OutputFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace corvale {

namespace {

bool isFolderAt(const std::filesystem::path& path)
{
    // lstat does not follow links, so a symbolic link to a folder counts as a link and can be
    // replaced.
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isFileAt(const std::filesystem::path& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A file system without hard links (FAT, some network shares) still gets the bytes.
bool cannotLinkHere(int error) { return error == EPERM || error == EMLINK || error == EXDEV || error == ENOTSUP || error == EOPNOTSUPP; }

void copyInto(const std::filesystem::path& source, const std::filesystem::path& target)
{
    // O_NOFOLLOW makes the open fail if the source's last component is a symbolic link, instead of
    // copying what it points to.
    const int input = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (input < 0)
        throwFileError(source);
    struct stat info;
    ::fstat(input, &info);
    // Writing can throw at several points, and the plain descriptor has no owner to close it,
    // hence the catch block.
    try {
        OutputFile file(target, info.st_mode & 0777);
        std::vector<std::uint8_t> buffer(262144);
        for (;;) {
            const ssize_t count = ::read(input, buffer.data(), buffer.size());
            // A read interrupted by a signal has lost nothing and is simply tried again.
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                throwFileError(source);
            if (count == 0)
                break;
            file.append({buffer.data(), static_cast<std::size_t>(count)});
        }
        file.setModificationTime(info.st_mtim.tv_sec);
        file.commit(OutputFile::Existing::replace);
    } catch (...) {
        ::close(input);
        throw;
    }
    ::close(input);
}

// Puts what `make` creates at a hidden name beside `target` in place of whatever file or
// link is there. False, with nothing changed, when a folder stands there.
template <typename Make>
bool swapIn(const std::filesystem::path& target, Make make)
{
    refuseUnrepresentable(target);
    if (isFolderAt(target))
        return false;
    const std::filesystem::path hidden = target.parent_path() / temporaryName();
    // False from `make` means it has already filled the target itself, so there is nothing to
    // rename and the swap still counts as done.
    if (!make(hidden))
        return true;
    if (::rename(hidden.c_str(), target.c_str()) != 0) {
        // errno is saved first because unlink may overwrite it.
        const int error = errno;
        ::unlink(hidden.c_str());
        // A folder that appeared after the check above gets the same answer as one found by it.
        if (error == EISDIR)
            return false;
        throwFileError(error, target);
    }
    // Renaming one name of a file onto another of the same file does nothing at all, so
    // the hidden name may still be there.
    ::unlink(hidden.c_str());
    return true;
}

}  // namespace

bool linkInPlace(const std::filesystem::path& existing, const std::filesystem::path& target)
{
    return swapIn(target, [&](const std::filesystem::path& hidden) {
        if (::link(existing.c_str(), hidden.c_str()) == 0)
            return true;
        if (!cannotLinkHere(errno))
            throwFileError(target);
        // The copy goes straight to the target rather than the hidden name, so the false below
        // tells swapIn to skip its rename.
        copyInto(existing, target);
        return false;
    });
}

bool ExtractedLinks::canWriteAt(const std::filesystem::path& path) const
{
    if (symbolicLinks_.empty())
        return true;
    // Only the folders above the path are checked, not the path itself. With a link recorded at
    // out/a, the path out/a/b/c is tested at out/a/b, then at out/a, and refused.
    for (std::filesystem::path above = path.parent_path(); !above.empty() && above != above.root_path(); above = above.parent_path()) {
        if (symbolicLinks_.count(above))
            return false;
    }
    return true;
}

void ExtractedLinks::forget(const std::filesystem::path& path)
{
    symbolicLinks_.erase(path);
    if (const auto found = groupIndex_.find(path); found != groupIndex_.end()) {
        std::vector<std::filesystem::path>& names = groups_[found->second];
        // The group stays in the list even when its last name goes: groupIndex_ stores positions,
        // and removing a group would shift the later ones.
        names.erase(std::remove(names.begin(), names.end(), path), names.end());
        groupIndex_.erase(found);
    }
}

void ExtractedLinks::makeRoomForFolder(const std::filesystem::path& path)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return;
    // Only a file or link recorded by this run is removed; anything else at the path stays.
    if (symbolicLinks_.count(path) || groupIndex_.count(path)) {
        ::unlink(path.c_str());
        forget(path);
    }
}

bool placeSymbolicLink(const std::filesystem::path& path, const std::string& text, std::optional<std::int64_t> modified)
{
    // symlink() reads a C string, so a null byte inside the text would silently cut the link's
    // destination short.
    if (text.find('\0') != std::string::npos)
        throwFileError(EINVAL, path);
    const bool placed = swapIn(path, [&](const std::filesystem::path& hidden) {
        if (::symlink(text.c_str(), hidden.c_str()) != 0)
            throwFileError(path);
        return true;
    });
    if (placed && modified)
        setModificationTime(path, *modified);
    return placed;
}

bool ExtractedLinks::makeSymbolicLink(const std::filesystem::path& path, const std::string& text, std::optional<std::int64_t> modified)
{
    if (!placeSymbolicLink(path, text, modified))
        return false;
    // The path may have been a file in a group; it has to leave that group before it counts as a
    // link.
    forget(path);
    symbolicLinks_.insert(path);
    return true;
}

void ExtractedLinks::fileWritten(const std::filesystem::path& path)
{
    forget(path);
    // The current size is the position the new group takes on the next line, so these two steps
    // belong in this order.
    groupIndex_[path] = groups_.size();
    groups_.push_back({path});
}

bool ExtractedLinks::makeHardLink(const std::filesystem::path& existing, const std::filesystem::path& path)
{
    const auto found = groupIndex_.find(existing);
    // The existing name must have been recorded as a file, lie under no recorded link, and still
    // be a regular file on disk.
    if (found == groupIndex_.end() || !canWriteAt(existing) || !isFileAt(existing))
        return false;
    const std::size_t group = found->second;
    // A name linked to itself already has the right contents, so this succeeds without touching
    // the disk.
    if (existing != path) {
        if (!linkInPlace(existing, path))
            return false;
        // Leaving the old group first also prevents a duplicate when the path was already in this
        // one.
        forget(path);
        groupIndex_[path] = group;
        groups_[group].push_back(path);
    }
    return true;
}

// Relinks the names grouped with `existing` to the file at `path`. With group 0 holding a and b,
// and group 1 holding c, joining a to c makes a and b links to c, and group 1 becomes c, a, b.
// Nothing happens unless both paths are recorded.
void ExtractedLinks::joinGroup(const std::filesystem::path& existing, const std::filesystem::path& path)
{
    const auto from = groupIndex_.find(existing);
    const auto to = groupIndex_.find(path);
    if (from == groupIndex_.end() || to == groupIndex_.end())
        return;
    const std::size_t source = from->second;
    const std::size_t target = to->second;
    const std::vector<std::filesystem::path> names = groups_[source];
    for (const std::filesystem::path& name : names) {
        if (name == path || !canWriteAt(name))
            continue;
        if (!linkInPlace(path, name))
            continue;
        // When both names already share a group, only the links on disk are renewed; adding the
        // names again would duplicate them.
        if (source != target) {
            groupIndex_[name] = target;
            groups_[target].push_back(name);
        }
    }
    if (source != target)
        groups_[source].clear();
}

}  // namespace corvale
