#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace corvale::cli {

// A large write buffer over a stdio stream: a million-entry listing is hundreds of megabytes
// of text, and per-item stream operations would dominate the run.
class OutputBuffer {
public:
    explicit OutputBuffer(std::FILE* stream) : stream_(stream) { buffer_.reserve(capacity); }
    ~OutputBuffer() { flush(); }
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    OutputBuffer& operator<<(std::string_view text)
    {
        buffer_.append(text);
        if (buffer_.size() >= capacity)
            flush();
        return *this;
    }
    OutputBuffer& operator<<(char c)
    {
        buffer_.push_back(c);
        return *this;
    }
    OutputBuffer& number(std::uint64_t value);
    OutputBuffer& number(std::int64_t value);
    // Text as a JSON string literal, quotes included.
    OutputBuffer& jsonString(std::string_view text);

    void flush();
    // False once a write to the stream failed (a closed pipe, a full disk).
    bool good() const { return good_; }

private:
    static constexpr std::size_t capacity = 1 << 20;
    std::FILE* stream_;
    std::string buffer_;
    bool good_ = true;
};

}  // namespace corvale::cli
