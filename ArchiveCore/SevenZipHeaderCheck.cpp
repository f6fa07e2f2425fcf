/*
 * Reads a 7z archive's headers, without unpacking any member, to tell whether a coder in them is a
 * cipher. Both entry points wrap their source in a bounds-checked reader and hand it to one check,
 * which verifies the fixed start header, then the header it points to, and first unpacks that one
 * if it is itself compressed. Parsing runs through a cursor that throws on anything unexpected,
 * and the throw ends as the answer false. So true means that the headers were read and showed no
 * cipher, while false means only that this could not be shown.
 */
#include "ArchiveCore/SevenZipHeaderCheck.h"

#include "ArchiveCore/FileHandle.h"

#include <cstdlib>
#include <functional>
#include <lzma.h>
#include <optional>
#include <string_view>
#include <vector>
#include <zlib.h>

namespace corvale {

namespace {

using Bytes = std::vector<std::uint8_t>;
// Reads count bytes at an offset of the archive; none when they are not all there.
using ReadAt = std::function<std::optional<Bytes>(std::uint64_t offset, std::uint64_t count)>;

constexpr std::string_view signature("7z\xBC\xAF\x27\x1C", 6);
constexpr std::uint64_t startHeaderSize = 32;
// Headers beyond these sizes are left to libarchive: real ones of a million members stay
// well within them.
constexpr std::uint64_t headerLimit = 16u << 20;
// Bounds both the unpacked header and the dictionary its decoder may ask for, since both figures
// come from the archive and decide how much memory is allocated.
constexpr std::uint64_t decodedHeaderLimit = 64u << 20;

enum Property : std::uint8_t {
    end = 0x00,
    header = 0x01,
    archiveProperties = 0x02,
    mainStreamsInfo = 0x04,
    filesInfo = 0x05,
    packInfo = 0x06,
    unpackInfo = 0x07,
    size = 0x09,
    crc = 0x0A,
    folder = 0x0B,
    codersUnpackSize = 0x0C,
    encodedHeader = 0x17,
};

// A failed read of the header: anything not as expected.
struct Unreadable {};

// Built byte by byte, so the result depends neither on the machine's byte order nor on the
// alignment of the pointer. The caller must have four bytes there.
std::uint32_t littleEndian32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 | static_cast<std::uint32_t>(bytes[2]) << 16 |
           static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::uint64_t littleEndian64(const std::uint8_t* bytes)
{
    return static_cast<std::uint64_t>(littleEndian32(bytes)) | static_cast<std::uint64_t>(littleEndian32(bytes + 4)) << 32;
}

// The cast to uInt loses nothing here: the longest input is a decoded header, which
// decodedHeaderLimit keeps at 64 MiB.
std::uint32_t crcOf(const std::uint8_t* bytes, std::size_t count)
{
    return static_cast<std::uint32_t>(::crc32(::crc32(0L, Z_NULL, 0), bytes, static_cast<uInt>(count)));
}

// A reading position in a header. It never passes the end, so the subtraction of at_ from the size
// cannot wrap, and every read past the end throws Unreadable. The bytes are held by reference and
// must outlive the cursor, as must pointers from take().
class Cursor {
public:
    explicit Cursor(const Bytes& bytes) : bytes_(bytes) {}

    std::uint8_t byte()
    {
        if (at_ >= bytes_.size())
            throw Unreadable{};
        return bytes_[at_++];
    }

    // 7z's variable-length number: the leading one bits of the first byte say how many
    // bytes follow, low byte first, and the rest of the first byte is the top.
    std::uint64_t number()
    {
        const std::uint8_t first = byte();
        std::uint64_t value = 0;
        std::uint8_t mask = 0x80;
        for (int i = 0; i < 8; ++i) {
            // The first zero bit ends the length prefix, and the bits below it are the top of the
            // value. For 0x81 0x02 the first round reads 0x02 as the low byte; in the second, bit
            // 0x40 is clear, so 0x81 & 0x3F = 1 is shifted by 8 and the result is 0x102, or 258. A
            // first byte of 0xFF never gets here and takes all eight bytes that follow.
            if ((first & mask) == 0)
                return value | (static_cast<std::uint64_t>(first & (mask - 1u)) << (8 * i));
            value |= static_cast<std::uint64_t>(byte()) << (8 * i);
            mask = static_cast<std::uint8_t>(mask >> 1);
        }
        return value;
    }

    // A count of things each taking at least one byte: more than the bytes left is damage.
    std::uint64_t count()
    {
        const std::uint64_t value = number();
        if (value > bytes_.size() - at_)
            throw Unreadable{};
        return value;
    }

    void skip(std::uint64_t count)
    {
        if (count > bytes_.size() - at_)
            throw Unreadable{};
        at_ += static_cast<std::size_t>(count);
    }

