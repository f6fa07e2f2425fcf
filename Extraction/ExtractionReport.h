#pragma once

#include "ArchiveCore/ArchiveProblem.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corvale {

// The alert for a failed extraction, as text: whoever shows it decides how.
struct ExtractionReport {
    std::string messageText;
    std::string informativeText;
    // The plain log line that goes with it, when there is one.
    std::optional<std::string> logLine;
    // The two texts again, for a front end that shows them in the user's language: the
    // message, and the informative text's lines (one text each, shown one under the other).
    LocalizableText localizableMessage{};
    std::vector<LocalizableText> localizableInformative{};

    // The localizable texts say what the two texts say: comparing those is enough.
    friend bool operator==(const ExtractionReport& a, const ExtractionReport& b)
    {
        return a.messageText == b.messageText && a.informativeText == b.informativeText && a.logLine == b.logLine;
    }
};

// The problem an extraction failure stands for, when it is one of the archive's read problems.
std::optional<ArchiveProblem> problemForError(const std::exception_ptr& error);

// The alert for `error`, which ended an extraction of `archive`.
ExtractionReport extractionReport(const std::filesystem::path& archive, const std::exception_ptr& error);

// The alert for a request of items of which not one names anything in `archive`; `item` is
// the first of them.
ExtractionReport noSuchItemReport(const std::filesystem::path& archive, const std::string& item);

// "Could not extract “NAME”."
LocalizableText couldNotExtractText(const std::filesystem::path& archive);
inline std::string couldNotExtractLine(const std::filesystem::path& archive) { return couldNotExtractText(archive).english(); }

}  // namespace corvale
