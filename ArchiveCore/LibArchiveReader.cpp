#include "ArchiveCore/LibArchiveReader.h"

#include "ArchiveCore/PathComponents.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <locale.h>
#include <string_view>

namespace corvale {

namespace {

constexpr std::size_t openBlockSize = 65536;
constexpr unsigned fileTypeMask = 0xF000;
constexpr unsigned directoryType = 0x4000;
constexpr unsigned symlinkType = 0xA000;
constexpr unsigned regularType = 0x8000;

constexpr std::array<std::string_view, 16> streamSuffixes = {
    ".tar.gz", ".tgz", ".tar.bz2", ".tbz", ".tbz2", ".tar.xz", ".txz", ".tar.z",
    ".taz", ".tar.lzma", ".tlz", ".gz", ".bz2", ".xz", ".lzma", ".z",
};
constexpr std::array<std::string_view, 6> shortTarSuffixes = {".tgz", ".tbz", ".tbz2", ".txz", ".taz", ".tlz"};
constexpr std::array<std::string_view, 5> twoPartTarSuffixes = {".tar.gz", ".tar.bz2", ".tar.xz", ".tar.z", ".tar.lzma"};

// ASCII only: the suffixes are ASCII, and a byte-for-byte lower-casing keeps the lengths of the
// stored name and of its lower-cased form equal, which streamMemberName relies on.
std::string lowerAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string lowerFileName(const std::filesystem::path& path) { return lowerAscii(path.filename().string()); }

template <std::size_t N>
const std::string_view* findSuffix(std::string_view name, const std::array<std::string_view, N>& suffixes)
{
    for (const std::string_view& suffix : suffixes) {
        if (name.ends_with(suffix))
            return &suffix;
    }
    return nullptr;
}

std::string errorText(struct archive* handle)
{
    const char* text = handle ? archive_error_string(handle) : nullptr;
    return text ? std::string(text) : std::string();
}

[[noreturn]] void failWith(struct archive* handle)
{
    std::string text = errorText(handle);
    const ArchiveProblem problem = classifyMessage(text);
    throw LibArchiveError::failed(std::move(text), problem);
}

void pollCancellation(const CancellationFlag* flag)
{
    if (isCancelled(flag))
        throw LibArchiveError::cancelled();
}

// Appends text as UTF-8, replacing every byte that does not start or continue a well-formed
// sequence by U+FFFD, so that a name in a legacy code page still shows and never breaks a
// consumer that expects UTF-8.
void appendValidUtf8(std::string& out, std::string_view text)
{
    static constexpr std::string_view replacement = "\xEF\xBF\xBD";
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;  // overlong
            else if (lead == 0xED)
                high = 0x9F;  // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;  // overlong
            else if (lead == 0xF4)
                high = 0x8F;  // beyond U+10FFFF
        }
        bool valid = length > 0 && i + length <= size;
        for (std::size_t k = 1; valid && k < length; ++k) {
            const unsigned char next = bytes[i + k];
            const unsigned char min = k == 1 ? low : 0x80;
            const unsigned char max = k == 1 ? high : 0xBF;
            valid = next >= min && next <= max;
        }
        if (valid) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out.append(replacement);
            ++i;
        }
    }
}

bool isValidUtf8(std::string_view text)
{
    // The common case is plain ASCII; only names with high bytes pay for a full check.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return true;
    std::string checked;
    appendValidUtf8(checked, text);
    return checked == text;
}

std::uint64_t headerSize(struct archive_entry* entry)
{
    const la_int64_t size = archive_entry_size(entry);
    return size > 0 ? static_cast<std::uint64_t>(size) : 0;
}

bool matchesComponents(std::string_view name, const std::vector<std::string>& wanted)
{
    std::size_t index = 0;
    bool same = true;
    forEachPathComponent(name, [&](std::string_view part) {
        if (!same)
            return;
        if (index >= wanted.size() || wanted[index] != part)
            same = false;
        ++index;
    });
    return same && index == wanted.size();
}

// Where the member's bytes go. The walk works out the offsets, holes and limits once; the
// receiver only decides whether bytes land in memory or in a sink.
class MemberReceiver {
public:
    virtual ~MemberReceiver() = default;
    // Called once the member is found, with its declared size when the header has one.
    virtual void begin(std::optional<std::uint64_t> declaredSize) = 0;
    // The member's bytes are about to reach `end`; a refusal throws.
    virtual void reach(std::uint64_t end) = 0;
    virtual void zeros(std::uint64_t count) = 0;
    virtual void data(std::span<const std::uint8_t> bytes) = 0;
};

