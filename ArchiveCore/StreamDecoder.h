#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace corvale {

// One compressed stream turned back into its plain bytes, judged as libarchive's own filter
// for the format judges it: the same texts for the same faults, so that whatever reads the
// plain bytes through libarchive gives the verdicts it always gave. Where that filter skips a
// check of the format (gzip's trailer), the decoder makes it, and a stream that fails it is
// damaged.
class StreamDecoder {
public:
    enum class Status {
        more,   // the output is full; more may follow
        end,    // the stream ended after these bytes
        failed  // these bytes are good, then the stream failed: failure() says why
    };
    // libarchive's filters hand their bytes out in blocks of 64 KiB (gzip, xz) or 128 KiB
    // (Zstandard), and drop the block they were filling when the stream fails, even one
    // that the failing step filled. Decoders fail with the bytes before that block, so that
    // the same bytes reach the reader before the failure. Pieces of a multiple of every
    // block size keep the blocks where libarchive has them.
    struct Step {
        std::size_t size = 0;
        Status status = Status::more;
    };

    virtual ~StreamDecoder() = default;

    // Fills `out` from its start, wholly unless the stream ends or fails first.
    virtual Step decode(std::span<std::uint8_t> out) = 0;

    const std::string& failure() const { return failure_; }

protected:
    Step fail(std::size_t size, std::string text)
    {
        failure_ = std::move(text);
        return {size, Status::failed};
    }

private:
    std::string failure_;
};

}  // namespace corvale
