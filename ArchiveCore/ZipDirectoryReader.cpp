#include "ArchiveCore/ZipDirectoryReader.h"

#include "ArchiveCore/CivilCalendar.h"
#include "ArchiveCore/DecodedNames.h"
#include "ArchiveCore/FileHandle.h"
#include "ArchiveCore/NotRegularFileError.h"
#include "ArchiveCore/ParallelWork.h"
#include "ArchiveCore/Utf8Repair.h"
#include "ArchiveCore/ZipRecords.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <ctime>
#include <iterator>
#include <memory>
#include <mutex>

#include <sys/mman.h>
#include <unistd.h>

namespace corvale {

namespace {

constexpr std::uint64_t smallestZip = 22;
constexpr std::uint64_t tailLimit = 65557;  // a 65,535-byte comment plus the end record
constexpr std::size_t zip64RecordSize = 56;

constexpr std::uint32_t sizeUnknown32 = 0xFFFFFFFF;

// ---- Text -------------------------------------------------------------------------------

// ---- Time -------------------------------------------------------------------------------

constexpr std::int64_t secondsPerDay = 86400;

constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Turns wall-clock seconds of the current time zone into seconds since the epoch. The C
// library's mktime is far too slow to call once per entry of a large archive, so the zone's
// offset is looked up once per calendar day (once per hour on days when it changes) and kept
// for the rest of the call. One clock serves one listing only: nothing is shared between
// threads, and a time-zone change between two listings is seen by the next one.
class LocalClock {
public:
    std::int64_t toUtc(std::int64_t localSeconds)
    {
        const std::int64_t day = floorDiv(localSeconds, secondsPerDay);
        Slot& daySlot = days_[static_cast<std::uint64_t>(day) % days_.size()];
        if (daySlot.key != day) {
            const std::int64_t start = offsetAt(day * secondsPerDay);
            const std::int64_t end = offsetAt(day * secondsPerDay + secondsPerDay - 1);
            daySlot = {day, start, start == end};
        }
        if (daySlot.uniform)
            return localSeconds - daySlot.offset;
        const std::int64_t hour = floorDiv(localSeconds, 3600);
        Slot& hourSlot = hours_[static_cast<std::uint64_t>(hour) % hours_.size()];
        if (hourSlot.key != hour)
            hourSlot = {hour, offsetAt(localSeconds), true};
        return localSeconds - hourSlot.offset;
    }

    OptionalArchiveTime dosDate(std::uint16_t date, std::uint16_t time)
    {
        if (date == 0)
            return std::nullopt;
        // Archives tend to stamp many members with the same minute.
        if (date == lastDate_ && time == lastTime_)
            return lastResult_;
        // Fields out of range are carried over as a lenient calendar would: month 0 is the
        // December before, months 13 to 15 fall into the next year, day 0 is the last day of
        // the month before, and excess hours, minutes and seconds simply add up.
        std::int64_t year = (date >> 9) + 1980;
        const int month0 = static_cast<int>((date >> 5) & 0x0F) - 1;  // -1 … 14
        const int day = date & 0x1F;
        year += floorDiv(month0, 12);
        const auto month = static_cast<unsigned>(month0 - floorDiv(month0, 12) * 12 + 1);
        const std::int64_t days = daysFromCivil(year, month, 1) + day - 1;
        const std::int64_t local = days * secondsPerDay + ((time >> 11) & 0x1F) * 3600 + ((time >> 5) & 0x3F) * 60 + (time & 0x1F) * 2;
        lastDate_ = date;
        lastTime_ = time;
        lastResult_ = ArchiveTime(toUtc(local));
        return lastResult_;
    }

private:
    struct Slot {
        std::int64_t key = INT64_MIN;
        std::int64_t offset = 0;
        bool uniform = false;
    };

