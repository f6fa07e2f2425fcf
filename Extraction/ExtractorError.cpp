/*
 * Builds the user's message from a failure code and its path, tool output or skipped count; the
 * constructor caches the English form for what().
 */
#include "Extraction/ExtractorError.h"

#include "ArchiveCore/ArchiveProblem.h"

namespace corvale {

// description() reads the other three fields, so description_ must stay declared last in the
// class.
ExtractorError::ExtractorError(Code code, std::string text, std::int64_t skipped)
    : code_(code), text_(std::move(text)), skipped_(skipped), description_(description())
{
}

LocalizableText ExtractorError::localizableDescription() const
{
    switch (code_) {
    case Code::missingArchive:
        return {"Extraction", QT_TRANSLATE_NOOP("Extraction", "The archive no longer exists at %1."), {TextArgument::of(text_)}};
    case Code::toolFailed:
        // Empty tool output leaves nothing to classify.
        if (text_.empty())
            return {"Extraction", QT_TRANSLATE_NOOP("Extraction", "The archive could not be extracted (it may be damaged or password-protected).")};
        return classifyMessage(text_).titleText();
    case Code::partial: break;
    }
    // Only partial gets here: 1 takes the singular sentence, 3 gives "3 files".
    if (skipped_ == 1)
        return {"Extraction", QT_TRANSLATE_NOOP("Extraction", "1 file was not extracted: it is password-protected or uses an unsupported compression method.")};
    return {"Extraction", QT_TRANSLATE_NOOP("Extraction", "%1 files were not extracted: they are password-protected or use an unsupported compression method."),
            {TextArgument::count(skipped_)}};
}

}  // namespace corvale
