/*
 * Turns a caught exception into the title, message and icon name that an error view shows. The
 * core describes the failure first, the description is then reworded where the application can do
 * more than the reader, and the result is translated and matched to an icon. An error from an
 * archive inside another one takes the same path with the inner name put before the message,
 * unless the nesting itself was refused, which has wordings of its own.
 */
#include "CorvalePreview/ErrorDisplay.h"

#include "ArchiveCore/ArchiveFormat.h"
#include "ArchiveCore/FailureDescription.h"
#include "ArchiveCore/NestedArchive.h"
#include "CorvalePreview/PreviewText.h"
#include "Platform/Core/Localized.h"

namespace corvale {

namespace {

// libarchive cannot decrypt 7z at all, not even a listing that 7zz encrypted (-mhe=on); the
// application extracts such an archive through 7zz once it has the password, which
// "Decompress To…" asks for. To the user it is a password-protected archive, not a dead end.
FailureDescription asSeenByTheUser(FailureDescription failure, const std::filesystem::path& archive)
{
    // The optional is tested first because the kind is read through it.
    if (!failure.problem || failure.problem->kind() != ArchiveProblem::Kind::unsupportedEncryption)
        return failure;
    if (ArchiveFormat::of(archive).suffix != ".7z")
        return failure;
    const ArchiveProblem encrypted = ArchiveProblem::encrypted();
    return {encrypted, encrypted.title(), encrypted.message(), false, encrypted.titleText(), encrypted.messageText()};
}

}  // namespace

namespace {

// The titles are the preview's; the messages, which name the member, the core's.
ErrorDisplay refusalOf(const NestedArchiveError& error)
{
    const QString message = localized(error.localizableDescription());
    switch (error.code()) {
    case NestedArchiveError::Code::tooDeep:
        return {PreviewText::tr("Too many archives inside one another"), message, QStringLiteral("unsupported")};
    case NestedArchiveError::Code::containsItself:
        return {PreviewText::tr("The archive contains itself"), message, QStringLiteral("unsupported")};
    // Leaving the switch here, with no default label, keeps a return at the end for every value
    // and lets the compiler warn when a new code is not handled.
    case NestedArchiveError::Code::noSpace: break;
    }
    return {PreviewText::tr("Not enough space"), message, QStringLiteral("unreadable")};
}

}  // namespace

ErrorDisplay ErrorDisplay::forInnerArchive(const std::exception_ptr& error, const QString& innerName)
{
    if (const auto* refused = errorOf<NestedArchiveError>(error))
        return refusalOf(*refused);
    // The inner name stands in for the path so that the 7z rule looks at the right suffix: an
    // encrypted “b.7z” inside “a.zip” is judged as 7z.
    ErrorDisplay display = forError(error, std::filesystem::path(innerName.toStdString()));
    // Both values go into one arg call, which fills the places in a single pass, so a “%2” within
    // the inner name is not taken for a place to fill.
    display.message = display.message.isEmpty() ? PreviewText::tr("In “%1”.").arg(innerName)
                                                : PreviewText::tr("In “%1”: %2").arg(innerName, display.message);
    return display;
}

QString ErrorDisplay::iconNameFor(const std::optional<ArchiveProblem>& problem)
{
    if (!problem)
        return QStringLiteral("unreadable");
    switch (problem->kind()) {
    case ArchiveProblem::Kind::damaged: return QStringLiteral("damaged");
    case ArchiveProblem::Kind::unrecognized: return QStringLiteral("unsupported");
    case ArchiveProblem::Kind::invalidZip: return QStringLiteral("invalidzip");
    case ArchiveProblem::Kind::encrypted:
    case ArchiveProblem::Kind::unsupportedEncryption: return QStringLiteral("encrypted");
    case ArchiveProblem::Kind::unreadable: break;
    }
    return QStringLiteral("unreadable");
}

ErrorDisplay ErrorDisplay::forError(const std::exception_ptr& error, const std::filesystem::path& archive)
{
    const FailureDescription failure = asSeenByTheUser(describeFailure(error), archive);
    ErrorDisplay display;
    display.title = failure.title.empty() ? PreviewText::tr("The archive could not be read.") : localized(failure.localizableTitle);
    if (!failure.message.empty())
        display.message = localized(failure.localizableMessage);
    display.iconName = iconNameFor(failure.problem);
    // Cuts one full stop, including that of the fallback title above: “The archive could not be
    // read.” loses its last character.
    if (display.title.endsWith(u'.'))
        display.title.chop(1);
    return display;
}

}  // namespace corvale
