/*
 * Trims text by two inward scans that stop at the first character outside six ASCII white space
 * characters; text of nothing else comes back empty.
 */
#include "Extraction/TextCleanup.h"

namespace corvale {

namespace {

bool isWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::string trimmedWhitespace(std::string_view text)
{
    std::size_t start = 0, end = text.size();
    while (start < end && isWhitespace(text[start]))
        ++start;
    while (end > start && isWhitespace(text[end - 1]))
        --end;
    return std::string(text.substr(start, end - start));
}

}  // namespace corvale
