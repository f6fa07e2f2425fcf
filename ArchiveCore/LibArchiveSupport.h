#pragma once

// What the libarchive reader and the libarchive writer share; internal to the archive core
// and the extraction engine, not for the front ends.

#include "ArchiveCore/Utf8Repair.h"

#include <archive_entry.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct archive;

namespace corvale {

class DecodedStream;

// A libarchive read handle, freed when it goes out of scope, with the decoded stream it
// reads from when it has one.
class LibArchiveHandle {
public:
    explicit LibArchiveHandle(struct archive* handle);
    LibArchiveHandle(LibArchiveHandle&& other) noexcept;
    LibArchiveHandle& operator=(LibArchiveHandle&&) = delete;
    LibArchiveHandle(const LibArchiveHandle&) = delete;
    ~LibArchiveHandle();
    struct archive* get() const { return handle_; }
    DecodedStream* source() const { return source_.get(); }
    void setSource(std::unique_ptr<DecodedStream> source);

private:
    std::unique_ptr<DecodedStream> source_;  // outlives the handle: it is freed first
    struct archive* handle_;
};

// Opens the file for reading with every filter, and every format or only the raw one.
// Throws LibArchiveError::failed.
LibArchiveHandle openArchive(const std::filesystem::path& path, bool raw, const std::optional<std::string>& passphrase);

// archive_read_next_header, for a walk through every member. When a decoder of ours reads
// the stream, the one member of a raw stream gets what libarchive's own filter would have
// told of it, and the end is ARCHIVE_EOF only once the rest of the stream has passed its
// checks (ARCHIVE_FATAL otherwise, with the handle's error set).
int readNextHeader(const LibArchiveHandle& handle, struct archive_entry** entry);

// Throws LibArchiveError::failed with the handle's error text and the problem it names.
[[noreturn]] void throwLibArchiveFailure(struct archive* handle);

// Whether this answer of archive_read_data_block is libarchive's warning that a member's
// data does not match its checksum ("ZIP bad CRC", "7-Zip bad CRC", "File CRC error" …).
// libarchive hands the bytes out first and only warns at the end; such data is damage.
bool isChecksumWarning(struct archive* handle, int result);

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

// The bytes libarchive holds for the entry's path; "" for none.
std::string_view storedPathName(struct archive_entry* entry);

// The character set that the handle's format reads names in when they are not UTF-8.
LegacyCharset legacyCharsetOf(struct archive* handle);

// The entry's path as UTF-8, decoded by the rule every reader follows (decodeName): a ZIP
// archive's names alike whichever reader lists it; "" for none. The handle tells the format.
// Only the whole listing can tell whether a decoded name must change to stay apart from
// another member's: a walk that matches listed names goes through MemberNames.
std::string entryPathName(struct archive* handle, struct archive_entry* entry);

// The entry's file type, one of libarchive's AE_IF… values.
inline unsigned fileTypeOf(struct archive_entry* entry) { return static_cast<unsigned>(archive_entry_filetype(entry)) & AE_IFMT; }

}  // namespace corvale
