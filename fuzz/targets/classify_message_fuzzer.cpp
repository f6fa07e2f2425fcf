// classifyMessage and missingBytes on arbitrary text, against the keyword lists and the
// "needed N bytes, only M available" pattern written out plainly; and the texts that come
// of any problem.

#include "fuzz/FuzzSupport.h"

#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/ArchiveProblem.h"
#include "ArchiveCore/ByteCountFormatter.h"
#include "ArchiveCore/FailureDescription.h"

#include <charconv>
#include <cstring>
#include <regex>

using namespace corvale;

namespace {

// Matches substrings and respects case, so the keyword checks below pass it the lowercased text.
bool containsAny(const std::string& text, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (text.find(word) != std::string::npos)
            return true;
    }
    return false;
}

// Gives the shortfall from the leftmost match: "needed 100 bytes, only 40 available" yields 60.
// There is no result if the pattern is absent, a number does not fit in 64 signed bits, or at
// least as much is available as needed.
std::optional<std::int64_t> expectedMissing(const std::string& text)
{
    // The regular-expression engine is slow and recursive; long texts are checked by the
    // properties below instead.
    static const std::regex pattern(R"(needed (\d+) bytes, only (\d+) available)");
    std::smatch match;
    if (!std::regex_search(text, match, pattern))
        return std::nullopt;
    std::int64_t needed = 0, available = 0;
    const std::string a = match[1].str(), b = match[2].str();
    if (std::from_chars(a.data(), a.data() + a.size(), needed).ec != std::errc() || std::from_chars(b.data(), b.data() + b.size(), available).ec != std::errc())
        return std::nullopt;
    // Both numbers come from digits alone and are not negative, so the subtraction cannot
    // overflow, and the strict comparison keeps the result above zero.
    if (available < needed)
        return needed - available;
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ArchiveProblem problem = classifyMessage(text);
    const std::optional<std::int64_t> missing = missingBytes(text);
    if (missing)
        fuzz::check(*missing > 0, "a missing count that is not positive");

    std::string lower = text;
    // The cast to unsigned char is required: std::tolower is undefined for negative values other
    // than EOF, and arbitrary bytes can be negative as char.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The order of the tests decides the kind. "unsupported encryption format" also contains
    // "encrypt" and "unsupported", so the longer phrases must come first; "password missing"
    // counts as encrypted, not damaged. Text without a keyword stays unreadable.
    ArchiveProblem::Kind kind = ArchiveProblem::Kind::unreadable;
    if (containsAny(lower, {"encrypted, but currently not supported", "encryption support unavailable", "encryption is not supported",
                            "encrypted data is not currently supported", "unsupported encryption format", "decryption is unsupported",
                            "crypto codec not supported"}))
        kind = ArchiveProblem::Kind::unsupportedEncryption;
    else if (containsAny(lower, {"passphrase", "password", "encrypt"}))
        kind = ArchiveProblem::Kind::encrypted;
    else if (containsAny(lower, {"unrecognized", "unknown format", "not an archive", "pkzip signature", "unsupported"}))
        kind = ArchiveProblem::Kind::unrecognized;
    else if (containsAny(lower, {"truncated", "damaged", "corrupt", "premature", "unexpected end", "crc", "checksum", "invalid", "bad ", "missing"}))
        kind = ArchiveProblem::Kind::damaged;
    fuzz::check(problem.kind() == kind, "classified into the wrong kind");
    // The count belongs to damage only. "truncated: needed 100 bytes, only 40 available" must
    // carry 60, while the same text without "truncated" is unreadable and must carry none,
    // although missingBytes still returns 60.
    if (kind == ArchiveProblem::Kind::damaged)
        fuzz::check(problem.missing() == missing, "a damaged problem without the text's missing count");
    else
        fuzz::check(!problem.missing(), "a missing count on a problem that is not damage");

    if (size <= 512)
        fuzz::check(missing == expectedMissing(text), "missingBytes disagrees with the pattern");

    fuzz::check(!problem.title().empty() && !problem.message().empty(), "a problem without words");
    const LibArchiveError failed = LibArchiveError::failed(text, problem);
    fuzz::check(failed.what() == problem.title(), "a failure not described by its problem's title");
    fuzz::check(problemOf(failed) == problem, "problemOf loses the problem");

    // Any count at all, the extremes included, has a wording.
    std::int64_t count = 0;
    // Copies at most eight bytes; with shorter input the remaining bytes of count stay zero. The
    // value may be negative, so missingDataMessage below is asked only about counts of at least 1,
    // the range missingBytes can return.
    std::memcpy(&count, data, std::min(size, sizeof count));
    fuzz::check(!formatByteCount(count).empty(), "a byte count without text");
    if (count >= 1)
        fuzz::check(!missingDataMessage(count).empty(), "a missing count without text");
    return 0;
}
