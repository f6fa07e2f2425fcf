#include "ArchiveCore/ZstdDecoder.h"

#include <zstd.h>

#include <algorithm>
#include <string>

namespace corvale {

namespace {

// libarchive reads a file in blocks of this size.
constexpr std::size_t fileBlockSize = 65536;

}  // namespace

ZstdDecoder::ZstdDecoder(CompressedInput input) : input_(std::move(input)), stream_(ZSTD_createDStream()) {}

ZstdDecoder::~ZstdDecoder() { ZSTD_freeDStream(stream_); }

StreamDecoder::Step ZstdDecoder::decode(std::span<std::uint8_t> out)
{
    // The texts are libarchive's own.
    if (!stream_)
        return fail(0, "Can't allocate data for zstd decompression");
    if (ended_)
        return {0, Status::end};
    // Fed as libarchive feeds it (the file in blocks of 64 KiB, room for one block of output
    // at a time), libzstd fails with the same bytes out.
    const std::size_t window = ZSTD_DStreamOutSize();
    ZSTD_outBuffer output {out.data(), std::min(window, out.size()), 0};
    std::size_t windowStart = 0;
    for (;;) {
        if (output.pos == output.size) {
            if (output.size == out.size())
                break;
            windowStart = output.size;
            output.size = std::min(output.size + window, out.size());
        }
        if (!inFrame_) {
            const std::size_t started = ZSTD_initDStream(stream_);
            if (ZSTD_isError(started))
                return fail(windowStart, std::string("Error initializing zstd decompressor: ") + ZSTD_getErrorName(started));
        }
        const std::span<const std::uint8_t> in = input_.availableInBlock(fileBlockSize);
        if (in.empty()) {
            if (inFrame_)
                return fail(windowStart, "Truncated zstd input");
            ended_ = true;
            return {output.pos, Status::end};
        }
        ZSTD_inBuffer input {in.data(), in.size(), 0};
        const std::size_t result = ZSTD_decompressStream(stream_, &output, &input);
        if (ZSTD_isError(result))
            return fail(windowStart, std::string("Zstd decompression failed: ") + ZSTD_getErrorName(result));
        input_.take(input.pos);
        inFrame_ = result != 0;
    }
    return {output.pos, Status::more};
}

}  // namespace corvale
