/*
 * Writes a file's data through a descriptor that has no entry under the target name until commit.
 * The constructor prefers an unnamed O_TMPFILE file and falls back to a temporary name in the same
 * folder; an empty temporary_ records that the first was used, and commit links or renames
 * accordingly. The destructor discards whatever was not committed. Writes have to come before
 * commit, which also closes the descriptor.
 */
#include "Extraction/OutputFile.h"

#include "ArchiveCore/FileHandle.h"
#include "Extraction/FileSystemOps.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <string>
#include <unistd.h>

namespace corvale {

namespace {

// Naming an anonymous file goes through /proc; without it the file could never get a name.
bool canLinkAnonymousFiles()
{
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

std::string descriptorPath(int descriptor) { return "/proc/self/fd/" + std::to_string(descriptor); }

}  // namespace

OutputFile::OutputFile(std::filesystem::path target, unsigned mode) : target_(std::move(target)), mode_(mode)
{
    refuseUnrepresentable(target_);
    const std::filesystem::path folder = target_.parent_path();
    if (canLinkAnonymousFiles()) {
        descriptor_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, static_cast<mode_t>(mode_));
        if (descriptor_ >= 0)
            return;
        // These codes can mean that O_TMPFILE is not supported here, so a named file is tried;
        // others, such as a full disk, are real failures.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            throwFileError(target_);
    }
    createNamedTemporary();
}

OutputFile::~OutputFile()
{
    if (!committed_)
        discard();
}

void OutputFile::createNamedTemporary()
{
    const std::filesystem::path folder = target_.parent_path();
    for (;;) {
        temporary_ = folder / temporaryName();
        descriptor_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode_));
        if (descriptor_ >= 0)
            return;
        if (errno != EEXIST) {
            temporary_.clear();
            throwFileError(target_);
        }
    }
}

void OutputFile::append(std::span<const std::uint8_t> bytes)
{
    if (const int error = writeAll(descriptor_, bytes))
        throwFileError(error, target_);
}

void OutputFile::writeAt(std::uint64_t offset, const void* bytes, std::size_t count)
{
    const auto* next = static_cast<const std::uint8_t*>(bytes);
    while (count > 0) {
        // pwrite may take less than asked: of 10 bytes with 4 written, the loop goes on with 6 at
        // offset + 4.
        const ssize_t written = ::pwrite(descriptor_, next, count, static_cast<off_t>(offset));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throwFileError(target_);
        }
        next += written;
        offset += static_cast<std::uint64_t>(written);
        count -= static_cast<std::size_t>(written);
    }
}

void OutputFile::truncate(std::uint64_t size)
{
    if (::ftruncate(descriptor_, static_cast<off_t>(size)) != 0)
        throwFileError(target_);
}

void OutputFile::setModificationTime(std::int64_t secondsSinceEpoch) noexcept
{
    corvale::setModificationTime(descriptor_, secondsSinceEpoch);
}

void OutputFile::commit(Existing existing)
{
    if (temporary_.empty())
        linkAnonymous(existing);
    else
        renameTemporary(existing);
    committed_ = true;
}

void OutputFile::linkAnonymous(Existing existing)
{
    const std::string source = descriptorPath(descriptor_);
    // The /proc path is a symbolic link, so without AT_SYMLINK_FOLLOW the call would try to link
    // that and not the open file.
    int result = ::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW);
    if (result != 0 && errno == EEXIST && existing == Existing::replace) {
        // unlink, unlike remove, refuses folders: a folder of the same name fails the entry.
        if (::unlink(target_.c_str()) != 0)
            throwFileError(target_);
        result = ::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW);
    }
    if (result != 0)
        throwFileError(target_);
    // An unnamed file vanishes with its last descriptor, so the close has to follow the link, and
    // an error reported only then takes the name away again.
    try {
        closeOrThrow();
    } catch (...) {
        ::unlink(target_.c_str());
        throw;
    }
}

void OutputFile::renameTemporary(Existing existing)
{
    // Closed first, so that an error reported only at close stops the file before it gets its
    // final name.
    closeOrThrow();
    int result = 0;
    if (existing == Existing::replace)
        result = ::rename(temporary_.c_str(), target_.c_str());
    else if ((result = ::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE)) != 0 && errno == EINVAL) {
        // File systems without the flag: a hard link fails on an existing name just the same.
        result = ::link(temporary_.c_str(), target_.c_str());
        if (result == 0)
            ::unlink(temporary_.c_str());
    }
    // temporary_ is still set on this path, so the destructor unlinks the temporary file.
    if (result != 0)
        throwFileError(target_);
    temporary_.clear();
}

void OutputFile::closeOrThrow()
{
    const int descriptor = descriptor_;
    // Forgotten before the close, so the destructor cannot close the same number again after
    // another open has reused it. On Linux the descriptor is released even when close reports
    // EINTR.
    descriptor_ = -1;
    if (::close(descriptor) != 0 && errno != EINTR)
        throwFileError(target_);
}

void OutputFile::discard() noexcept
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
}

}  // namespace corvale
