#pragma once

#include "ArchiveCore/CompressedInput.h"
#include "ArchiveCore/StreamDecoder.h"

#include <memory>

struct inflate_state;

namespace corvale {

// gzip through ISA-L's inflate. Members follow one another as libarchive reads them: a
// member starts wherever a header that libarchive would accept starts, and anything else
// after a member ends the stream quietly. Each member's trailer is checked, CRC-32 and
// length, which libarchive's filter leaves unchecked.
class GzipDecoder final : public StreamDecoder {
public:
    static constexpr std::size_t blockSize = 65536;

    explicit GzipDecoder(CompressedInput input);
    ~GzipDecoder() override;

    Step decode(std::span<std::uint8_t> out) override;

private:
    enum class Header { member, end, truncated };
    Header readHeader();
    // A failure in the step that brought the output to `filled`, `made` bytes of them.
    Step failAt(std::size_t filled, std::size_t made, const char* text);

    CompressedInput input_;
    std::unique_ptr<inflate_state> state_;
    bool inMember_ = false;
    bool ended_ = false;
};

}  // namespace corvale
