#include "tests/support/TreeWalk.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace corvale::test {
namespace {

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& root, std::string_view relative)
{
    const int error = errno;
    throw std::system_error(error, std::generic_category(), what + " " + (relative.empty() ? root : root / relative).string());
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct Entry {
    std::string name;
    struct stat info {};
};

// Everything a folder holds, read in one go so that its descriptor can be closed before the
// walk goes deeper.
std::vector<Entry> entriesOf(int folder, const std::filesystem::path& root, std::string_view relative)
{
    // A descriptor of its own: one shared with `folder` would share its read position too.
    DIR* stream = nullptr;
    if (const int own = ::openat(folder, ".", folderFlags); own >= 0 && !(stream = ::fdopendir(own)))
        ::close(own);
    if (!stream)
        fail("cannot read", root, relative);
    std::vector<Entry> entries;
    errno = 0;
    while (const dirent* found = ::readdir(stream)) {
        const std::string_view name = found->d_name;
        if (name == "." || name == "..")
            continue;
        Entry entry {std::string(name)};
        if (::fstatat(folder, entry.name.c_str(), &entry.info, AT_SYMLINK_NOFOLLOW) == 0)
            entries.push_back(std::move(entry));
        errno = 0;
    }
    const int error = errno;
    ::closedir(stream);
    if (error != 0) {
        errno = error;
        fail("cannot read", root, relative);
    }
    return entries;
}

// A folder on the way down: what it holds, and how far the walk has got through it.
struct Level {
    std::vector<Entry> entries;
    std::size_t next = 0;
    std::size_t nameAt = 0;  // where its name starts in the relative path
};

}  // namespace

std::string TreeItem::contents() const
{
    const Descriptor file(::openat(folder, std::string(name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    std::string bytes;
    if (!file)
        return bytes;
    char buffer[65536];
    for (ssize_t got; (got = ::read(file.get(), buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(got));
    return bytes;
}

std::string TreeItem::linkTarget() const
{
    std::string target(static_cast<std::size_t>(info.st_size) + 1, '\0');
    const ssize_t got = ::readlinkat(folder, std::string(name).c_str(), target.data(), target.size());
    target.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return target;
}

void walkTree(const std::filesystem::path& root, const std::function<bool(const TreeItem&)>& visit)
{
    Descriptor current(::open(root.c_str(), folderFlags));
    if (!current)
        fail("cannot open", root, {});
    std::string relative;  // of the current folder; grows and shrinks in place, so deep walks stay linear
    std::vector<Level> levels;
    levels.push_back({entriesOf(current.get(), root, relative)});
    while (true) {
        Level& level = levels.back();
        if (level.next == level.entries.size()) {
            if (levels.size() == 1)
                return;
            // Back up through "..": the walk keeps names, not a descriptor per level.
            if (Descriptor parent(::openat(current.get(), "..", folderFlags)); parent)
                current = std::move(parent);
            else
                fail("cannot go back up from", root, relative);
            relative.resize(level.nameAt == 0 ? 0 : level.nameAt - 1);
            levels.pop_back();
            continue;
        }
        const Entry& entry = level.entries[level.next++];
        const std::size_t parentEnd = relative.size();
        const std::size_t nameAt = relative.empty() ? 0 : parentEnd + 1;
        relative += (relative.empty() ? "" : "/") + entry.name;
        const TreeItem item {current.get(), std::string_view(relative).substr(nameAt), relative, entry.info};
        if (!visit(item) || !item.isFolder()) {
            relative.resize(parentEnd);
            continue;
        }
        if (Descriptor child(::openat(current.get(), entry.name.c_str(), folderFlags)); child)
            current = std::move(child);  // the parent's descriptor is closed as `child` goes
        else
            fail("cannot open", root, relative);
        levels.push_back({entriesOf(current.get(), root, relative), 0, nameAt});
    }
}

}  // namespace corvale::test
