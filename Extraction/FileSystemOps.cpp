#include "Extraction/FileSystemOps.h"

#include <cerrno>
#include <dirent.h>
#include <atomic>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>

namespace corvale {

namespace {

bool isFolder(const std::filesystem::path& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// One folder on the way down: its name in its parent, and who the parent is, so that the
// way back up through ".." can be checked to lead where we came from.
struct Level {
    std::string name;
    dev_t parentDevice;
    ino_t parentInode;
    std::set<std::string> failed;  // entries that would not go; passed over on a second look
};

// Removes the folder's files and links, and names the first folder in it that is still
// to be removed, if any. A file that will not go is passed over from then on.
std::optional<std::string> removeFilesUntilFolder(int folder, std::set<std::string>& failed)
{
    const int copy = ::dup(folder);
    if (copy < 0)
        return std::nullopt;
    DIR* listing = ::fdopendir(copy);
    if (!listing) {
        ::close(copy);
        return std::nullopt;
    }
    std::optional<std::string> found;
    while (const dirent* item = ::readdir(listing)) {
        std::string name(item->d_name);
        if (name == "." || name == ".." || failed.count(name))
            continue;
        struct stat info;
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            failed.insert(std::move(name));
        } else if (S_ISDIR(info.st_mode)) {
            ::fchmodat(folder, name.c_str(), (info.st_mode & 07777) | S_IRWXU, 0);
            found = std::move(name);
            break;
        } else if (::unlinkat(folder, name.c_str(), 0) != 0) {
            failed.insert(std::move(name));
        }
    }
    ::closedir(listing);
    return found;
}

// Empties the folder and closes the descriptor. Everything goes relative to open folders,
// so a tree nested deeper than PATH_MAX goes as well, and only one folder is open at a
// time, so depth costs no descriptors: the walk climbs back through "..", checking that it
// arrives at the folder it left.
void removeContents(int folder)
{
    std::vector<Level> levels;
    std::set<std::string> failedAtTop;
    for (;;) {
        std::set<std::string>& failed = levels.empty() ? failedAtTop : levels.back().failed;
        if (std::optional<std::string> name = removeFilesUntilFolder(folder, failed)) {
            struct stat here;
            const int child = ::openat(folder, name->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0 || ::fstat(folder, &here) != 0) {
                if (child >= 0)
                    ::close(child);
                failed.insert(*name);
                continue;
            }
            ::close(folder);
            folder = child;
            levels.push_back({std::move(*name), here.st_dev, here.st_ino, {}});
            continue;
        }
        if (levels.empty())
            break;
        const int parent = ::openat(folder, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        struct stat info;
        if (parent < 0 || ::fstat(parent, &info) != 0 || info.st_dev != levels.back().parentDevice || info.st_ino != levels.back().parentInode) {
            // Something moved the tree while we were inside it; better to stop than to
            // delete by name somewhere else.
            if (parent >= 0)
                ::close(parent);
            return;
        }
        folder = parent;
        const std::string name = std::move(levels.back().name);
        levels.pop_back();
        if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0)
            (levels.empty() ? failedAtTop : levels.back().failed).insert(name);
    }
    ::close(folder);
}

void modificationTimes(std::int64_t seconds, timespec (&times)[2])
{
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = 0;
}

}  // namespace

std::string temporaryName()
{
    static std::atomic<unsigned long> counter{0};
    thread_local std::mt19937_64 random{std::random_device{}()};
    return ".corvale-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(random() % 1000000);
}

void throwFileError(int error, const std::filesystem::path& path)
{
    throw std::system_error(error, std::generic_category(), path.string());
}

void throwFileError(const std::filesystem::path& path) { throwFileError(errno, path); }

void refuseUnrepresentable(const std::filesystem::path& path)
{
    if (path.native().find('\0') != std::string::npos)
        throwFileError(EINVAL, path);
}

void createFolders(const std::filesystem::path& folder)
{
    refuseUnrepresentable(folder);
    if (folder.empty() || ::mkdir(folder.c_str(), 0777) == 0)
        return;
    if (errno == EEXIST) {
        if (isFolder(folder))
            return;
        throwFileError(EEXIST, folder);
    }
    if (errno != ENOENT)
        throwFileError(folder);
    // Only the first entry of a folder pays for walking up; later ones find it at once.
    const std::filesystem::path parent = folder.parent_path();
    if (parent == folder)
        throwFileError(ENOENT, folder);
    createFolders(parent);
    if (::mkdir(folder.c_str(), 0777) != 0 && !(errno == EEXIST && isFolder(folder)))
        throwFileError(folder);
}

void removeTree(const std::filesystem::path& path) noexcept
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return;
    if (!S_ISDIR(info.st_mode)) {
        ::unlink(path.c_str());
        return;
    }
    ::chmod(path.c_str(), (info.st_mode & 07777) | S_IRWXU);
    const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return;
    removeContents(folder);
    ::rmdir(path.c_str());
}

unsigned creationMode(unsigned recordedPermissions)
{
    return recordedPermissions == 0 ? 0666u : recordedPermissions & 0777u;
}

void applyFolderPermissions(const std::filesystem::path& folder, unsigned recordedPermissions) noexcept
{
    struct stat info;
    if (recordedPermissions == 0 || ::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    // The folder was made with 0777, so what it has is what the umask lets through. Its owner
    // keeps read and search whatever the archive says: a folder recorded as 0644 would
    // otherwise hold the extracted files where the user who asked for them cannot reach them.
    ::chmod(folder.c_str(), (recordedPermissions & 0777u & info.st_mode) | S_IRUSR | S_IXUSR);
}

void setModificationTime(const std::filesystem::path& path, std::int64_t secondsSinceEpoch) noexcept
{
    timespec times[2];
    modificationTimes(secondsSinceEpoch, times);
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

void setModificationTime(int descriptor, std::int64_t secondsSinceEpoch) noexcept
{
    timespec times[2];
    modificationTimes(secondsSinceEpoch, times);
    ::futimens(descriptor, times);
}

}  // namespace corvale