    // The zone's offset from UTC at a wall-clock reading, as mktime sees it (it picks
    // daylight saving time itself, and settles readings in a skipped hour somehow).
    static std::int64_t offsetAt(std::int64_t localSeconds)
    {
        const std::int64_t day = floorDiv(localSeconds, secondsPerDay);
        const std::int64_t secondOfDay = localSeconds - day * secondsPerDay;
        const CivilDate civil = civilFromDays(day);
        std::tm fields {};
        fields.tm_year = static_cast<int>(civil.year - 1900);
        fields.tm_mon = static_cast<int>(civil.month) - 1;
        fields.tm_mday = static_cast<int>(civil.day);
        fields.tm_hour = static_cast<int>(secondOfDay / 3600);
        fields.tm_min = static_cast<int>(secondOfDay / 60 % 60);
        fields.tm_sec = static_cast<int>(secondOfDay % 60);
        fields.tm_isdst = -1;
        const std::time_t utc = std::mktime(&fields);
        if (utc == static_cast<std::time_t>(-1))
            return 0;  // the zone cannot place it; UTC is as good a guess as any
        return localSeconds - static_cast<std::int64_t>(utc);
    }

    std::array<Slot, 512> days_ {};
    std::array<Slot, 32> hours_ {};
    std::uint16_t lastDate_ = 0;
    std::uint16_t lastTime_ = 0;
    OptionalArchiveTime lastResult_;
};

// ---- Directory ----------------------------------------------------------------------------

struct EndRecord {
    std::uint64_t count;
    std::uint64_t size;
    std::uint64_t offset;
    std::uint64_t end;  // where the directory really ends: at the ZIP64 record or the end record
};

EndRecord locateDirectory(FileHandle& file, std::uint64_t fileSize)
{
    const auto tailSize = static_cast<std::size_t>(std::min(fileSize, tailLimit));
    std::vector<std::uint8_t> tail(tailSize);
    if (file.readAt(fileSize - tailSize, tail.data(), tailSize) != tailSize)
        throw ZipError(ZipError::Code::truncated);

    const auto found = findEndRecord(tail);
    if (!found)
        throw ZipError(ZipError::Code::notAZip);
    const std::size_t end = *found;
    const std::uint8_t* record = tail.data() + end;
    const std::uint64_t endPosition = fileSize - tailSize + end;
    EndRecord result {le16(record + 10), le32(record + 12), le32(record + 16), endPosition};

    const bool wantsZip64 = result.count == 0xFFFF || result.size == sizeUnknown32 || result.offset == sizeUnknown32;
    if (wantsZip64 && end >= 20 && le32(tail.data() + end - 20) == zip64LocatorSignature) {
        std::array<std::uint8_t, zip64RecordSize> zip64 {};
        // A short or unsigned record means the locator was a coincidence; the plain values
        // are all we have then. A record that cannot fit in the file would read short, so it
        // is not looked for at all: a forged offset past any possible file position must not
        // surface as a file-layer error.
        const auto recordAt = [&](std::uint64_t offset) {
            return fileSize >= zip64.size() && offset <= fileSize - zip64.size() && file.readAt(offset, zip64.data(), zip64.size()) == zip64.size() &&
                le32(zip64.data()) == zip64RecordSignature;
        };
        // With bytes in front of the archive the locator's offset is short by their length;
        // writers put the record right before the locator, so it is looked for there too,
        // but only as a shift forward: an offset past the record is no prefix, just wrong.
        const std::uint64_t statedOffset = le64(tail.data() + end - 12);
        const std::uint64_t besideLocator = endPosition - 20 >= zip64.size() ? endPosition - 20 - zip64.size() : 0;
        for (const std::uint64_t offset : {statedOffset, besideLocator > statedOffset ? besideLocator : statedOffset}) {
            if (recordAt(offset)) {
                result = {le64(zip64.data() + 32), le64(zip64.data() + 40), le64(zip64.data() + 48), offset};
                break;
            }
        }
    }
    return result;
}

bool signatureAt(FileHandle& file, std::uint64_t offset, std::uint32_t signature)
{
    std::array<std::uint8_t, 4> bytes {};
    return file.readAt(offset, bytes.data(), bytes.size()) == bytes.size() && le32(bytes.data()) == signature;
}

// How many bytes sit in front of the archive when its offsets were written for a file
// without them (a self-extracting stub, any prefix): the distance between where the
// directory ends and where the end record says it does. 0 when the offsets are right as
// stored, or when shifting them finds no directory and no first member either.
std::uint64_t prefixLength(FileHandle& file, const EndRecord& directory)
{
    if (directory.count == 0 || directory.offset > directory.end || directory.size > directory.end - directory.offset)
        return 0;
    const std::uint64_t shift = directory.end - directory.size - directory.offset;
    if (shift == 0 || signatureAt(file, directory.offset, zipCentralHeaderSignature))
        return 0;
    std::array<std::uint8_t, zipCentralHeaderSize> first {};
    if (file.readAt(directory.offset + shift, first.data(), first.size()) != first.size() || le32(first.data()) != zipCentralHeaderSignature)
        return 0;
    // The first member must be where the shifted offset says; a ZIP64 offset is taken on trust.
    const std::uint32_t localOffset = le32(first.data() + 42);
    if (localOffset != sizeUnknown32 && !signatureAt(file, localOffset + shift, zipLocalHeaderSignature))
        return 0;
    return shift;
}

// Applies the extra blocks this reader understands to an entry.
void readExtraFields(const std::uint8_t* q, const std::uint8_t* end, ArchiveEntry& entry)
{
    while (end - q >= 4) {
        const std::uint16_t id = le16(q);
        const std::uint16_t size = le16(q + 2);
        const std::uint8_t* data = q + 4;
        // A block that claims more than is left makes everything after it suspect.
        if (static_cast<std::size_t>(end - data) < size)
            return;
        const std::uint8_t* blockEnd = data + size;
        switch (id) {
        case 0x0001: {
            // Only the fields the header marked as too large are present, in this order.
            const std::uint8_t* r = data;
            for (std::uint64_t* field : {&entry.uncompressedSize, &entry.compressedSize, &entry.localHeaderOffset}) {
                if (*field == sizeUnknown32 && blockEnd - r >= 8) {
                    *field = le64(r);
                    r += 8;
                }
            }
            break;
        }
        case 0x7075:
            // Version 1 is the only one defined; the CRC of the plain name is not checked,
            // since a name that decodes is better than one that does not.
            if (size >= 6 && data[0] == 1) {
                const std::string_view name(reinterpret_cast<const char*>(data + 5), static_cast<std::size_t>(blockEnd - (data + 5)));
                if (isValidUtf8(name))
                    entry.path.assign(name);
            }
            break;
        case 0x5455:
            if (size >= 5 && (data[0] & 1) != 0)
                entry.modified = ArchiveTime(static_cast<std::int64_t>(le32(data + 1)));
            break;
        default:
            break;
        }
        q = blockEnd;
    }
}

bool endsWithSeparator(const std::string& name) { return !name.empty() && (name.back() == '/' || name.back() == '\\'); }

constexpr std::uint16_t utf8NameFlag = 0x0800;

// The header at `header` (at least zipCentralHeaderSize bytes, the variable part checked by the
// caller) as an entry. True when its name had to be decoded and is still the decoded one.
bool decodeHeader(const std::uint8_t* header, LocalClock& clock, std::uint64_t shift, ArchiveEntry& entry)
{
    const std::uint8_t hostSystem = header[5];
    const std::uint16_t flags = le16(header + 8);
    const std::uint16_t nameLength = le16(header + 28);
    const std::uint16_t extraLength = le16(header + 30);
    const std::uint32_t externalAttributes = le32(header + 38);
    const std::uint8_t* name = header + zipCentralHeaderSize;
    const std::uint8_t* extra = name + nameLength;

    bool decoded = decodeEntryName({name, nameLength}, (flags & utf8NameFlag) != 0, entry.path);
    entry.isEncrypted = (flags & 1) != 0;
    entry.method = le16(header + 10);
    entry.crc32 = le32(header + 16);
    entry.modified = clock.dosDate(le16(header + 14), le16(header + 12));
    entry.compressedSize = le32(header + 20);
    entry.uncompressedSize = le32(header + 24);
    entry.localHeaderOffset = le32(header + 42);
    readExtraFields(extra, extra + extraLength, entry);
    // A Unicode path block puts a name as stored in place of the decoded one.
    if (decoded)
        decoded = entry.path == decodeEntryName({name, nameLength}, (flags & utf8NameFlag) != 0);
    // Past the largest offset a shift would wrap; the member reader refuses it as it is.
    if (entry.localHeaderOffset <= UINT64_MAX - shift)
        entry.localHeaderOffset += shift;

    const std::uint32_t unixType = hostSystem == 3 ? (externalAttributes >> 16) & 0xF000 : 0;
    entry.isDirectory = endsWithSeparator(entry.path) || unixType == 0x4000 || (hostSystem == 0 && (externalAttributes & 0x10) != 0);
    entry.isSymlink = unixType == 0xA000;
    if (hostSystem == 3)
        entry.permissions = static_cast<std::uint16_t>((externalAttributes >> 16) & 07777);
    return decoded;
}

std::size_t headerLength(const std::uint8_t* header)
{
    return zipCentralHeaderSize + le16(header + 28) + le16(header + 30) + le16(header + 32);
}

// A run of consecutive headers, by their place in the directory and in the entry list.
struct DirectoryChunk {
    std::uint64_t begin = 0;  // relative to the directory's start
    std::uint64_t end = 0;
    std::size_t firstEntry = 0;
    std::size_t count = 0;
};

// Headers per chunk: enough to be worth a thread, few enough to spread a large directory
// over every processor.
constexpr std::size_t headersPerChunk = 8192;
constexpr std::size_t readPiece = std::size_t{1} << 20;

// Finds where every chunk of headers starts, reading the directory through one small buffer:
// the headers are chained by their lengths, so this pass is all that must run in order. It
// applies the rules of the whole walk: the directory ends at the first place without room
// for a header or without its signature, and a header running past the end is truncation.
std::vector<DirectoryChunk> chunkDirectory(FileHandle& file, std::uint64_t offset, std::uint64_t size)
{
    std::vector<DirectoryChunk> chunks;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(size, readPiece)));
    std::uint64_t bufferStart = 0, bufferEnd = 0;
    std::uint64_t position = 0;
    std::size_t found = 0;
    while (size - position >= zipCentralHeaderSize) {
        if (position + zipCentralHeaderSize > bufferEnd) {
            const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - position));
            if (file.readAt(offset + position, buffer.data(), wanted) != wanted)
                throw ZipError(ZipError::Code::truncated);
            bufferStart = position;
            bufferEnd = position + wanted;
        }
        const std::uint8_t* header = buffer.data() + (position - bufferStart);
        if (le32(header) != zipCentralHeaderSignature)
            break;
        const std::uint64_t next = position + headerLength(header);
        if (next > size)
            throw ZipError(ZipError::Code::truncated);
        if (found % headersPerChunk == 0) {
            if (!chunks.empty())
                chunks.back().end = position;
            chunks.push_back({position, 0, found, 0});
        }
        ++chunks.back().count;
        ++found;
        position = next;
    }
    if (!chunks.empty())
        chunks.back().end = position;
    return chunks;
}

