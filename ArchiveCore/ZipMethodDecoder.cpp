#include "ArchiveCore/ZipMethodDecoder.h"

#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/LittleEndian.h"

#include <archive.h>
#include <lzma.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace corvale {

namespace {

constexpr std::uint16_t bzip2Method = 12;
constexpr std::uint16_t lzmaMethod = 14;
constexpr std::uint16_t earlyZstandardMethod = 20;
constexpr std::uint16_t zstandardMethod = 93;
constexpr std::uint16_t xzMethod = 95;
constexpr std::uint16_t ppmdMethod = 98;

[[noreturn]] void damaged() { throw ZipEntryError(ZipEntryError::Code::damaged); }

// The member's compressed bytes, one chunk at a time, and never a byte past them.
class MemberInput {
public:
    MemberInput(FileHandle& file, std::uint64_t count) : file_(file), remaining_(count), buffer_(zipChunkSize) {}

    // The next chunk; empty once the member's bytes are all read.
    std::span<const std::uint8_t> next()
    {
        if (remaining_ == 0)
            return {};
        const std::size_t got = file_.read(buffer_.data(), static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, buffer_.size())));
        if (got == 0)
            damaged();  // the file ends inside the member
        remaining_ -= got;
        return {buffer_.data(), got};
    }
    bool exhausted() const { return remaining_ == 0; }

private:
    FileHandle& file_;
    std::uint64_t remaining_;
    std::vector<std::uint8_t> buffer_;
};

// Hands on what a decoder produced, refusing anything past the size the directory gives.
class BoundedOutput {
public:
    BoundedOutput(std::uint64_t expectedSize, const ByteSink& sink) : left_(expectedSize), sink_(sink) {}
    void deliver(const std::uint8_t* bytes, std::size_t count)
    {
        if (count == 0)
            return;
        if (count > left_)
            damaged();
        left_ -= count;
        sink_({bytes, count});
    }
    bool complete() const { return left_ == 0; }

private:
    std::uint64_t left_;
    const ByteSink& sink_;
};

struct LzmaStream {
    lzma_stream stream = LZMA_STREAM_INIT;
    ~LzmaStream() { lzma_end(&stream); }
};

// ZIP's LZMA: a version, the length of the properties, the five property bytes, then raw LZMA1
// data, ended by a marker or only by the size the directory gives.
void decodeLzma(MemberInput& input, BoundedOutput& output)
{
    std::vector<std::uint8_t> header;
    while (header.size() < 9) {
        const std::span<const std::uint8_t> chunk = input.next();
        if (chunk.empty())
            damaged();
        header.insert(header.end(), chunk.begin(), chunk.end());
    }
    const std::size_t propertiesSize = le16(header.data() + 2);
    if (propertiesSize != 5)
        damaged();
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], nullptr, header.data() + 4, propertiesSize) != LZMA_OK)
        damaged();
    LzmaStream decoder;
    const lzma_ret started = lzma_raw_decoder(&decoder.stream, filters);
    free(filters[0].options);
    if (started != LZMA_OK)
        damaged();

    std::vector<std::uint8_t> pending(header.begin() + 9, header.end());
    std::vector<std::uint8_t> produced(zipChunkSize);
    lzma_stream& stream = decoder.stream;
    stream.next_in = pending.data();
    stream.avail_in = pending.size();
    for (;;) {
        if (stream.avail_in == 0 && !input.exhausted()) {
            const std::span<const std::uint8_t> chunk = input.next();
            pending.assign(chunk.begin(), chunk.end());
            stream.next_in = pending.data();
            stream.avail_in = pending.size();
        }
        stream.next_out = produced.data();
        stream.avail_out = produced.size();
        const std::size_t inputBefore = stream.avail_in;
        const lzma_ret result = lzma_code(&stream, input.exhausted() ? LZMA_FINISH : LZMA_RUN);
        const std::size_t made = produced.size() - stream.avail_out;
        output.deliver(produced.data(), made);
        if (result == LZMA_STREAM_END)
            return;
        if (result != LZMA_OK && result != LZMA_BUF_ERROR)
            damaged();
        // Without an end marker the data ends where the size says.
        if (output.complete() && input.exhausted() && stream.avail_in == 0)
            return;
        if (made == 0 && stream.avail_in == inputBefore && input.exhausted())
            damaged();  // nothing more will come, and not all has
    }
}

