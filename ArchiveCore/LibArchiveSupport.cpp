/*
 * Opens archives through libarchive and turns its answers into entries or into exceptions with a
 * classified problem. openArchive sets up the handle, with a decoded stream in front of it when
 * the file has one, and nextHeader then walks the members. Once a failure marks the handle spent,
 * a further request for a header throws without calling libarchive. openArchive's locale guard
 * ends when it returns, so callers hold their own while they read names.
 */
#include "ArchiveCore/LibArchiveSupport.h"

#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/DecodedStream.h"
#include "ArchiveCore/NotRegularFileError.h"
#include "ArchiveCore/Utf8Repair.h"
#include "ArchiveCore/XarTableCheck.h"

#include <archive.h>

#include <cctype>
#include <locale.h>

namespace corvale {

namespace {

constexpr std::size_t openBlockSize = 65536;

std::string errorText(struct archive* handle)
{
    const char* text = archive_error_string(handle);
    return text ? text : "";
}

// Header warnings after which the entry lacks what its header said. The tar reader drops
// every pax attribute of a header in which one is malformed, or one is longer than 1 MB,
// and says so in these words only.
bool dropsMetadata(const std::string& text)
{
    return text.find("malformed") != std::string::npos || text.find("Rejecting pax extended attribute") != std::string::npos ||
        classifyMessage(text).kind() == ArchiveProblem::Kind::damaged;
}

// Made once, on first use, then shared by the whole process and never freed, so a guard may hold
// it at any time. The first name the system knows wins; 0 means it knows none.
locale_t utf8Locale()
{
    static const locale_t locale = [] {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
            if (locale_t made = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0)))
                return made;
        }
        return static_cast<locale_t>(0);
    }();
    return locale;
}

}  // namespace

LibArchiveHandle::LibArchiveHandle(struct archive* handle) : handle_(handle) {}

LibArchiveHandle::LibArchiveHandle(LibArchiveHandle&& other) noexcept
    : source_(std::move(other.source_)), handle_(other.handle_), spent_(other.spent_), spentText_(std::move(other.spentText_)),
      lastPosition_(other.lastPosition_), lastName_(std::move(other.lastName_)), repeats_(other.repeats_)
{
    // Leaves the moved-from handle null, so the archive is freed once.
    other.handle_ = nullptr;
}

LibArchiveHandle::~LibArchiveHandle()
{
    if (handle_)
        archive_read_free(handle_);
}

void LibArchiveHandle::setSource(std::unique_ptr<DecodedStream> source) { source_ = std::move(source); }

struct archive_entry* LibArchiveHandle::nextHeader()
{
    if (spent_)
        failSpent();
    struct archive_entry* entry = nullptr;
    const int result = archive_read_next_header(handle_, &entry);
    // The format can reach its end before the stream does, so the source has to confirm the end
    // before null is returned; otherwise a damaged tail would pass for a complete listing.
    if (source_ && result == ARCHIVE_EOF && source_->finish(handle_) != ARCHIVE_EOF) {
        // The rest of the stream failed its checks: the archive is damaged.
        spent_ = true;
        throw damageFailure(errorText(handle_));
    }
    if (source_ && entry && result >= ARCHIVE_WARN)
        source_->completeRawEntry(handle_, entry);
    if (result == ARCHIVE_EOF)
        return nullptr;
    // libarchive's codes fall with severity: OK 0, RETRY -10, WARN -20, FAILED -25, FATAL -30.
    // This takes the last two; RETRY lies above WARN and needs its own test below.
    if (result < ARCHIVE_WARN || !entry) {
        spent_ = true;
        throwLibArchiveFailure(handle_);
    }
    if (result == ARCHIVE_RETRY) {
        spent_ = true;
        throw damageFailure(errorText(handle_));
    }
    if (result == ARCHIVE_WARN && dropsMetadata(errorText(handle_))) {
        spent_ = true;
        throw damageFailure(errorText(handle_));
    }
    const char* name = archive_entry_pathname(entry);
    const std::int64_t position = archive_filter_bytes(handle_, 0);
    // Position and name must both match the previous header, since sound archives may repeat
    // either alone. The first sighting sets the count to 0 and each repeat adds one, so with a
    // limit of 1024 the 1025th identical header throws.
    if (position == lastPosition_ && lastName_ == (name ? name : "")) {
        if (++repeats_ >= repeatLimit) {
            spent_ = true;
            throw damageFailure("invalid archive: the same header over and over without reading on");
        }
    } else {
        repeats_ = 0;
        lastPosition_ = position;
        lastName_ = name ? name : "";
    }
    return entry;
}

