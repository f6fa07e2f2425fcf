#pragma once

#include <cstdint>
#include <filesystem>

namespace corvale {

// Creates the folder and any missing folders above it; an existing folder is fine.
// Throws std::system_error naming the path that could not be made.
void createFolders(const std::filesystem::path& folder);

// Deletes the file or folder and everything in it, as far as it can; failures are ignored.
// Folders an archive marked read-only are made writable first, so that they go too.
// Symbolic links are removed, never followed.
void removeTree(const std::filesystem::path& path) noexcept;

// Sets the modification date to whole seconds since 1970 and leaves the access date alone;
// failures are ignored, as a date is not worth failing an extraction for.
void setModificationTime(const std::filesystem::path& path, std::int64_t secondsSinceEpoch) noexcept;
void setModificationTime(int descriptor, std::int64_t secondsSinceEpoch) noexcept;

// The mode a file is created with for the permission bits an archive records (0 when it
// records none): only the read, write and execute bits, never setuid, setgid or sticky,
// and today's 0666 for none. The process's umask applies on creation, as for any file.
unsigned creationMode(unsigned recordedPermissions);

// Gives a folder the permission bits the archive records, masked as its creation was (by
// the umask, or a default ACL): called once everything inside it is written, so that a
// read-only folder never fails the extraction into it. The owner always keeps read and
// search, so what was extracted stays reachable. Nothing for 0; failures are ignored.
void applyFolderPermissions(const std::filesystem::path& folder, unsigned recordedPermissions) noexcept;

// Throws EINVAL for a path no file system can hold: one with a NUL byte, which ZIP names may
// carry. The system calls would see only the part before it, another name altogether.
void refuseUnrepresentable(const std::filesystem::path& path);

// A hidden name, unique among this process's and every other's, for a file that gets its real
// name once it is whole: ".corvale-PID-…". The process id lets a later run tell what a killed
// one left behind.
std::string temporaryName();

// A std::system_error for the current errno, naming the path.
[[noreturn]] void throwFileError(const std::filesystem::path& path);
[[noreturn]] void throwFileError(int error, const std::filesystem::path& path);

}  // namespace corvale