    const std::uint8_t* take(std::uint64_t count)
    {
        const std::size_t start = at_;
        skip(count);
        return bytes_.data() + start;
    }

    void expect(std::uint8_t value)
    {
        if (byte() != value)
            throw Unreadable{};
    }

private:
    const Bytes& bytes_;
    std::size_t at_ = 0;
};

struct Coder {
    Bytes method;
    Bytes properties;
};

struct Streams {
    std::uint64_t packPosition = 0;
    std::vector<std::uint64_t> packSizes;
    std::vector<std::vector<Coder>> folders;
    std::vector<std::uint64_t> unpackSizes;  // every coder's, folder after folder
    // Kept for decodeHeader, which accepts one folder only and so needs no other digest.
    std::optional<std::uint32_t> firstFolderCrc;
};

// A set of digests: which are there, then each one there.
std::optional<std::uint32_t> readDigests(Cursor& cursor, std::uint64_t items)
{
    // One flag per item is affordable because the callers got the number from count(), which
    // limits it to the bytes left in the header.
    std::vector<bool> defined(static_cast<std::size_t>(items), true);
    if (cursor.byte() == 0) {
        std::uint8_t bits = 0;
        for (std::uint64_t i = 0; i < items; ++i) {
            // The flags are packed eight to a byte, highest bit first: ten items take two bytes,
            // and item 9 is bit 0x40 of the second.
            if (i % 8 == 0)
                bits = cursor.byte();
            defined[static_cast<std::size_t>(i)] = (bits & (0x80u >> (i % 8))) != 0;
        }
    }
    std::optional<std::uint32_t> first;
    for (std::uint64_t i = 0; i < items; ++i) {
        if (!defined[static_cast<std::size_t>(i)])
            continue;
        // Later digests are read too, although only item 0's is returned, so that the cursor ends
        // up behind the whole set. When item 0 has no digest the result is empty, even if others
        // have one.
        const std::uint32_t digest = littleEndian32(cursor.take(4));
        if (i == 0)
            first = digest;
    }
    return first;
}

void readPackInfo(Cursor& cursor, Streams& streams)
{
    streams.packPosition = cursor.number();
    const std::uint64_t packStreams = cursor.count();
    for (std::uint8_t id = cursor.byte(); id != end; id = cursor.byte()) {
        if (id == size) {
            for (std::uint64_t i = 0; i < packStreams; ++i)
                streams.packSizes.push_back(cursor.number());
        } else if (id == crc) {
            // The digests of the packed streams are not checked; reading them only moves the
            // cursor to the next property.
            readDigests(cursor, packStreams);
        } else {
            throw Unreadable{};
        }
    }
}

// Reads one folder's coders and reports through outStreams how many output streams they have
// together, which the caller needs because the unpack sizes follow later, one for each output.
std::vector<Coder> readFolder(Cursor& cursor, std::uint64_t& outStreams)
{
    std::vector<Coder> coders(static_cast<std::size_t>(cursor.count()));
    if (coders.empty())
        throw Unreadable{};
    std::uint64_t inStreams = 0;
    outStreams = 0;
    for (Coder& coder : coders) {
        // The low four bits give the length of the method's id, 0x10 says that stream counts
        // follow (otherwise one in and one out), and 0x20 that properties follow.
        const std::uint8_t flags = cursor.byte();
        if (flags & 0xC0)  // alternative methods: never written by any 7z writer
            throw Unreadable{};
        const std::uint8_t* method = cursor.take(flags & 0x0F);
        coder.method.assign(method, method + (flags & 0x0F));
        if (flags & 0x10) {
            inStreams += cursor.count();
            outStreams += cursor.count();
        } else {
            ++inStreams;
            ++outStreams;
        }
        if (flags & 0x20) {
            const std::uint64_t length = cursor.count();
            const std::uint8_t* properties = cursor.take(length);
            coder.properties.assign(properties, properties + length);
        }
    }
    // Rules out zero outputs first, so that the subtractions here and below cannot wrap.
    if (outStreams == 0 || inStreams < outStreams - 1)
        throw Unreadable{};
    // Each output but the last is bound to some coder's input by a pair of indices. Which ones
    // does not matter for finding a cipher, so they are only read past.
    for (std::uint64_t pair = 0; pair + 1 < outStreams; ++pair) {
        cursor.number();
        cursor.number();
    }
    // Inputs not fed by another coder come from packed streams, and their indices are listed only
    // when there is more than one. With 7 inputs and 4 outputs there are 3 pairs, which leaves 4
    // packed streams and 4 indices to read past.
    const std::uint64_t packed = inStreams - (outStreams - 1);
    if (packed > 1) {
        for (std::uint64_t i = 0; i < packed; ++i)
            cursor.number();
    }
    return coders;
}

void readUnpackInfo(Cursor& cursor, Streams& streams)
{
    cursor.expect(folder);
    const std::uint64_t folders = cursor.count();
    if (cursor.byte() != 0)  // the folders kept elsewhere
        throw Unreadable{};
    std::uint64_t outStreams = 0;
    for (std::uint64_t i = 0; i < folders; ++i) {
        std::uint64_t folderOutStreams = 0;
        streams.folders.push_back(readFolder(cursor, folderOutStreams));
        // The sizes are stored after all folders rather than with each, hence the running total.
        outStreams += folderOutStreams;
    }
    cursor.expect(codersUnpackSize);
    for (std::uint64_t i = 0; i < outStreams; ++i)
        streams.unpackSizes.push_back(cursor.number());
    for (std::uint8_t id = cursor.byte(); id != end; id = cursor.byte()) {
        if (id != crc)
            throw Unreadable{};
        streams.firstFolderCrc = readDigests(cursor, folders);
    }
}

// The pack and unpack parts of a streams description; the substreams that follow are of no
// interest here.
Streams readStreams(Cursor& cursor)
{
    Streams streams;
    std::uint8_t id = cursor.byte();
    if (id == packInfo) {
        readPackInfo(cursor, streams);
        id = cursor.byte();
    }
    if (id == unpackInfo)
        readUnpackInfo(cursor, streams);
    // The cursor is left wherever the parts of interest ended, so callers read nothing more from
    // it. A description with neither part gives empty Streams.
    return streams;
}

bool isEncryption(const Coder& coder)
{
    // 06F1xxxx: 7z's AES, ZIP's and RAR's ciphers.
    return coder.method.size() >= 2 && coder.method[0] == 0x06 && coder.method[1] == 0xF1;
}

bool anyEncryption(const Streams& streams)
{
    for (const std::vector<Coder>& coders : streams.folders) {
        for (const Coder& coder : coders) {
            if (isEncryption(coder))
                return true;
        }
    }
    return false;
}

// The header that an encoded header holds: one folder of one LZMA or LZMA2 coder, as 7z
// writers compress their headers.
Bytes decodeHeader(const Streams& streams, const ReadAt& readAt)
{
    if (streams.folders.size() != 1 || streams.folders[0].size() != 1 || streams.packSizes.size() != 1 || streams.unpackSizes.size() != 1)
        throw Unreadable{};
    const Coder& coder = streams.folders[0][0];
    // The second entry stays LZMA_VLI_UNKNOWN, which is how liblzma recognises the end of a filter
    // chain.
    lzma_filter filters[2] = {{LZMA_VLI_UNKNOWN, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (coder.method == Bytes{0x03, 0x01, 0x01})
        filters[0].id = LZMA_FILTER_LZMA1;
    else if (coder.method == Bytes{0x21})
        filters[0].id = LZMA_FILTER_LZMA2;
    else
        throw Unreadable{};
    const std::uint64_t packed = streams.packSizes[0];
    const std::uint64_t unpacked = streams.unpackSizes[0];
    // The order matters: once packed is known to be within headerLimit, the last subtraction
    // cannot wrap, and the sum passed to readAt below cannot overflow.
    if (packed > headerLimit || unpacked > decodedHeaderLimit || streams.packPosition > UINT64_MAX - startHeaderSize - packed)
        throw Unreadable{};
    const std::optional<Bytes> input = readAt(startHeaderSize + streams.packPosition, packed);
    if (!input || lzma_properties_decode(&filters[0], nullptr, coder.properties.data(), coder.properties.size()) != LZMA_OK)
        throw Unreadable{};
    const auto* options = static_cast<const lzma_options_lzma*>(filters[0].options);
    const bool smallDictionary = options->dict_size <= decodedHeaderLimit;
    lzma_stream stream = LZMA_STREAM_INIT;
    // A dictionary that is too large takes the same way out as a decoder that fails to start, so
    // the options are freed before either throws.
    const lzma_ret started = smallDictionary ? lzma_raw_decoder(&stream, filters) : LZMA_OPTIONS_ERROR;
    // liblzma allocated the options with malloc, as it was given no allocator of its own, so they
    // are released with free.
    free(filters[0].options);
    if (started != LZMA_OK)
        throw Unreadable{};
    Bytes output(static_cast<std::size_t>(unpacked));
    stream.next_in = input->data();
    stream.avail_in = input->size();
    stream.next_out = output.data();
    stream.avail_out = output.size();
    lzma_ret result = LZMA_OK;
    for (;;) {
        const std::size_t before = stream.avail_out + stream.avail_in;
        result = lzma_code(&stream, LZMA_RUN);
        // Stops on an error or the end of the stream, when the output is full, or when a round
        // neither read nor wrote a byte.
        if (result != LZMA_OK || stream.avail_out == 0 || stream.avail_out + stream.avail_in == before)
            break;
    }
    // LZMA_OK counts as complete when the output is full, since a raw LZMA stream need not carry
    // an end marker; the checksum then confirms the content.
    const bool whole = stream.avail_out == 0 && (result == LZMA_OK || result == LZMA_STREAM_END);
    lzma_end(&stream);
    if (!whole || !streams.firstFolderCrc || crcOf(output.data(), output.size()) != *streams.firstFolderCrc)
        throw Unreadable{};
    return output;
}

bool plainHeaderHoldsNoEncryption(const Bytes& bytes)
{
    Cursor cursor(bytes);
    cursor.expect(header);
    std::uint8_t id = cursor.byte();
    if (id == archiveProperties) {
        // Each archive property is a type, a length and that many bytes, so unknown ones can be
        // passed over.
        for (std::uint8_t type = cursor.byte(); type != end; type = cursor.byte())
            cursor.skip(cursor.number());
        id = cursor.byte();
    }
    if (id == mainStreamsInfo) {
        const Streams streams = readStreams(cursor);
        // Streams without a folder leave nothing to judge by, so this counts as unreadable and not
        // as free of encryption.
        if (streams.folders.empty())
            throw Unreadable{};
        return !anyEncryption(streams);
    }
    // No data at all, only empty files and folders; additional streams are not looked into.
    return id == filesInfo || id == end;
}

bool holdsNoEncryption(std::uint64_t archiveSize, const ReadAt& readAt)
{
    const std::optional<Bytes> start = readAt(0, startHeaderSize);
    // Bytes 8 to 11 hold the checksum of bytes 12 to 31, which are the next header's offset (12),
    // length (20) and checksum (28).
    if (!start || std::string_view(reinterpret_cast<const char*>(start->data()), signature.size()) != signature ||
        crcOf(start->data() + 12, 20) != littleEndian32(start->data() + 8))
        return false;
    const std::uint64_t offset = littleEndian64(start->data() + 12);
    const std::uint64_t length = littleEndian64(start->data() + 20);
    if (length == 0)
        return true;  // an archive of nothing
    // The successful read above proves that the archive has at least 32 bytes, and each test keeps
    // the next subtraction from wrapping. In an archive of 100 bytes with offset 40, a length of
    // 28 just fits and 29 is refused.
    if (length > headerLimit || offset > archiveSize || archiveSize - startHeaderSize < offset || archiveSize - startHeaderSize - offset < length)
        return false;
    const std::optional<Bytes> next = readAt(startHeaderSize + offset, length);
    if (!next || crcOf(next->data(), next->size()) != littleEndian32(start->data() + 28))
        return false;
    try {
        // front() is valid because the length is not zero and the reader returns exactly as many
        // bytes as asked for.
        if (next->front() != encodedHeader)
            return plainHeaderHoldsNoEncryption(*next);
        Cursor cursor(*next);
        cursor.expect(encodedHeader);
        const Streams streams = readStreams(cursor);
        // A cipher over the header itself settles the matter before any attempt to decode it.
        if (anyEncryption(streams))
            return false;
        return plainHeaderHoldsNoEncryption(decodeHeader(streams, readAt));
    } catch (const Unreadable&) {
        return false;
    }
}

}  // namespace

bool sevenZipHoldsNoEncryption(const std::filesystem::path& path)
{
    try {
        std::optional<FileHandle> file = FileHandle::open(path);
        if (!file)
            return false;
        const std::uint64_t archiveSize = file->size();
        return holdsNoEncryption(archiveSize, [&](std::uint64_t offset, std::uint64_t count) -> std::optional<Bytes> {
            // Compares by subtraction, as offset + count could overflow.
            if (offset > archiveSize || archiveSize - offset < count)
                return std::nullopt;
            Bytes bytes(static_cast<std::size_t>(count));
            // A short read, for instance of a file that has shrunk since its size was taken,
            // counts as no bytes at all.
            if (file->readAt(offset, bytes.data(), bytes.size()) != bytes.size())
                return std::nullopt;
            return bytes;
        });
    } catch (const std::exception&) {
        return false;  // unreadable or out of memory: the walk decides
    }
}

bool sevenZipBytesHoldNoEncryption(std::span<const std::uint8_t> archive)
{
    try {
        return holdsNoEncryption(archive.size(), [&](std::uint64_t offset, std::uint64_t count) -> std::optional<Bytes> {
            if (offset > archive.size() || archive.size() - offset < count)
                return std::nullopt;
            return Bytes(archive.begin() + static_cast<std::ptrdiff_t>(offset), archive.begin() + static_cast<std::ptrdiff_t>(offset + count));
        });
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace corvale