// The data of the one member libarchive has found; anything it cannot read is damage.
void deliverData(struct archive* a, BoundedOutput& output)
{
    for (;;) {
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int result = archive_read_data_block(a, &block, &size, &offset);
        if (result == ARCHIVE_EOF)
            return;
        if (result != ARCHIVE_OK)
            damaged();
        output.deliver(static_cast<const std::uint8_t*>(block), size);
    }
}

// bzip2, XZ and Zstandard members are whole streams of their format, which libarchive's
// filters decode: the member's bytes reach it through callbacks, and only the filter the
// method names may take them.
struct CallbackState {
    MemberInput* input;
};

la_ssize_t readCallback(struct archive*, void* data, const void** buffer)
{
    auto* state = static_cast<CallbackState*>(data);
    try {
        const std::span<const std::uint8_t> chunk = state->input->next();
        *buffer = chunk.data();
        return static_cast<la_ssize_t>(chunk.size());
    } catch (...) {
        return -1;
    }
}

int filterCodeOf(std::uint16_t method)
{
    switch (method) {
    case bzip2Method: return ARCHIVE_FILTER_BZIP2;
    case xzMethod: return ARCHIVE_FILTER_XZ;
    default: return ARCHIVE_FILTER_ZSTD;
    }
}

void decodeWithFilter(MemberInput& input, std::uint16_t method, BoundedOutput& output)
{
    const std::unique_ptr<struct archive, int (*)(struct archive*)> handle(archive_read_new(), archive_read_free);
    struct archive* a = handle.get();
    const int code = filterCodeOf(method);
    CallbackState state{&input};
    if (!a || archive_read_support_filter_by_code(a, code) != ARCHIVE_OK || archive_read_support_format_raw(a) != ARCHIVE_OK ||
        archive_read_open(a, &state, nullptr, readCallback, nullptr) != ARCHIVE_OK)
        damaged();
    struct archive_entry* entry = nullptr;
    if (archive_read_next_header(a, &entry) != ARCHIVE_OK || archive_filter_code(a, 0) != code)
        damaged();
    deliverData(a, output);
}

// PPMd has no stream format of its own: libarchive's ZIP reader decodes it, fed the member
// from its local header on, so that it meets that member first and nothing else.
struct MemberFromHeader {
    FileHandle* file;
    std::uint64_t position;
    std::uint64_t end;
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(zipChunkSize);
};

la_ssize_t readFromHeader(struct archive*, void* data, const void** buffer)
{
    auto* state = static_cast<MemberFromHeader*>(data);
    try {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(state->end - state->position, state->buffer.size()));
        const std::size_t got = want == 0 ? 0 : state->file->readAt(state->position, state->buffer.data(), want);
        state->position += got;
        *buffer = state->buffer.data();
        return static_cast<la_ssize_t>(got);
    } catch (...) {
        return -1;
    }
}

void decodeWithZipReader(FileHandle& file, std::uint64_t headerOffset, std::uint64_t dataEnd, BoundedOutput& output)
{
    const std::unique_ptr<struct archive, int (*)(struct archive*)> handle(archive_read_new(), archive_read_free);
    struct archive* a = handle.get();
    // A data descriptor may follow the data: 24 bytes at most.
    MemberFromHeader state{&file, headerOffset, dataEnd + 24};
    if (!a || archive_read_support_format_zip_streamable(a) != ARCHIVE_OK || archive_read_open(a, &state, nullptr, readFromHeader, nullptr) != ARCHIVE_OK)
        damaged();
    struct archive_entry* entry = nullptr;
    if (archive_read_next_header(a, &entry) != ARCHIVE_OK)
        damaged();
    deliverData(a, output);
}

}  // namespace

bool isOtherDecodableZipMethod(std::uint16_t method)
{
    return method == bzip2Method || method == lzmaMethod || method == earlyZstandardMethod || method == zstandardMethod || method == xzMethod ||
           method == ppmdMethod;
}

void decodeOtherZipMethod(FileHandle& file, const ZipMemberPlace& place, std::uint16_t method, std::uint64_t expectedSize, const ByteSink& sink)
{
    BoundedOutput output(expectedSize, sink);
    if (method == ppmdMethod) {
        decodeWithZipReader(file, place.headerOffset, place.dataStart + place.dataSize, output);
    } else {
        file.seek(place.dataStart);
        MemberInput input(file, place.dataSize);
        if (method == lzmaMethod)
            decodeLzma(input, output);
        else
            decodeWithFilter(input, method, output);
    }
    if (!output.complete())
        damaged();
}

}  // namespace corvale