// Decodes one chunk that chunkDirectory found. The bytes are read again, so a file changed
// in between is caught here as truncation rather than trusted.
// Read buffers lent to the chunks of one listing and freed with it: kept per thread, they
// would outlive the listing on threads that stay.
class BufferShelf {
public:
    std::vector<std::uint8_t> take()
    {
        const std::lock_guard guard(lock_);
        if (buffers_.empty())
            return {};
        std::vector<std::uint8_t> buffer = std::move(buffers_.back());
        buffers_.pop_back();
        return buffer;
    }
    void giveBack(std::vector<std::uint8_t> buffer)
    {
        const std::lock_guard guard(lock_);
        buffers_.push_back(std::move(buffer));
    }

private:
    std::mutex lock_;
    std::vector<std::vector<std::uint8_t>> buffers_;
};

// The members whose names had to be decoded go to `decoded`, in order.
void decodeHeaders(const FileHandle& file, std::uint64_t offset, const DirectoryChunk& chunk, std::uint64_t shift, ArchiveEntry* entries,
                   BufferShelf& shelf, std::vector<DecodedName>& decoded)
{
    std::vector<std::uint8_t> buffer = shelf.take();
    const auto length = static_cast<std::size_t>(chunk.end - chunk.begin);
    buffer.resize(length);
    if (file.readAt(offset + chunk.begin, buffer.data(), length) != length)
        throw ZipError(ZipError::Code::truncated);
    LocalClock clock;
    std::size_t position = 0;
    for (std::size_t i = 0; i < chunk.count; ++i) {
        const std::uint8_t* header = buffer.data() + position;
        if (length - position < zipCentralHeaderSize || le32(header) != zipCentralHeaderSignature || headerLength(header) > length - position)
            throw ZipError(ZipError::Code::truncated);
        if (decodeHeader(header, clock, shift, entries[i]))
            decoded.push_back({chunk.firstEntry + i, std::string(reinterpret_cast<const char*>(header + zipCentralHeaderSize), le16(header + 28))});
        position += headerLength(header);
    }
    // Headers can carry 192 KiB of name, extra and comment each: a chunk of those is not
    // worth keeping for the next one.
    if (buffer.capacity() <= (std::size_t{4} << 20))
        shelf.giveBack(std::move(buffer));
}

