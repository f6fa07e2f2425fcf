#include "ArchiveCore/LibArchiveReader.h"

#include "ArchiveCore/SevenZipHeaderCheck.h"

#include "ArchiveCore/DecodedNames.h"
#include "ArchiveCore/LibArchiveSupport.h"
#include "ArchiveCore/MemberNames.h"
#include "ArchiveCore/MemberDataReader.h"
#include "ArchiveCore/PathComponents.h"
#include "ArchiveCore/SevenZipHeaderCheck.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace corvale {

namespace {

void pollCancellation(const CancellationFlag* flag)
{
    if (isCancelled(flag))
        throw LibArchiveError::cancelled();
}

std::uint64_t headerSize(struct archive_entry* entry)
{
    const la_int64_t size = archive_entry_size(entry);
    return size > 0 ? static_cast<std::uint64_t>(size) : 0;
}

// How far a member's data reaches, found by reading it to its end: for streams and headers
// without a size nothing else tells.
std::uint64_t measureData(LibArchiveHandle& handle, struct archive_entry* entry, const CancellationFlag* flag)
{
    MemberDataReader data(handle, entry, flag);
    for (;;) {
        const DataBlock block = data.next();
        if (block.result == ARCHIVE_EOF)
            return data.end();
        if (block.result < ARCHIVE_WARN)
            throwDataReadFailure(handle.get(), block.result);
    }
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

// Hands the data of the member whose header was just read to the receiver, sparse holes
// included.
void deliverMember(LibArchiveHandle& handle, struct archive_entry* entry, const CancellationFlag* flag, MemberReceiver& receiver)
{
    struct archive* a = handle.get();
    MemberDataReader data(handle, entry, flag);
    const std::optional<std::uint64_t>& declared = data.declaredSize();
    receiver.begin(declared);
    std::uint64_t position = 0;
    for (;;) {
        const DataBlock block = data.next();
        if (block.result == ARCHIVE_EOF) {
            // A sparse member that ends in a hole reports its real end only here.
            if (block.offset > position && declared && block.offset <= *declared) {
                receiver.reach(block.offset);
                receiver.zeros(block.offset - position);
            }
            return;
        }
        if (block.result < ARCHIVE_WARN)
            throwDataReadFailure(a, block.result);
        if (isChecksumWarning(a, block.result))
            throwLibArchiveFailure(a);
        if (block.bytes.empty())
            continue;  // any other warning
        const std::uint64_t end = block.offset + block.bytes.size();
        receiver.reach(end);
        if (block.offset > position)
            receiver.zeros(block.offset - position);
        receiver.data(block.bytes);
        position = end;
    }
}

// A later member that is a hard link into `group` and brings the group's data, as cpio's newc
// puts it on the last name only: delivered when found.
bool deliverFromLaterLink(LibArchiveHandle& handle, const std::vector<std::string>& group, MemberNames& names, const CancellationFlag* flag,
                          MemberReceiver& receiver)
{
    for (;;) {
        pollCancellation(flag);
        struct archive_entry* entry = handle.nextHeader();
        if (!entry)
            return false;
        struct archive* a = handle.get();
        names.pathOf(a, entry);
        if (archive_entry_hardlink(entry) && headerSize(entry) > 0 && pathComponents(names.linkTargetOf(a, entry)) == group) {
            deliverMember(handle, entry, flag, receiver);
            return true;
        }
    }
}

std::string joinedComponents(const std::vector<std::string>& components)
{
    std::string name;
    for (const std::string& component : components)
        name.append(name.empty() ? "" : "/").append(component);
    return name;
}

// The one walk behind readArchiveEntry and streamArchiveEntry: finds the first regular file
// (or hard link) with the wanted cleaned path and hands its data to the receiver. A hard link
// hands on its group's data: a later name's, where the archive puts it there, or else the
// file it names, found by a second walk (tar puts the data on the first name).
void walkToMember(const std::string& path, const std::filesystem::path& archivePath, const CancellationFlag* flag,
                  MemberReceiver& receiver, bool followingLink = false)
{
    const std::vector<std::string> wanted = pathComponents(path);
    const ArchiveFormat format = ArchiveFormat::of(archivePath);
    const bool raw = format.isRawStream();
    const std::vector<std::string> rawComponents = raw ? pathComponents(format.memberName) : std::vector<std::string>();

    Utf8LocaleGuard locale;
    LibArchiveHandle handle = openArchive(archivePath, raw, std::nullopt);
    struct archive* a = handle.get();
    MemberNames names(archivePath, flag);

    for (;;) {
        pollCancellation(flag);
        struct archive_entry* entry = handle.nextHeader();
        if (!entry)
            throw EntryNotFoundError();

        const bool same = raw ? rawComponents == wanted : matchesComponents(names.pathOf(a, entry), wanted);
        const char* link = archive_entry_hardlink(entry);
        if (!same || (fileTypeOf(entry) != AE_IFREG && !link))
            continue;
        if (archive_entry_is_encrypted(entry))
            throw LibArchiveError::passwordRequired(false);
        const bool mayWaitForData = headerSize(entry) == 0 && (link || archive_entry_nlink(entry) > 1);
        if (!mayWaitForData) {
            deliverMember(handle, entry, flag, receiver);
            return;
        }
        // The group goes by the name its first member is listed under.
        const std::vector<std::string> group = link ? pathComponents(names.linkTargetOf(a, entry)) : wanted;
        if (deliverFromLaterLink(handle, group, names, flag, receiver))
            return;
        if (!link) {
            receiver.begin(0);  // one of several names of an empty file
            return;
        }
        if (followingLink || group == wanted)
            throw LibArchiveError::failed("Hard link to a member the archive does not hold", ArchiveProblem::damaged());
        walkToMember(joinedComponents(group), archivePath, flag, receiver, true);
        return;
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

}  // namespace

std::vector<ArchiveEntry> listArchive(const std::filesystem::path& path, const ArchiveFormat& format, const CancellationFlag* flag)
{
    Utf8LocaleGuard locale;
    const bool raw = format.isRawStream();
    LibArchiveHandle handle = openArchive(path, raw, std::nullopt);
    struct archive* a = handle.get();
    const bool stream = format.needsFullRead();

    std::vector<ArchiveEntry> entries;
    std::vector<DecodedName> decoded;
    for (;;) {
        pollCancellation(flag);
        struct archive_entry* entry = handle.nextHeader();
        if (!entry) {
            keepDecodedNamesApart(entries, decoded);
            return entries;
        }

        ArchiveEntry& listed = entries.emplace_back();
        if (raw) {
            listed.path = format.memberName;
        } else {
            const std::string_view stored = storedPathName(entry);
            if (decodeName(stored, legacyCharsetOf(a), listed.path))
                decoded.push_back({entries.size() - 1, std::string(stored)});
        }
        const unsigned type = fileTypeOf(entry);
        listed.isDirectory = type == AE_IFDIR;
        listed.isSymlink = type == AE_IFLNK;
        listed.isEncrypted = archive_entry_is_encrypted(entry) != 0;
        const bool sized = archive_entry_size_is_set(entry);
        std::uint64_t size = sized ? headerSize(entry) : 0;

        if (stream || raw || !sized) {
            // Encrypted data cannot be decoded without the password; its size stays as declared.
            const std::uint64_t measured = listed.isEncrypted ? 0 : measureData(handle, entry, flag);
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
    if (!ArchiveFormat::of(path).canHoldEncryptedEntries() || sevenZipHoldsNoEncryption(path))
        return false;
    try {
        Utf8LocaleGuard locale;
        LibArchiveHandle handle = openArchive(path, false, std::nullopt);
        while (struct archive_entry* entry = handle.nextHeader()) {
            if (archive_entry_is_encrypted(entry))
                return true;
        }
        return false;
    } catch (const std::exception&) {
        // A probe that cannot read the archive has nothing to report; the extraction that
        // follows will meet the same failure and explain it.
        return false;
    }
}

}  // namespace corvale
