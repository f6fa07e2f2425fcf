/*
 * Reads a window of a regular file through one owned descriptor, and writes whole buffers to a
 * descriptor of the caller's. Opening checks the file type on the descriptor itself. Reads go
 * through readAt, which clips the request to the window, shifts it by the base and uses pread, so
 * the handle's position is kept here and not in the descriptor.
 */
#include "ArchiveCore/FileHandle.h"

#include "ArchiveCore/NotRegularFileError.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace corvale {

namespace {

// Reads errno as it stands, so nothing that may change it can come between the failed call and
// this one.
[[noreturn]] void throwErrno(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

std::optional<FileHandle> FileHandle::open(const std::filesystem::path& path) { return open(FileWindow(path)); }

std::optional<FileHandle> FileHandle::open(const FileWindow& window)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come; on a regular
    // file the flag changes nothing.
    const int descriptor = ::open(window.file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return std::nullopt;
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        // Set after close, which may change errno itself; openOrThrow builds its exception from
        // this value.
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return std::nullopt;
    }
    return FileHandle(descriptor, window.offset, window.length);
}

void requireRegularFile(const char* path)
{
    struct stat info {};
    // A failing stat passes here, so that the open that follows reports the reason.
    if (::stat(path, &info) == 0 && !S_ISREG(info.st_mode))
        throw NotRegularFileError(path);
}

FileHandle FileHandle::openOrThrow(const std::filesystem::path& path) { return openOrThrow(FileWindow(path)); }

FileHandle FileHandle::openOrThrow(const FileWindow& window)
{
    requireRegularFile(window.file.c_str());
    auto handle = open(window);
    if (!handle)
        throwErrno("open");
    return std::move(*handle);
}

FileHandle::FileHandle(FileHandle&& other) noexcept
    : descriptor_(other.descriptor_), base_(other.base_), length_(other.length_), position_(other.position_)
{
    // Leaves the source without a descriptor, so its destructor does not close the one handed
    // over.
    other.descriptor_ = -1;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    // Without this check, assigning a handle to itself would close the descriptor it goes on
    // using.
    if (this != &other) {
        if (descriptor_ >= 0)
            ::close(descriptor_);
        descriptor_ = other.descriptor_;
        base_ = other.base_;
        length_ = other.length_;
        position_ = other.position_;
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
    const auto fileSize = static_cast<std::uint64_t>(info.st_size);
    // A window reaching past the end of its file (the file shrank, or a member claims more
    // than its archive holds) ends where the file does.
    if (base_ >= fileSize)
        return 0;
    // A window of 50 bytes at offset 100 in a file of 120 bytes has size 20.
    return std::min(length_, fileSize - base_);
}

void FileHandle::seek(std::uint64_t offset)
{
    if (offset > static_cast<std::uint64_t>(INT64_MAX)) {
        errno = EINVAL;
        throwErrno("lseek");
    }
    position_ = offset;
}

std::size_t FileHandle::read(void* buffer, std::size_t count)
{
    const std::size_t got = readAt(position_, buffer, count);
    position_ += got;
    return got;
}

std::size_t FileHandle::visible(std::uint64_t offset, std::size_t count) const
{
    // This check also keeps the subtraction below from wrapping.
    if (offset >= length_)
        return 0;
    return static_cast<std::size_t>(std::min<std::uint64_t>(count, length_ - offset));
}

std::size_t FileHandle::readAt(std::uint64_t windowOffset, void* buffer, std::size_t wanted) const
{
    const std::size_t count = visible(windowOffset, wanted);
    // With base 100 and length 50, a request for 30 bytes at offset 40 becomes 10 bytes at file
    // offset 140. A sum that would wrap becomes UINT64_MAX, which the next check refuses.
    const std::uint64_t offset = windowOffset > UINT64_MAX - base_ ? UINT64_MAX : base_ + windowOffset;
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
        // The file can end before its window does; the caller then gets the shorter count.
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
            // Part of the bytes may already be written by then, and the count is not reported.
            return errno;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return 0;
}

}  // namespace corvale
