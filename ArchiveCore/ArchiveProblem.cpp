/*
 * Sorts libarchive's error texts into kinds of problem and words each kind for the user.
 * classifyMessage() lower-cases the text and tries the word lists from the most specific to the
 * broadest; the first hit decides. Only a damaged archive goes on to missingBytes(), whose result
 * travels inside the problem until messageText() shows it. The texts stay translatable:
 * QT_TRANSLATE_NOOP marks each literal for extraction, and its context has to match the one
 * coreText() passes.
 */
#include "ArchiveCore/ArchiveProblem.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cctype>

namespace corvale {

namespace {

// libarchive's own words when it meets an encryption it cannot decrypt: asking for the password
// would only blame the user. Whole phrases, since "encrypted … unsupported" alone also
// describes a member that merely needs its password.
constexpr std::array unsupportedEncryptionPhrases{"encrypted, but currently not supported",      // 7z
                                                  "encryption support unavailable",              // RAR
                                                  "encryption is not supported",                 // RAR 5
                                                  "encrypted data is not currently supported",  // RAR 5
                                                  "unsupported encryption format",               // ZIP strong encryption
                                                  "decryption is unsupported",                   // a build without crypto
                                                  "crypto codec not supported"};
// These lists are compared with lower-cased text, so a word with a capital letter would never
// match.
constexpr std::array encryptedWords{"passphrase", "password", "encrypt"};
constexpr std::array unrecognizedWords{"unrecognized", "unknown format", "not an archive", "pkzip signature", "unsupported"};
// The space in "bad " keeps it from matching inside longer words such as "badly".
constexpr std::array damagedWords{"truncated", "damaged", "corrupt", "premature", "unexpected end", "crc",
                                  "checksum", "invalid", "bad ", "missing"};

template <std::size_t N>
bool containsAny(const std::string& text, const std::array<const char*, N>& words)
{
    return std::any_of(words.begin(), words.end(), [&](const char* word) { return text.find(word) != std::string::npos; });
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Matches `literal` at `at`, then one or more digits; returns the digits.
std::optional<std::string_view> literalThenDigits(std::string_view text, std::size_t& at, std::string_view literal)
{
    // substr() cuts off at the end of the text, so a short tail just compares unequal; it throws
    // only when `at` lies past the end.
    if (text.substr(at, literal.size()) != literal)
        return std::nullopt;
    std::size_t start = at + literal.size();
    std::size_t end = start;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    if (end == start)
        return std::nullopt;
    // `at` moves only on a full match, to just behind the digits, where the next literal is
    // expected.
    at = end;
    return text.substr(start, end - start);
}

std::optional<std::int64_t> parseInt64(std::string_view digits)
{
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Fails for a number above 2^63 − 1, and when anything but digits is left over.
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

// The core's texts share one context, whichever of its parts says them.
LocalizableText coreText(const char* source, std::vector<TextArgument> arguments = {})
{
    return LocalizableText("ArchiveCore", source, std::move(arguments));
}

}  // namespace

LocalizableText missingDataText(std::int64_t missing)
{
    return coreText(QT_TRANSLATE_NOOP("ArchiveCore", "At least %1 of data is missing."), {TextArgument::byteCount(missing)});
}

LocalizableText ArchiveProblem::titleText() const
{
    switch (kind_) {
    case Kind::damaged: return coreText(QT_TRANSLATE_NOOP("ArchiveCore", "Damaged archive"));
    case Kind::unrecognized: return coreText(QT_TRANSLATE_NOOP("ArchiveCore", "Unsupported format"));
    case Kind::invalidZip: return coreText(QT_TRANSLATE_NOOP("ArchiveCore", "Invalid ZIP file"));
    case Kind::encrypted: return coreText(QT_TRANSLATE_NOOP("ArchiveCore", "Password-protected archive"));
    case Kind::unsupportedEncryption: return coreText(QT_TRANSLATE_NOOP("ArchiveCore", "Unsupported encryption"));
    case Kind::unreadable: break;
    }
    // Reached for unreadable. Without a default label, compilers can warn when a new Kind has no
    // case.
    return coreText(QT_TRANSLATE_NOOP("ArchiveCore", "Can’t read the archive"));
}

LocalizableText ArchiveProblem::messageText() const
{
    switch (kind_) {
    case Kind::damaged:
        // A count below 1 would make a pointless sentence, so it gets the general text, like an
        // unknown count.
        if (missing_ && *missing_ >= 1)
            return missingDataText(*missing_);
        return coreText(QT_TRANSLATE_NOOP("ArchiveCore", "The archive is incomplete or contains corrupted data."));
    case Kind::unrecognized: return coreText(QT_TRANSLATE_NOOP("ArchiveCore", "The file may not be a valid archive."));
    case Kind::invalidZip: return coreText(QT_TRANSLATE_NOOP("ArchiveCore", "The archive may be damaged."));
    case Kind::encrypted: return coreText(QT_TRANSLATE_NOOP("ArchiveCore", "Its contents can’t be shown without the password."));
    case Kind::unsupportedEncryption:
        return coreText(QT_TRANSLATE_NOOP("ArchiveCore", "This archive’s encryption is not supported, even with the right password."));
    case Kind::unreadable: break;
    }
    return coreText(QT_TRANSLATE_NOOP("ArchiveCore", "Make sure the file is available and try again."));
}

// For example, "needed 100 bytes, only 40 available" gives 60. The match is case-sensitive.
std::optional<std::int64_t> missingBytes(std::string_view text)
{
    // needed (\d+) bytes, only (\d+) available — the first place where the whole pattern fits.
    for (std::size_t start = text.find("needed "); start != std::string_view::npos; start = text.find("needed ", start + 1)) {
        std::size_t at = start;
        auto needed = literalThenDigits(text, at, "needed ");
        // No fit at this "needed ", so the search resumes one character further on.
        if (!needed)
            continue;
        auto available = literalThenDigits(text, at, " bytes, only ");
        // " available" is 10 characters long, leading space included; the two must change
        // together.
        if (!available || text.substr(at, 10) != " available")
            continue;
        auto neededCount = parseInt64(*needed);
        auto availableCount = parseInt64(*available);
        // Once the pattern fits, the search is over: numbers too large to parse do not send it on
        // to a later match.
        if (!neededCount || !availableCount)
            return std::nullopt;
        // Neither count can be negative, as signs are not matched, so the subtraction cannot
        // overflow. Equal counts mean nothing is missing.
        if (*availableCount < *neededCount)
            return *neededCount - *availableCount;
        return std::nullopt;
    }
    return std::nullopt;
}

ArchiveProblem classifyMessage(std::string_view text)
{
    std::string lower(text);
    // tolower() is undefined for negative values other than EOF, so bytes above 127 have to arrive
    // as unsigned char.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Has to come first: "encryption is not supported" also contains "encrypt", and the next test
    // would ask for a password that cannot help.
    if (containsAny(lower, unsupportedEncryptionPhrases))
        return ArchiveProblem::unsupportedEncryption();
    if (containsAny(lower, encryptedWords))
        return ArchiveProblem::encrypted();
    // Comes before the damage words, so a text with both "unrecognized" and "invalid" counts as an
    // unsupported format.
    if (containsAny(lower, unrecognizedWords))
        return ArchiveProblem::unrecognized();
    if (containsAny(lower, damagedWords))
        return ArchiveProblem::damaged(missingBytes(text));
    // No known word, an empty text included, ends here.
    return ArchiveProblem::unreadable();
}

}  // namespace corvale
