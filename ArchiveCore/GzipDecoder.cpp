#include "ArchiveCore/GzipDecoder.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <limits>

namespace corvale {

namespace {

// libarchive's own words, so that the same faults are classified as before.
constexpr const char* truncatedText = "truncated gzip input";
constexpr const char* failedText = "gzip decompression failed";
// libarchive does not check the trailer; a mismatch is damage.
constexpr const char* trailerText = "gzip data is damaged: the CRC-32 or the length in its trailer does not match";

constexpr std::uint8_t flagHeaderCrc = 2, flagExtra = 4, flagName = 8, flagComment = 16, flagsReserved = 0xE0;

constexpr std::uint32_t clampToU32(std::size_t value)
{
    return static_cast<std::uint32_t>(std::min<std::size_t>(value, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

GzipDecoder::GzipDecoder(CompressedInput input) : input_(std::move(input)), state_(std::make_unique<inflate_state>())
{
    isal_inflate_init(state_.get());
}

GzipDecoder::~GzipDecoder() = default;

GzipDecoder::Header GzipDecoder::readHeader()
{
    // libarchive's rules for a header, step by step: what it would not take as a header is
    // the end of the stream, not a fault (tape padding, trailing bytes).
    std::span<const std::uint8_t> p = input_.ahead(10);
    if (p.size() < 10 || p[0] != 0x1f || p[1] != 0x8b || p[2] != 8 || (p[3] & flagsReserved) != 0)
        return Header::end;
    const std::uint8_t flags = p[3];
    std::size_t length = 10;
    if (flags & flagExtra) {
        p = input_.ahead(length + 2);
        if (p.size() < length + 2)
            return Header::end;
        length += 2 + (static_cast<std::size_t>(p[length]) | static_cast<std::size_t>(p[length + 1]) << 8);
    }
    for (const std::uint8_t text : {flagName, flagComment}) {
        if (!(flags & text))
            continue;
        for (;;) {
            p = input_.ahead(length + 1);
            if (p.size() < length + 1)
                return Header::end;
            if (p[length++] == 0)
                break;
        }
    }
    if (flags & flagHeaderCrc) {
        // Not checked, as libarchive does not check it.
        p = input_.ahead(length + 2);
        if (p.size() < length + 2)
            return Header::end;
        length += 2;
    }
    // Only an extra field can reach past the end here.
    p = input_.ahead(length);
    input_.take(length);
    return p.size() < length ? Header::truncated : Header::member;
}

StreamDecoder::Step GzipDecoder::failAt(std::size_t filled, std::size_t made, const char* text)
{
    // The block libarchive's filter was filling when this step failed goes.
    const std::size_t filling = made > 0 ? (filled - 1) / blockSize : filled / blockSize;
    return fail(filling * blockSize, text);
}

StreamDecoder::Step GzipDecoder::decode(std::span<std::uint8_t> out)
{
    std::size_t filled = 0;
    while (filled < out.size()) {
        if (ended_)
            return {filled, Status::end};
        if (!inMember_) {
            switch (readHeader()) {
            case Header::end: ended_ = true; return {filled, Status::end};
            case Header::truncated: return failAt(filled, 0, truncatedText);
            case Header::member: break;
            }
            isal_inflate_reset(state_.get());
            state_->crc_flag = ISAL_GZIP_NO_HDR_VER;
            inMember_ = true;
        }
        const std::span<const std::uint8_t> in = input_.available();
        if (in.empty())
            return failAt(filled, 0, truncatedText);
        state_->next_in = const_cast<std::uint8_t*>(in.data());
        state_->avail_in = clampToU32(in.size());
        state_->next_out = out.data() + filled;
        state_->avail_out = clampToU32(out.size() - filled);
        const std::uint32_t inBefore = state_->avail_in;
        const std::uint32_t outBefore = state_->avail_out;
        const int result = isal_inflate(state_.get());
        const std::size_t taken = inBefore - state_->avail_in;
        const std::size_t made = outBefore - state_->avail_out;
        input_.take(taken);
        filled += made;
        if (result == ISAL_INCORRECT_CHECKSUM)
            return failAt(filled, made, trailerText);
        if (result != ISAL_DECOMP_OK)
            return failAt(filled, made, failedText);
        if (state_->block_state == ISAL_BLOCK_FINISH)
            inMember_ = false;
        else if (taken == 0 && made == 0)
            return failAt(filled, 0, failedText);  // input and room, and still no step: never loop on it
    }
    return {filled, Status::more};
}

}  // namespace corvale
