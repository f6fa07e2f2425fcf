#include "Extraction/FileSystemOps.h"

#include <cerrno>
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

void modificationTimes(std::int64_t seconds, timespec (&times)[2])
{
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = 0;
}

}  // namespace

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
    std::error_code ignored;
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return;
    if (S_ISDIR(info.st_mode)) {
        ::chmod(path.c_str(), (info.st_mode & 07777) | S_IRWXU);
        for (std::filesystem::directory_iterator it(path, ignored), end; !ignored && it != end; it.increment(ignored))
            removeTree(it->path());
    }
    std::filesystem::remove(path, ignored);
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