void LibArchiveHandle::dataReadFailed(int result)
{
    // Only a fatal result spends the handle; ARCHIVE_FAILED returns here and the walk may go on.
    // The text is copied now because later libarchive calls can replace it, and the first
    // failure's text is kept.
    if (result > ARCHIVE_FATAL || spent_)
        return;
    spent_ = true;
    spentText_ = errorText(handle_);
}

void LibArchiveHandle::failSpent() const { throw damageFailure(spentText_); }

LibArchiveError damageFailure(const std::string& text)
{
    // Empty or unclear text gets the prefix, and the result is classified again so that the
    // problem matches the message shown.
    const std::string raw = classifyMessage(text).kind() == ArchiveProblem::Kind::damaged ? text : "Damaged archive: " + text;
    return LibArchiveError::failed(raw, classifyMessage(raw));
}

void throwLibArchiveFailure(struct archive* handle)
{
    const char* text = handle ? archive_error_string(handle) : nullptr;
    std::string message = text ? std::string(text) : std::string();
    // Classified before the message is moved into the exception.
    const ArchiveProblem problem = classifyMessage(message);
    throw LibArchiveError::failed(std::move(message), problem);
}

void throwDataReadFailure(struct archive* handle, int result)
{
    if (result <= ARCHIVE_FATAL)
        throw damageFailure(errorText(handle));
    throwLibArchiveFailure(handle);
}

bool isChecksumWarning(struct archive* handle, int result)
{
    if (result != ARCHIVE_WARN)
        return false;
    const char* text = archive_error_string(handle);
    std::string lower = text ? text : "";
    // Lowercasing lets one search find "ZIP bad CRC" and "File CRC error" alike. The cast matters
    // because tolower is undefined for negative char values.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("crc") != std::string::npos || lower.find("checksum") != std::string::npos;
}

LibArchiveHandle openArchive(const std::filesystem::path& path, bool raw, const std::optional<std::string>& passphrase)
{
    requireRegularFile(path.c_str());
    Utf8LocaleGuard locale;
    LibArchiveHandle handle(archive_read_new());
    struct archive* a = handle.get();
    if (!a)
        throw LibArchiveError::failed("", ArchiveProblem::unreadable());
    // Filters, formats and passphrase have to be registered before the open call below. The raw
    // format is not part of format_all, so it is asked for by name.
    archive_read_support_filter_all(a);
    if (passphrase)
        archive_read_add_passphrase(a, passphrase->c_str());
    if (raw)
        archive_read_support_format_raw(a);
    else
        archive_read_support_format_all(a);
    // A stream one of our decoders knows reaches libarchive decoded; libarchive reads the rest.
    handle.setSource(DecodedStream::forFile(path));
    const int opened = handle.source() ? handle.source()->openIn(a) : archive_read_open_filename(a, path.c_str(), openBlockSize);
    if (opened != ARCHIVE_OK)
        throwLibArchiveFailure(a);  // the handle is freed as the exception leaves
    if (!raw && xarTableLinksLoop(path))
        throw LibArchiveError::failed("Damaged XAR table of contents: a file with more than one link type", ArchiveProblem::damaged());
    return handle;
}

Utf8LocaleGuard::Utf8LocaleGuard()
{
    // uselocale changes the calling thread only, so a guard must end on the thread that made it.
    // Without a UTF-8 locale, previous_ stays null and the destructor restores nothing.
    if (locale_t locale = utf8Locale())
        previous_ = uselocale(locale);
}

Utf8LocaleGuard::~Utf8LocaleGuard()
{
    if (previous_)
        uselocale(static_cast<locale_t>(previous_));
}

std::string_view storedPathName(struct archive_entry* entry)
{
    // Under the UTF-8 locale of Utf8LocaleGuard the multibyte name holds the stored bytes
    // when libarchive could not convert them (tar, cpio, a ZIP from Unix), and the converted
    // name otherwise; the UTF-8 form of an unconvertible name is missing or has lost bytes.
    const char* name = archive_entry_pathname(entry);
    if (!name)
        name = archive_entry_pathname_utf8(entry);
    // The view points into the entry's own memory: copy it before the next header is read, which
    // reuses the entry.
    return name ? std::string_view(name) : std::string_view();
}

LegacyCharset legacyCharsetOf(struct archive* handle)
{
    // The mask removes the variant bits, leaving the format family. libarchive settles the format
    // while reading headers, so ask after nextHeader.
    const bool zip = (archive_format(handle) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_ZIP;
    return zip ? LegacyCharset::codePage437 : LegacyCharset::latin1;
}

std::string entryPathName(struct archive* handle, struct archive_entry* entry)
{
    return decodedName(storedPathName(entry), legacyCharsetOf(handle));
}

}  // namespace corvale
