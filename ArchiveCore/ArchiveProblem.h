#pragma once

#include "ArchiveCore/LocalizableText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvale {

// The kinds of read failure a user is told about, with their wording.
class ArchiveProblem {
public:
    // unsupportedEncryption: encrypted in a way libarchive cannot decrypt (7z and RAR
    // encryption), so that no password, the right one included, can help.
    enum class Kind { damaged, unrecognized, invalidZip, encrypted, unreadable, unsupportedEncryption };

    static ArchiveProblem damaged(std::optional<std::int64_t> missing = std::nullopt) { return {Kind::damaged, missing}; }
    static ArchiveProblem unrecognized() { return {Kind::unrecognized}; }
    static ArchiveProblem invalidZip() { return {Kind::invalidZip}; }
    static ArchiveProblem encrypted() { return {Kind::encrypted}; }
    static ArchiveProblem unreadable() { return {Kind::unreadable}; }
    static ArchiveProblem unsupportedEncryption() { return {Kind::unsupportedEncryption}; }

    Kind kind() const { return kind_; }
    // Bytes known to be absent from a damaged archive.
    std::optional<std::int64_t> missing() const { return missing_; }

    LocalizableText titleText() const;
    LocalizableText messageText() const;
    // In English.
    std::string title() const { return titleText().english(); }
    std::string message() const { return messageText().english(); }

    friend bool operator==(const ArchiveProblem&, const ArchiveProblem&) = default;

private:
    ArchiveProblem(Kind kind, std::optional<std::int64_t> missing = std::nullopt) : kind_(kind), missing_(missing) {}
    Kind kind_;
    std::optional<std::int64_t> missing_;
};

// Sorts a libarchive error text into a problem by the words it contains.
ArchiveProblem classifyMessage(std::string_view text);
// The shortfall in "needed N bytes, only M available", when M < N.
std::optional<std::int64_t> missingBytes(std::string_view text);

// The "At least … of data is missing." text for a byte count.
LocalizableText missingDataText(std::int64_t missing);
inline std::string missingDataMessage(std::int64_t missing) { return missingDataText(missing).english(); }

}  // namespace corvale
