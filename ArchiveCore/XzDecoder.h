#pragma once

#include "ArchiveCore/CompressedInput.h"
#include "ArchiveCore/StreamDecoder.h"

#include <lzma.h>

namespace corvale {

// xz through liblzma, with the options libarchive's filter uses (streams one after another,
// the same memory limit, every check verified). With more than one thread the blocks of a
// stream that records their sizes (as `xz -T` writes them) are decoded side by side; the
// bytes and the verdicts are those of one thread.
class XzDecoder final : public StreamDecoder {
public:
    static constexpr std::size_t blockSize = 65536;
    // What the decoding threads may hold at once: every block in flight keeps its input and
    // its whole output until its turn comes. This keeps a listing, and an extraction with its
    // writer threads, within 64 MiB of one thread's. The 24 MiB blocks that `xz -6 -T0`
    // writes do not fit two at a time and go one after another on one thread; the smaller
    // ones of lower presets go side by side.
    static constexpr std::uint64_t threadingMemory = 48u << 20;

    XzDecoder(CompressedInput input, unsigned threads);
    ~XzDecoder() override;

    Step decode(std::span<std::uint8_t> out) override;

private:
    CompressedInput input_;
    lzma_stream stream_ = LZMA_STREAM_INIT;
    lzma_ret started_;
    bool ended_ = false;
};

}  // namespace corvale
