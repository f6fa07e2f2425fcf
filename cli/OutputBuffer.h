#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace corvale::cli {

// A large write buffer over a stdio stream: a million-entry listing is hundreds of megabytes
// of text, and per-item stream operations would dominate the run. Built over a string
// instead, it only appends to it: a listing's parts are formatted that way in parallel and
// written in order.
class OutputBuffer {
public:
    explicit OutputBuffer(std::FILE* stream) : stream_(stream), text_(&owned_) { owned_.reserve(capacity); }
    explicit OutputBuffer(std::string& into) : text_(&into) {}
    ~OutputBuffer() { flush(); }
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    OutputBuffer& operator<<(std::string_view text)
    {
        if (stream_ && text.size() > capacity - text_->size()) {
            flush();
            if (text.size() > capacity) {
                writeThrough(text);
                return *this;
            }
        }
        text_->append(text);
        return *this;
    }
    OutputBuffer& operator<<(char c)
    {
        if (stream_ && text_->size() == capacity)
            flush();
        text_->push_back(c);
        return *this;
    }
    // Large text goes to the stream without being copied into the buffer first.
    OutputBuffer& write(std::string_view text)
    {
        if (!stream_ || text.size() < (capacity >> 4))
            return *this << text;
        flush();
        writeThrough(text);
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

    // Writes what is buffered to the stream; nothing over a string.
    void flush();
    // False once a write to the stream failed (a closed pipe, a full disk).
    bool good() const { return good_; }

private:
    static constexpr std::size_t capacity = 1 << 20;
    void writeThrough(std::string_view text);

    std::FILE* stream_ = nullptr;
    std::string owned_;
    std::string* text_;
    bool good_ = true;
};

}  // namespace corvale::cli
