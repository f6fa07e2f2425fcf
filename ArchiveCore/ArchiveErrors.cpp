/*
 * Gives the three error types their user-facing text and, where one applies, an ArchiveProblem.
 * Each what() hands out a pointer that must outlive the call, so it returns a string literal or
 * text stored in the error.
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

// Must match the problem titles by hand: title() returns a temporary, whose characters could not
// be handed out here.
const char* ZipError::what() const noexcept
{
    switch (code_) {
    case Code::unreadable: return "Can\u2019t read the archive";
    case Code::notAZip: return "Invalid ZIP file";
    case Code::truncated: break;
    }
    return "Damaged archive";
}

const char* ZipEntryError::what() const noexcept
{
    switch (code_) {
    case Code::unsupported: return "This file uses an unsupported compression method or is password-protected.";
    case Code::damaged: return "Damaged archive";
    case Code::tooLarge: break;
    }
    return "Too large to preview";
}

std::optional<std::string> LibArchiveError::errorDescription() const
{
    switch (code_) {
    case Code::failed: return problem_.title();
    case Code::passwordRequired: return std::string("Password-protected archive");
    case Code::cancelled: break;
    }
    return std::nullopt;
}

// The constructor fills description_ from errorDescription(), which reads code_ and problem_, so
// description_ has to stay declared after both.
const char* LibArchiveError::what() const noexcept { return description_.c_str(); }

std::optional<ArchiveProblem> LibArchiveError::archiveProblem() const
{
    return code_ == Code::failed ? std::optional(problem_) : std::nullopt;
}

}  // namespace corvale
