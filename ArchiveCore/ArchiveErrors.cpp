/*
 * Maps the error codes of the archive core to what the user reads. ZipError goes through an
 * ArchiveProblem, while the other two classes mix problem titles with texts of their own. In each
 * switch the last case breaks to the return below it, which ends the function for that code.
 */
#include "ArchiveCore/ArchiveErrors.h"

namespace corvale {

ArchiveProblem ZipError::problem() const
{
    switch (code_) {
    case Code::unreadable: return ArchiveProblem::unreadable();
    case Code::notAZip: return ArchiveProblem::invalidZip();
    case Code::truncated: break;
    }
    return ArchiveProblem::damaged();
}

const char* ZipError::what() const noexcept
{
    // The problems' titles are literals without arguments: their source is their English.
    return problem().titleText().source();
}

LocalizableText ZipEntryError::localizableDescription() const
{
    switch (code_) {
    case Code::unsupported:
        return {"ArchiveCore", QT_TRANSLATE_NOOP("ArchiveCore", "This file uses an unsupported compression method or is password-protected.")};
    case Code::damaged: return ArchiveProblem::damaged().titleText();
    case Code::tooLarge: break;
    }
    return {"ArchiveCore", QT_TRANSLATE_NOOP("ArchiveCore", "Too large to preview")};
}

// A cancellation gives nothing here, though what() and localizableDescription() still carry a text
// for it.
std::optional<std::string> LibArchiveError::errorDescription() const
{
    if (code_ == Code::cancelled)
        return std::nullopt;
    return localizableDescription().english();
}

LocalizableText LibArchiveError::localizableDescription() const
{
    switch (code_) {
    case Code::failed: return problem_.titleText();
    case Code::passwordRequired: return ArchiveProblem::encrypted().titleText();
    case Code::cancelled: break;
    }
    return {"ArchiveCore", QT_TRANSLATE_NOOP("ArchiveCore", "The operation was cancelled.")};
}

// Points into a member that the constructor fills, so the text lives as long as the error does.
const char* LibArchiveError::what() const noexcept { return description_.c_str(); }

std::optional<ArchiveProblem> LibArchiveError::archiveProblem() const
{
    // passwordRequired and cancelled fill problem_ too, but report none.
    return code_ == Code::failed ? std::optional(problem_) : std::nullopt;
}

}  // namespace corvale