// Touches freshly reserved storage from several threads at once: on a large directory, the
// kernel filling in the pages of the entry array one fault at a time is a good part of the
// whole listing. Only a hint; without support nothing happens.
constexpr std::size_t prefaultMinimum = std::size_t{1} << 20;

// The whole pages of some storage, cut into parts for several threads; no parts when the
// storage is too small to be worth it.
struct PageParts {
    std::uintptr_t begin = 0;
    std::size_t pageSize = 0, pages = 0, parts = 0;
};

PageParts pagePartsOf(void* storage, std::size_t bytes)
{
    const long page = ::sysconf(_SC_PAGESIZE);
    if (bytes < prefaultMinimum || page <= 0 || !storage)
        return {};
    const auto pageSize = static_cast<std::uintptr_t>(page);
    const auto begin = (reinterpret_cast<std::uintptr_t>(storage) + pageSize - 1) / pageSize * pageSize;
    const auto end = (reinterpret_cast<std::uintptr_t>(storage) + bytes) / pageSize * pageSize;
    if (end <= begin)
        return {};
    return {begin, pageSize, (end - begin) / pageSize, std::min<std::size_t>(parallelThreadCount(), 8)};
}

void prefaultPart(const PageParts& storage, std::size_t part)
{
#ifdef MADV_POPULATE_WRITE
    const std::uintptr_t from = storage.begin + storage.pages * part / storage.parts * storage.pageSize;
    const std::uintptr_t to = storage.begin + storage.pages * (part + 1) / storage.parts * storage.pageSize;
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)storage;
    (void)part;