// The one walk behind readArchiveEntry and streamArchiveEntry: finds the first regular file
// with the wanted cleaned path and hands its data to the receiver, sparse holes included.
void walkToMember(const std::string& path, const std::filesystem::path& archivePath, const CancellationFlag* flag,
                  MemberReceiver& receiver)
{
    const std::vector<std::string> wanted = pathComponents(path);
    const bool raw = isRawStream(archivePath);
    const std::vector<std::string> rawComponents = raw ? pathComponents(streamMemberName(archivePath)) : std::vector<std::string>();

    Utf8LocaleGuard locale;
    LibArchiveHandle handle = openArchive(archivePath, raw, std::nullopt);
    struct archive* a = handle.get();

    for (;;) {
        pollCancellation(flag);
        struct archive_entry* entry = nullptr;
        const int result = archive_read_next_header(a, &entry);
        if (result == ARCHIVE_EOF)
            throw LibArchiveError::failed("entry not found", ArchiveProblem::unreadable());
        if (result < ARCHIVE_WARN || !entry)
            failWith(a);

        const bool same = raw ? rawComponents == wanted : matchesComponents(entryPathName(entry), wanted);
        if (!same)
            continue;
        if ((static_cast<unsigned>(archive_entry_filetype(entry)) & fileTypeMask) != regularType)
            continue;
        if (archive_entry_is_encrypted(entry))
            throw LibArchiveError::passwordRequired(false);

        const bool sized = archive_entry_size_is_set(entry);
        const std::uint64_t declared = sized ? headerSize(entry) : 0;
        receiver.begin(sized ? std::optional<std::uint64_t>(declared) : std::nullopt);

        // A hole may not reach past the declared size: a legitimate sparse map never does, and
        // a forged one could otherwise have us produce zeros for ever.
        const auto checkHole = [&](std::uint64_t end) {
            if (sized && end > declared)
                throw LibArchiveError::failed("invalid sparse map: data beyond the member's size", ArchiveProblem::damaged());
        };

        std::uint64_t position = 0;
        for (;;) {
            pollCancellation(flag);
            const void* buffer = nullptr;
            std::size_t length = 0;
            la_int64_t offset = 0;
            const int blockResult = archive_read_data_block(a, &buffer, &length, &offset);
            const std::uint64_t at = offset > 0 ? static_cast<std::uint64_t>(offset) : 0;
            if (blockResult == ARCHIVE_EOF) {
                // A sparse member that ends in a hole reports its real end only here.
                if (at > position && sized && at <= declared) {
                    receiver.reach(at);
                    receiver.zeros(at - position);
                }
                return;
            }
            if (blockResult < ARCHIVE_WARN)
                failWith(a);
            if (!buffer || length < 1)
                continue;
            const std::uint64_t start = std::max(at, position);
            if (length > UINT64_MAX - start)
                throw LibArchiveError::failed("invalid block offset", ArchiveProblem::damaged());
            const std::uint64_t end = start + length;
            receiver.reach(end);
            if (start > position) {
                checkHole(end);
                receiver.zeros(start - position);
            }
            receiver.data({static_cast<const std::uint8_t*>(buffer), length});
            position = end;
        }
    }
}

class MemoryReceiver final : public MemberReceiver {
public:
    explicit MemoryReceiver(std::uint64_t maxSize) : maxSize_(maxSize) {}

    void begin(std::optional<std::uint64_t> declaredSize) override
    {
        if (declaredSize && *declaredSize > maxSize_)
            throw ZipEntryError(ZipEntryError::Code::tooLarge);
        // The header is only a hint and may lie; a modest head start spares most regrowth
        // without letting a forged size claim memory up front.
        if (declaredSize)
            bytes_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(*declaredSize, reserveCap)));
    }
    void reach(std::uint64_t end) override
    {
        if (end > maxSize_)
            throw ZipEntryError(ZipEntryError::Code::tooLarge);
    }
    void zeros(std::uint64_t count) override { bytes_.resize(bytes_.size() + static_cast<std::size_t>(count), 0); }
    void data(std::span<const std::uint8_t> bytes) override { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }

    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    static constexpr std::uint64_t reserveCap = 64u << 20;
    std::uint64_t maxSize_;
    std::vector<std::uint8_t> bytes_;
};

class SinkReceiver final : public MemberReceiver {
public:
    SinkReceiver(const ByteSink& sink, const CancellationFlag* flag) : sink_(sink), flag_(flag) {}

    void begin(std::optional<std::uint64_t>) override {}
    void reach(std::uint64_t) override {}
    void zeros(std::uint64_t count) override
    {
        static const std::vector<std::uint8_t> zeroChunk(zipChunkSize, 0);
        while (count > 0) {
            // A large hole is many chunks; keep it cancellable like any other data.
            pollCancellation(flag_);
            const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(count, zeroChunk.size()));
            sink_(std::span<const std::uint8_t>(zeroChunk.data(), chunk));
            count -= chunk;
        }
    }
    void data(std::span<const std::uint8_t> bytes) override
    {
        // Some formats hand out their whole decoding buffer at once; the sink's contract is
        // chunks of at most zipChunkSize.
        while (!bytes.empty()) {
            const std::size_t chunk = std::min(bytes.size(), zipChunkSize);
            sink_(bytes.first(chunk));
            bytes = bytes.subspan(chunk);
        }
    }

private:
    const ByteSink& sink_;
    const CancellationFlag* flag_;
};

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

bool needsFullRead(const std::filesystem::path& path)
{
    return findSuffix(lowerFileName(path), streamSuffixes) != nullptr;
}

