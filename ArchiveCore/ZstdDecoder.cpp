#include "ArchiveCore/ZstdDecoder.h"

#include <zstd.h>

#include <string>

namespace corvale {

ZstdDecoder::ZstdDecoder(CompressedInput input) : input_(std::move(input)), stream_(ZSTD_createDStream()) {}

ZstdDecoder::~ZstdDecoder() { ZSTD_freeDStream(stream_); }

std::size_t ZstdDecoder::filterBlockSize() const { return ZSTD_DStreamOutSize(); }

StreamDecoder::Step ZstdDecoder::decode(std::span<std::uint8_t> out)
{
    // The texts are libarchive's own.
    if (!stream_)
        return fail(0, "Can't allocate data for zstd decompression");
    if (ended_)
        return {0, Status::end};
    ZSTD_outBuffer output {out.data(), out.size(), 0};
    while (output.pos < output.size) {
        if (!inFrame_) {
            const std::size_t started = ZSTD_initDStream(stream_);
            if (ZSTD_isError(started))
                return fail(output.pos, std::string("Error initializing zstd decompressor: ") + ZSTD_getErrorName(started));
        }
        const std::span<const std::uint8_t> in = input_.available();
        if (in.empty()) {
            if (inFrame_)
                return fail(output.pos, "Truncated zstd input");
            ended_ = true;
            return {output.pos, Status::end};
        }
        ZSTD_inBuffer input {in.data(), in.size(), 0};
        const std::size_t result = ZSTD_decompressStream(stream_, &output, &input);
        if (ZSTD_isError(result))
            return fail(output.pos, std::string("Zstd decompression failed: ") + ZSTD_getErrorName(result));
        input_.take(input.pos);
        inFrame_ = result != 0;
    }
    return {output.pos, Status::more};
}

}  // namespace corvale
