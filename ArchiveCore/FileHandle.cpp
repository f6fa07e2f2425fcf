#include "ArchiveCore/FileHandle.h"

#include "ArchiveCore/NotRegularFileError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace corvale {

namespace {

[[noreturn]] void throwErrno(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

std::optional<FileHandle> FileHandle::open(const std::filesystem::path& path)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come; on a regular
    // file the flag changes nothing.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return std::nullopt;
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return std::nullopt;
    }
    return FileHandle(descriptor);
}

void requireRegularFile(const char* path)
{
    struct stat info {};
    if (::stat(path, &info) == 0 && !S_ISREG(info.st_mode))
        throw NotRegularFileError(path);
}

FileHandle FileHandle::openOrThrow(const std::filesystem::path& path)
{
    requireRegularFile(path.c_str());
    auto handle = open(path);
    if (!handle)
        throwErrno("open");
    return std::move(*handle);
}

FileHandle::FileHandle(FileHandle&& other) noexcept : descriptor_(other.descriptor_) { other.descriptor_ = -1; }

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    if (this != &other) {
        if (descriptor_ >= 0)
            ::close(descriptor_);
        descriptor_ = other.descriptor_;
        other.descriptor_ = -1;
    }
    return *this;
}

FileHandle::~FileHandle()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

std::uint64_t FileHandle::size() const
{
    struct stat info {};
    if (::fstat(descriptor_, &info) != 0)
        throwErrno("fstat");
    return static_cast<std::uint64_t>(info.st_size);
}

void FileHandle::seek(std::uint64_t offset)
{
    if (offset > static_cast<std::uint64_t>(INT64_MAX)) {
        errno = EINVAL;
        throwErrno("lseek");
    }
    if (::lseek(descriptor_, static_cast<off_t>(offset), SEEK_SET) < 0)
        throwErrno("lseek");
}

std::size_t FileHandle::read(void* buffer, std::size_t count)
{
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(descriptor_, bytes + done, count - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throwErrno("read");
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::size_t FileHandle::readAt(std::uint64_t offset, void* buffer, std::size_t count) const
{
    if (offset > static_cast<std::uint64_t>(INT64_MAX)) {
        errno = EINVAL;
        throwErrno("pread");
    }
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(descriptor_, bytes + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throwErrno("pread");
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

int writeAll(int descriptor, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return 0;
}

}  // namespace corvale