#endif
}


}  // namespace

std::optional<std::size_t> findEndRecord(std::span<const std::uint8_t> tail)
{
    if (tail.size() < smallestZip)
        return std::nullopt;
    for (std::size_t position = tail.size() - smallestZip + 1; position-- > 0;) {
        if (le32(tail.data() + position) == zipEndSignature)
            return position;
    }
    return std::nullopt;
}

bool decodeEntryName(std::span<const std::uint8_t> bytes, bool utf8Flag, std::string& name)
{
    // Before the flag, names were in the IBM PC character set; a flagged name that is not
    // UTF-8 has no other set to be read in and is repaired.
    return decodeName(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                      utf8Flag ? LegacyCharset::none : LegacyCharset::codePage437, name);
}

std::string decodeEntryName(std::span<const std::uint8_t> bytes, bool utf8Flag)
{
    std::string name;
    decodeEntryName(bytes, utf8Flag, name);
    return name;
}

OptionalArchiveTime dosDate(std::uint16_t date, std::uint16_t time)
{
    LocalClock clock;
    return clock.dosDate(date, time);
}

struct ZipDirectoryReader::Directory {
    explicit Directory(FileHandle handle) : file(std::move(handle)) {}

    FileHandle file;
    std::uint64_t offset = 0;  // where the directory starts in the file
    std::uint64_t shift = 0;   // bytes in front of the archive that its offsets leave out
    std::vector<DirectoryChunk> chunks;
    std::size_t total = 0;
    std::size_t estimate = 0;  // what the end record announces, as far as the file can back it
    mutable BufferShelf shelf;
    // The paths that decoded names change to, worked out from the whole listing the first
    // time a chunk meets a decoded name.
    mutable std::once_flag changesFound;
    mutable std::vector<std::pair<std::size_t, std::string>> changes;
};

