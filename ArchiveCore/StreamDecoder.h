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
    struct Step {
        std::size_t size = 0;
        Status status = Status::more;
    };

    virtual ~StreamDecoder() = default;

    // Fills `out` from its start, wholly unless the stream ends or fails first.
    virtual Step decode(std::span<std::uint8_t> out) = 0;

    // libarchive's filter hands its bytes out in blocks of this size and drops the block it
    // was filling when the stream fails.
    virtual std::size_t filterBlockSize() const = 0;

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
