#pragma once

// What the libarchive reader and the libarchive writer share; internal to the archive core
// and the extraction engine, not for the front ends.

#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/Utf8Repair.h"

#include <archive_entry.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct archive;

namespace corvale {

class DecodedStream;

// A libarchive read handle, freed when it goes out of scope, with the decoded stream it reads
// from when it has one, and the one place that knows
// which of libarchive's answers leave the handle fit for another call. Every walk over the
// members goes through nextHeader, and every data read through MemberDataReader, which tells
// the handle how each read ended. What libarchive 3.6.2 does that these rules answer:
//   - a header read below ARCHIVE_WARN: a fatal one marks the handle fatal, but RAR5 answers
//     a failed one ("Can't decompress an entry marked as a directory") again and again at
//     the same place for ever, so no header is asked for after either;
//   - ARCHIVE_RETRY from a header read: the header was damaged and passed over (a tar header
//     whose checksum is wrong), so a member is missing; the entry holds nothing;
//   - ARCHIVE_WARN from a header read that dropped the member's metadata ("Ignoring malformed
//     pax extended attribute" loses the pax path and size alike): its name or size is wrong;
//   - a data read that ends in ARCHIVE_FATAL does not mark the handle fatal: the next header
//     runs the format's skip over whatever the failed decoder left behind, and a damaged CAB
//     dies there. After it the handle is read no further; ARCHIVE_FAILED (an unsupported
//     method, a member continued from another volume) leaves the next member readable;
//   - a format that keeps handing out the same header without reading on would list it for
//     ever: `repeatLimit` such headers in a row end the walk.
// Each of these ends the walk as LibArchiveError::failed: a failed header read with the
// problem its text names, every other one as a damaged archive.
class LibArchiveHandle {
public:
    static constexpr int repeatLimit = 1024;

    explicit LibArchiveHandle(struct archive* handle);
    LibArchiveHandle(LibArchiveHandle&& other) noexcept;
    LibArchiveHandle& operator=(LibArchiveHandle&&) = delete;
    LibArchiveHandle(const LibArchiveHandle&) = delete;
    ~LibArchiveHandle();
    struct archive* get() const { return handle_; }
    DecodedStream* source() const { return source_.get(); }
    void setSource(std::unique_ptr<DecodedStream> source);

    // The next member's header, or null at the end of the archive. Throws
    // LibArchiveError::failed by the rules above. When a decoder of ours reads the stream, the
    // one member of a raw stream gets what libarchive's own filter would have told of it, and
    // the end comes only once the rest of the stream has passed its checks.
    struct archive_entry* nextHeader();
    // How a data read of the current member ended, when it failed (below ARCHIVE_WARN).
    void dataReadFailed(int result);

private:
    [[noreturn]] void failSpent() const;

    std::unique_ptr<DecodedStream> source_;  // outlives the handle: it is freed first
    struct archive* handle_;
    bool spent_ = false;
    std::string spentText_;
    std::int64_t lastPosition_ = -1;
    std::string lastName_;
    int repeats_ = 0;
};

// A failure that says the archive is damaged, with libarchive's text when it says so itself,
// else that text after words that do: the problem is always the text's classification.
LibArchiveError damageFailure(const std::string& text);

// Opens the file for reading with every filter, and every format or only the raw one.
// Throws LibArchiveError::failed.
LibArchiveHandle openArchive(const std::filesystem::path& path, bool raw, const std::optional<std::string>& passphrase);

// Throws LibArchiveError::failed with the handle's error text and the problem it names.
[[noreturn]] void throwLibArchiveFailure(struct archive* handle);

// Throws the failure of a data read that answered `result` (below ARCHIVE_WARN): a fatal one
// is a damaged archive whatever its text, any other is what its text names.
[[noreturn]] void throwDataReadFailure(struct archive* handle, int result);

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
