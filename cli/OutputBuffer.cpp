#include "OutputBuffer.h"

#include <charconv>

namespace corvale::cli {

OutputBuffer& OutputBuffer::number(std::uint64_t value)
{
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
}

OutputBuffer& OutputBuffer::number(std::int64_t value)
{
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
}

OutputBuffer& OutputBuffer::jsonString(std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    buffer_.push_back('"');
    std::size_t plainStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        buffer_.append(text.substr(plainStart, i - plainStart));
        plainStart = i + 1;
        switch (c) {
        case '"': buffer_ += "\\\""; break;
        case '\\': buffer_ += "\\\\"; break;
        case '\n': buffer_ += "\\n"; break;
        case '\r': buffer_ += "\\r"; break;
        case '\t': buffer_ += "\\t"; break;
        default:
            buffer_ += "\\u00";
            buffer_.push_back(hex[c >> 4]);
            buffer_.push_back(hex[c & 0xF]);
        }
    }
    buffer_.append(text.substr(plainStart));
    buffer_.push_back('"');
    if (buffer_.size() >= capacity)
        flush();
    return *this;
}

void OutputBuffer::flush()
{
    if (!buffer_.empty() && good_) {
        if (std::fwrite(buffer_.data(), 1, buffer_.size(), stream_) != buffer_.size())
            good_ = false;
    }
    buffer_.clear();
    if (good_ && std::fflush(stream_) != 0)
        good_ = false;
}

}  // namespace corvale::cli
