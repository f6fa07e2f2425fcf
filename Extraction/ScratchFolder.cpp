#include "Extraction/ScratchFolder.h"

#include "Extraction/FileSystemOps.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace corvale {

namespace {

// A process with this id still runs (or belongs to someone else, which we cannot know more of).
bool isRunning(pid_t process) { return ::kill(process, 0) == 0 || errno == EPERM; }

// The process id in `name` (`prefix`PID-…), or 0 when it names none.
pid_t ownerOf(const std::string& name, std::string_view prefix)
{
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return 0;
    const std::string::size_type dash = name.find('-', prefix.size());
    if (dash == std::string::npos || dash == prefix.size())
        return 0;
    const std::string owner = name.substr(prefix.size(), dash - prefix.size());
    char* rest = nullptr;
    const long process = std::strtol(owner.c_str(), &rest, 10);
    return *rest == '\0' && process > 0 ? static_cast<pid_t>(process) : 0;
}

bool isOwnFolder(const std::filesystem::path& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

std::filesystem::path environmentFolder(const char* name)
{
    const char* value = std::getenv(name);
    // The base directory specification ignores relative paths.
    return value && *value == '/' ? std::filesystem::path(value) : std::filesystem::path();
}

}  // namespace

ScratchFolder::ScratchFolder(const std::filesystem::path& parent, std::string_view prefix)
{
    removeStale(parent, prefix);
    std::string pattern = (parent / (std::string(prefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
    // mkdtemp makes it 0700 whatever the umask.
    if (!::mkdtemp(pattern.data()))
        throwFileError(parent);
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() { removeTree(path_); }

void ScratchFolder::removeStale(const std::filesystem::path& parent, std::string_view prefix) noexcept
{
    std::error_code error;
    for (std::filesystem::directory_iterator it(parent, error), end; !error && it != end; it.increment(error)) {
        const pid_t owner = ownerOf(it->path().filename().string(), prefix);
        if (owner == 0 || owner == ::getpid() || isRunning(owner))
            continue;
        if (isOwnFolder(it->path()))
            removeTree(it->path());
    }
}

std::filesystem::path ScratchFolder::desktopParent()
{
    std::filesystem::path base = environmentFolder("XDG_RUNTIME_DIR");
    if (base.empty())
        base = environmentFolder("XDG_CACHE_HOME");
    if (base.empty()) {
        const std::filesystem::path home = environmentFolder("HOME");
        if (home.empty())
            throwFileError(ENOENT, "$HOME");
        base = home / ".cache";
    }
    return base / "corvale";
}

std::filesystem::path ScratchFolder::makeDesktopParent()
{
    const std::filesystem::path parent = desktopParent();
    createFolders(parent.parent_path());
    if (::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST)
        throwFileError(parent);
    // What goes in it is private through its own mode; the parent only has to be ours.
    if (!isOwnFolder(parent))
        throwFileError(ENOTDIR, parent);
    return parent;
}

}  // namespace corvale