bool isRawStream(const std::filesystem::path& path)
{
    if (!needsFullRead(path))
        return false;
    const std::string name = lowerFileName(path);
    return name.find(".tar.") == std::string::npos && findSuffix(name, shortTarSuffixes) == nullptr;
}

std::string streamMemberName(const std::filesystem::path& path)
{
    const std::string name = path.filename().string();
    if (const std::string_view* suffix = findSuffix(lowerAscii(name), twoPartTarSuffixes))
        return name.substr(0, name.size() - suffix->size());
    return path.filename().stem().string();
}

LibArchiveHandle::~LibArchiveHandle()
{
    if (handle_)
        archive_read_free(handle_);
}

LibArchiveHandle openArchive(const std::filesystem::path& path, bool raw, const std::optional<std::string>& passphrase)
{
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
    if (archive_read_open_filename(a, path.c_str(), openBlockSize) != ARCHIVE_OK)
        failWith(a);  // the handle is freed as the exception leaves
    return handle;
}

std::vector<ArchiveEntry> listArchive(const std::filesystem::path& path, bool raw, const CancellationFlag* flag)
{
    Utf8LocaleGuard locale;
    LibArchiveHandle handle = openArchive(path, raw, std::nullopt);
    struct archive* a = handle.get();
    const bool stream = needsFullRead(path);
    const std::string rawName = raw ? streamMemberName(path) : std::string();

    std::vector<ArchiveEntry> entries;
    for (;;) {
        pollCancellation(flag);
        struct archive_entry* entry = nullptr;
        const int result = archive_read_next_header(a, &entry);
        if (result == ARCHIVE_EOF)
            return entries;
        if (result < ARCHIVE_WARN || !entry)
            failWith(a);

        ArchiveEntry& listed = entries.emplace_back();
        listed.path = raw ? rawName : entryPathName(entry);
        const unsigned type = static_cast<unsigned>(archive_entry_filetype(entry)) & fileTypeMask;
        listed.isDirectory = type == directoryType;
        listed.isSymlink = type == symlinkType;
        listed.isEncrypted = archive_entry_is_encrypted(entry) != 0;
        const bool sized = archive_entry_size_is_set(entry);
        std::uint64_t size = sized ? headerSize(entry) : 0;

        if (stream || raw || !sized) {
            std::uint64_t measured = 0;
            // Encrypted data cannot be decoded without the password; its size stays as declared.
            while (!listed.isEncrypted) {
                pollCancellation(flag);
                const void* buffer = nullptr;
                std::size_t length = 0;
                la_int64_t offset = 0;
                const int blockResult = archive_read_data_block(a, &buffer, &length, &offset);
                if (blockResult == ARCHIVE_EOF)
                    break;
                if (blockResult < ARCHIVE_WARN)
                    failWith(a);
                const std::uint64_t start = offset > 0 ? static_cast<std::uint64_t>(offset) : 0;
                measured = std::max(measured, start + std::min<std::uint64_t>(length, UINT64_MAX - start));
            }
            size = raw ? measured : (sized ? size : measured);
        }
        listed.uncompressedSize = size;
        if (archive_entry_mtime_is_set(entry))
            listed.modified = ArchiveTime(static_cast<std::int64_t>(archive_entry_mtime(entry)));
    }
}

std::vector<std::uint8_t> readArchiveEntry(const std::string& path, const std::filesystem::path& archive, std::uint64_t maxSize,
                                           const CancellationFlag* flag)
{
    MemoryReceiver receiver(maxSize);
    walkToMember(path, archive, flag, receiver);
    return receiver.take();
}

void streamArchiveEntry(const std::string& path, const std::filesystem::path& archive, const ByteSink& sink, const CancellationFlag* flag)
{
    SinkReceiver receiver(sink, flag);
    walkToMember(path, archive, flag, receiver);
}

bool hasEncryptedEntries(const std::filesystem::path& path)
{
    std::string extension = lowerAscii(path.extension().string());
    if (extension != ".zip" && extension != ".7z" && extension != ".rar")
        return false;
    try {
        Utf8LocaleGuard locale;
        LibArchiveHandle handle = openArchive(path, false, std::nullopt);
        for (;;) {
            struct archive_entry* entry = nullptr;
            const int result = archive_read_next_header(handle.get(), &entry);
            if (result == ARCHIVE_EOF || result < ARCHIVE_WARN || !entry)
                return false;
            if (archive_entry_is_encrypted(entry))
                return true;
        }
    } catch (const std::exception&) {
        // A probe that cannot read the archive has nothing to report; the extraction that
        // follows will meet the same failure and explain it.
        return false;
    }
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

std::string entryPathName(struct archive_entry* entry)
{
    // Formats that store UTF-8 themselves (pax, 7z) hand it over unchecked, so both forms go
    // through the same check.
    const char* name = archive_entry_pathname_utf8(entry);
    if (!name)
        name = archive_entry_pathname(entry);
    if (!name)
        return {};
    const std::string_view text(name);
    if (isValidUtf8(text))
        return std::string(text);
    std::string cleaned;
    cleaned.reserve(text.size() + 8);
    appendValidUtf8(cleaned, text);
    return cleaned;
}

}  // namespace corvale
