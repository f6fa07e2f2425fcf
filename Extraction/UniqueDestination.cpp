#include "Extraction/UniqueDestination.h"

#include "ArchiveCore/NumberedName.h"
#include "Extraction/FileSystemOps.h"

#include <cerrno>
#include <sys/stat.h>
#include <system_error>

namespace corvale {

bool somethingExistsAt(const std::filesystem::path& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

std::filesystem::path uniqueDestination(const std::string& name, const std::filesystem::path& folder, bool isDirectory,
                                        const NameTakenTest& isTaken)
{
    std::filesystem::path candidate = folder / name;
    // Every numbered candidate would look like the same existing name to the file system.
    refuseUnrepresentable(candidate);
    for (long n = 2; isTaken(candidate); ++n)
        candidate = folder / numberedName(name, n, isDirectory);
    return candidate;
}

std::filesystem::path createFreshFolder(const std::string& name, const std::filesystem::path& folder, const NameTakenTest& isTaken)
{
    createFolders(folder);
    // The disk is always asked too, so that a name taken since the last round is passed over.
    const auto takenHereOrOnDisk = [&](const std::filesystem::path& path) { return isTaken(path) || somethingExistsAt(path); };
    for (;;) {
        std::filesystem::path candidate = uniqueDestination(name, folder, true, takenHereOrOnDisk);
        if (::mkdir(candidate.c_str(), 0777) == 0)
            return candidate;
        if (errno != EEXIST)
            throw std::system_error(errno, std::generic_category(), candidate.string());
    }
}

}  // namespace corvale
