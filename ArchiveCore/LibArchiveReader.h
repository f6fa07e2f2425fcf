#pragma once

#include "ArchiveCore/ArchiveEntry.h"
#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/CancellationFlag.h"
#include "ArchiveCore/ZipEntryReader.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct archive;
struct archive_entry;

namespace corvale {

// File-name rules for compressed streams, which have no index.
bool needsFullRead(const std::filesystem::path& path);
bool isRawStream(const std::filesystem::path& path);
std::string streamMemberName(const std::filesystem::path& path);

// A libarchive read handle, freed when it goes out of scope.
class LibArchiveHandle {
public:
    explicit LibArchiveHandle(struct archive* handle) : handle_(handle) {}
    LibArchiveHandle(LibArchiveHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    LibArchiveHandle& operator=(LibArchiveHandle&&) = delete;
    LibArchiveHandle(const LibArchiveHandle&) = delete;
    ~LibArchiveHandle();
    struct archive* get() const { return handle_; }

private:
    struct archive* handle_;
};

// Opens the file for reading with every filter, and every format or only the raw one.
// Throws LibArchiveError::failed.
LibArchiveHandle openArchive(const std::filesystem::path& path, bool raw, const std::optional<std::string>& passphrase);

// Every member in archive order. Throws LibArchiveError::failed or ::cancelled.
std::vector<ArchiveEntry> listArchive(const std::filesystem::path& path, bool raw, const CancellationFlag* flag = nullptr);

// The bytes of the first regular file whose cleaned path equals the cleaned `path`.
// Throws LibArchiveError (failed, passwordRequired with wrong = false, cancelled) or
// ZipEntryError::tooLarge.
std::vector<std::uint8_t> readArchiveEntry(const std::string& path, const std::filesystem::path& archive, std::uint64_t maxSize,
                                           const CancellationFlag* flag = nullptr);

// Streams the same member as readArchiveEntry, without a size limit; sparse holes arrive as
// zeros. Same errors, apart from tooLarge.
void streamArchiveEntry(const std::string& path, const std::filesystem::path& archive, const ByteSink& sink,
                        const CancellationFlag* flag = nullptr);

// Whether a zip, 7z or rar archive holds an encrypted member; never fails.
bool hasEncryptedEntries(const std::filesystem::path& path);

// libarchive converts some formats' names only under a UTF-8 locale; this switches the
// calling thread to one for the guard's lifetime, whatever the process locale is.
class Utf8LocaleGuard {
public:
    Utf8LocaleGuard();
    ~Utf8LocaleGuard();
    Utf8LocaleGuard(const Utf8LocaleGuard&) = delete;
    Utf8LocaleGuard& operator=(const Utf8LocaleGuard&) = delete;

private:
    void* previous_ = nullptr;
};

// The entry's path as UTF-8: the UTF-8 name, else the native name (made valid UTF-8), else "".
std::string entryPathName(struct archive_entry* entry);

}  // namespace corvale