namespace {

// Every entry into `entries` (sized to hold them); the members whose names were decoded,
// in order, are the answer.
std::vector<DecodedName> decodeInto(const ZipDirectoryReader::Directory& directory, std::vector<ArchiveEntry>& entries)
{
    std::vector<std::vector<DecodedName>> decodedByChunk(directory.chunks.size());
    parallelForChunks(directory.chunks.size(), [&](std::size_t which) {
        const DirectoryChunk& chunk = directory.chunks[which];
        decodeHeaders(directory.file, directory.offset, chunk, directory.shift, entries.data() + chunk.firstEntry, directory.shelf,
                      decodedByChunk[which]);
    });
    std::vector<DecodedName> decoded;
    for (auto& chunk : decodedByChunk)
        std::move(chunk.begin(), chunk.end(), std::back_inserter(decoded));
    return decoded;
}

std::unique_ptr<ZipDirectoryReader::Directory> openDirectory(const FileWindow& zip, std::vector<ArchiveEntry>* prepare)
{
    requireRegularFile(zip.file.c_str());
    auto opened = FileHandle::open(zip);
    if (!opened)
        throw ZipError(ZipError::Code::unreadable);
    auto result = std::make_unique<ZipDirectoryReader::Directory>(std::move(*opened));
    FileHandle& file = result->file;

    const std::uint64_t fileSize = file.size();
    if (fileSize < smallestZip)
        throw ZipError(ZipError::Code::notAZip);

    EndRecord directory = locateDirectory(file, fileSize);
    const std::uint64_t shift = prefixLength(file, directory);
    directory.offset += shift;
    // Written so that ZIP64 values near 2^64 cannot wrap around; this check is also what
    // keeps a forged directory size from turning into a huge read below.
    if (directory.offset > fileSize || directory.size > fileSize - directory.offset)
        throw ZipError(ZipError::Code::truncated);
    result->offset = directory.offset;
    result->shift = shift;
    // The announced count is only a hint: no more headers than the directory can hold will be
    // found, so a forged count cannot buy memory beyond what the file itself backs.
    result->estimate = static_cast<std::size_t>(std::min(directory.count, directory.size / zipCentralHeaderSize));

    // While the headers are chained, which must go in order, the entry array's pages are
    // faulted in on other threads.
    const auto chain = [&] { result->chunks = chunkDirectory(file, directory.offset, directory.size); };
    if (prepare) {
        prepare->reserve(result->estimate);
        const PageParts storage = pagePartsOf(prepare->data(), result->estimate * sizeof(ArchiveEntry));
        runAlongside(storage.parts, [&](std::size_t part) { prefaultPart(storage, part); }, chain);
    } else {
        chain();
    }
    const auto& chunks = result->chunks;
    result->total = chunks.empty() ? 0 : chunks.back().firstEntry + chunks.back().count;
    // An empty directory is a valid answer for an archive that announces no entries (the
    // smallest ZIP file is just an end record); finding no header is damage otherwise.
    if (result->total == 0 && directory.count != 0)
        throw ZipError(ZipError::Code::truncated);
    return result;
}

}  // namespace

