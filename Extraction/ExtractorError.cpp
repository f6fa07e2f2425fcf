/*
 * Builds an extraction error's wording from its code and the text or count that goes with it.
 */
#include "Extraction/ExtractorError.h"

#include "ArchiveCore/ArchiveProblem.h"

namespace corvale {

// Members are initialised in declaration order, so description_ must be declared after the three
// members that description() reads.
ExtractorError::ExtractorError(Code code, std::string text, std::int64_t skipped)
    : code_(code), text_(std::move(text)), skipped_(skipped), description_(description())
{
}

std::string ExtractorError::description() const
{
    switch (code_) {
    case Code::missingArchive: return "The archive no longer exists at " + text_ + ".";
    case Code::toolFailed:
        if (text_.empty())
            return "The archive could not be extracted (it may be damaged or password-protected).";
        return classifyMessage(text_).title();
    // Leaves the switch for the count below, where 1 gets the singular wording.
    case Code::partial: break;
    }
    if (skipped_ == 1)
        return "1 file was not extracted: it is password-protected or uses an unsupported compression method.";
    return std::to_string(skipped_) + " files were not extracted: they are password-protected or use an unsupported compression method.";
}

}  // namespace corvale
