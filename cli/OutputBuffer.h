#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

namespace corvale::cli {

// A large write buffer over a stdio stream: a million-entry listing is hundreds of megabytes
// of text, and per-item stream operations would dominate the run.
class OutputBuffer {
public:
    explicit OutputBuffer(std::FILE* stream) : stream_(stream), buffer_(new char[capacity]) {}
    ~OutputBuffer() { flush(); }
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    OutputBuffer& operator<<(std::string_view text)
    {
        if (text.size() > capacity - used_) {
            flush();
            if (text.size() > capacity) {
                writeThrough(text);
                return *this;
            }
        }
        // An empty view may have no data pointer at all (the root's name), which memcpy must not see.
        if (!text.empty())
            std::memcpy(buffer_.get() + used_, text.data(), text.size());
        used_ += text.size();
        return *this;
    }
    OutputBuffer& operator<<(char c)
    {
        if (used_ == capacity)
            flush();
        buffer_[used_++] = c;
        return *this;
    }
    OutputBuffer& number(std::uint64_t value);
    OutputBuffer& number(std::int64_t value);
    // `value` right-aligned in `width` columns.
    OutputBuffer& paddedNumber(std::uint64_t value, std::size_t width);
    // Text as a terminal should show it (appendVisibleText): control characters escaped.
    OutputBuffer& visibleText(std::string_view text);
    // Text as a JSON string literal, quotes included.
    OutputBuffer& jsonString(std::string_view text);

    void flush();
    // False once a write to the stream failed (a closed pipe, a full disk).
    bool good() const { return good_; }

private:
    static constexpr std::size_t capacity = 1 << 20;
    void writeThrough(std::string_view text);

    std::FILE* stream_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    bool good_ = true;
};

}  // namespace corvale::cli