ZipDirectoryReader::ZipDirectoryReader(const FileWindow& zip) : directory_(openDirectory(zip, nullptr)) {}

ZipDirectoryReader::~ZipDirectoryReader() = default;

std::size_t ZipDirectoryReader::entryCount() const { return directory_->total; }

std::size_t ZipDirectoryReader::chunkCount() const { return directory_->chunks.size(); }

std::size_t ZipDirectoryReader::firstEntryOf(std::size_t chunk) const { return directory_->chunks.at(chunk).firstEntry; }

void ZipDirectoryReader::decodeChunk(std::size_t chunk, std::vector<ArchiveEntry>& entries) const
{
    Directory& directory = *directory_;
    const DirectoryChunk& part = directory.chunks.at(chunk);
    entries.resize(part.count);
    std::vector<DecodedName> decoded;
    decodeHeaders(directory.file, directory.offset, part, directory.shift, entries.data(), directory.shelf, decoded);
    // Only a decoded name ever changes, so a chunk without one is final as it is; with one,
    // the whole listing is needed once to tell which names are taken.
    if (decoded.empty())
        return;
    std::call_once(directory.changesFound, [&] {
        // A look at every chunk on its own first, so that the usual old archive is never
        // held whole.
        std::atomic<bool> canMeet {false};
        parallelForChunks(directory.chunks.size(), [&](std::size_t which) {
            if (canMeet.load(std::memory_order_relaxed))
                return;
            const DirectoryChunk& other = directory.chunks[which];
            std::vector<ArchiveEntry> entriesOfOther(other.count);
            std::vector<DecodedName> decodedOfOther;
            decodeHeaders(directory.file, directory.offset, other, directory.shift, entriesOfOther.data(), directory.shelf, decodedOfOther);
            if (decodedNamesCanMeet(entriesOfOther, other.firstEntry, decodedOfOther))
                canMeet = true;
        });
        if (!canMeet)
            return;
        std::vector<ArchiveEntry> all(directory.total);
        const std::vector<DecodedName> allDecoded = decodeInto(directory, all);
        directory.changes = distinctPathChanges(all, allDecoded);
    });
    const auto& changes = directory.changes;
    auto change = std::lower_bound(changes.begin(), changes.end(), part.firstEntry, [](const auto& c, std::size_t index) { return c.first < index; });
    for (; change != changes.end() && change->first < part.firstEntry + part.count; ++change)
        entries[change->first - part.firstEntry].path = change->second;
}

std::vector<ArchiveEntry> readZipDirectory(const FileWindow& zip)
{
    std::vector<ArchiveEntry> entries;
    const auto directory = openDirectory(zip, &entries);
    // Pages faulted in for the announced count serve when the count was right; a forged one
    // gets what it backs.
    entries.reserve(directory->total);
    entries.resize(directory->total);
    const std::vector<DecodedName> decoded = decodeInto(*directory, entries);
    keepDecodedNamesApart(entries, decoded);
    return entries;
}

}  // namespace corvale
