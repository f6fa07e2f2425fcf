#include "ArchiveCore/LibArchiveSupport.h"

#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/DecodedStream.h"
#include "ArchiveCore/NotRegularFileError.h"
#include "ArchiveCore/Utf8Repair.h"

#include <archive.h>

#include <cctype>
#include <locale.h>

namespace corvale {

namespace {

constexpr std::size_t openBlockSize = 65536;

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

LibArchiveHandle::LibArchiveHandle(LibArchiveHandle&& other) noexcept : source_(std::move(other.source_)), handle_(other.handle_)
{
    other.handle_ = nullptr;
}

LibArchiveHandle::~LibArchiveHandle()
{
    if (handle_)
        archive_read_free(handle_);
}

void LibArchiveHandle::setSource(std::unique_ptr<DecodedStream> source) { source_ = std::move(source); }

int readNextHeader(const LibArchiveHandle& handle, struct archive_entry** entry)
{
    const int result = archive_read_next_header(handle.get(), entry);
    if (!handle.source())
        return result;
    if (result == ARCHIVE_EOF)
        return handle.source()->finish(handle.get());
    if (*entry && result >= ARCHIVE_WARN)
        handle.source()->completeRawEntry(handle.get(), *entry);
    return result;
}

void throwLibArchiveFailure(struct archive* handle)
{
    const char* text = handle ? archive_error_string(handle) : nullptr;
    std::string message = text ? std::string(text) : std::string();
    const ArchiveProblem problem = classifyMessage(message);
    throw LibArchiveError::failed(std::move(message), problem);
}

bool isChecksumWarning(struct archive* handle, int result)
{
    if (result != ARCHIVE_WARN)
        return false;
    const char* text = archive_error_string(handle);
    std::string lower = text ? text : "";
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
    return handle;
}

Utf8LocaleGuard::Utf8LocaleGuard()
{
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
    return name ? std::string_view(name) : std::string_view();
}

LegacyCharset legacyCharsetOf(struct archive* handle)
{
    const bool zip = (archive_format(handle) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_ZIP;
    return zip ? LegacyCharset::codePage437 : LegacyCharset::latin1;
}

std::string entryPathName(struct archive* handle, struct archive_entry* entry)
{
    return decodedName(storedPathName(entry), legacyCharsetOf(handle));
}

}  // namespace corvale
