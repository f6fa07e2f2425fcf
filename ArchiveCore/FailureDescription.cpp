/*
 * Turns a thrown error into the problem, texts and cancellation flag of a failure, where a cast to
 * CorvaleError decides whether there is more to tell than the text of what().
 */
#include "ArchiveCore/FailureDescription.h"

#include "ArchiveCore/CorvaleError.h"

namespace corvale {

std::optional<ArchiveProblem> problemOf(const std::exception& error)
{
    const auto* own = dynamic_cast<const CorvaleError*>(&error);
    return own ? own->archiveProblem() : std::nullopt;
}

std::optional<ArchiveProblem> problemOf(const std::exception_ptr& error)
{
    return describeFailure(error).problem;
}

FailureDescription describeFailure(const std::exception_ptr& failure)
{
    FailureDescription description;
    const std::exception* error = errorOf<std::exception>(failure);
    // With no std::exception found, the caller gets the default description: no problem, empty
    // texts, not cancelled.
    if (!error)
        return description;
    const auto* own = dynamic_cast<const CorvaleError*>(error);
    if (own) {
        description.problem = own->archiveProblem();
        description.cancelled = own->isCancellation();
    }
    if (description.problem) {
        description.localizableTitle = description.problem->titleText();
        description.localizableMessage = description.problem->messageText();
    } else if (own) {
        description.localizableTitle = own->localizableDescription();
    } else {
        // The file layer's errors say what they are in their own words.
        description.localizableTitle = LocalizableText::verbatim(error->what());
    }
    // Filled last, from whichever localizable texts were chosen above, so the two pairs agree and
    // comparing title and message is enough.
    description.title = description.localizableTitle.english();
    description.message = description.localizableMessage.english();
    return description;
}

}  // namespace corvale
