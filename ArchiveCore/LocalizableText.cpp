/*
 * Builds the English form of a text, either verbatim or from a source with numbered placeholders.
 * english() first writes each argument as a string, then withArguments puts them in place, and the
 * final period is dropped last.
 */
#include "ArchiveCore/LocalizableText.h"

#include "ArchiveCore/ByteCountFormatter.h"

namespace corvale {

LocalizableText LocalizableText::verbatim(std::string text)
{
    LocalizableText result;
    result.verbatim_ = std::move(text);
    return result;
}

LocalizableText LocalizableText::withoutFinalPeriod() const
{
    LocalizableText result = *this;
    result.dropsFinalPeriod_ = true;
    return result;
}

std::string withArguments(const std::string& source, const std::vector<std::string>& arguments)
{
    std::string result;
    result.reserve(source.size());
    // With arguments {"a", "b"}, "%2 of %1" gives "b of a". One digit is read, so "%12" is the
    // first argument followed by "2". A "%3" without a third argument stays as written, as does a
    // lone "%". Inserted text is not scanned again, so a name containing "%1" is kept intact.
    for (std::size_t at = 0; at < source.size(); ++at) {
        const char c = source[at];
        if (c == '%' && at + 1 < source.size() && source[at + 1] >= '1' && source[at + 1] <= '9') {
            const auto index = std::size_t(source[at + 1] - '1');
            if (index < arguments.size()) {
                result += arguments[index];
                ++at;
                continue;
            }
        }
        result += c;
    }
    return result;
}

std::string LocalizableText::english() const
{
    std::string text;
    if (isVerbatim()) {
        text = verbatim_;
    } else {
        std::vector<std::string> written;
        written.reserve(arguments_.size());
        for (const TextArgument& argument : arguments_) {
            switch (argument.kind) {
            case TextArgument::Kind::name: written.push_back(argument.name); break;
            case TextArgument::Kind::count: written.push_back(std::to_string(argument.number)); break;
            case TextArgument::Kind::byteCount: written.push_back(formatByteCount(argument.number)); break;
            }
        }
        text = withArguments(source_, written);
    }
    // Runs after substitution, so a period that ends the last argument goes too; only one is
    // removed.
    if (dropsFinalPeriod_ && !text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

}  // namespace corvale
