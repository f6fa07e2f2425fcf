#pragma once

#include "ArchiveCore/CompressedInput.h"
#include "ArchiveCore/StreamDecoder.h"

struct ZSTD_DCtx_s;

namespace corvale {

// Zstandard through libzstd, frame after frame as libarchive's filter reads them, with each
// frame's checksum verified when it has one.
class ZstdDecoder final : public StreamDecoder {
public:
    explicit ZstdDecoder(CompressedInput input);
    ~ZstdDecoder() override;

    Step decode(std::span<std::uint8_t> out) override;

private:
    CompressedInput input_;
    ZSTD_DCtx_s* stream_;
    bool inFrame_ = false;
    bool ended_ = false;
};

}  // namespace corvale
