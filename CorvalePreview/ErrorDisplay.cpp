/*
 * Turns an exception into the title, message and icon name of the error view. forError gets the
 * wording and the underlying problem from describeFailure, looks each text up in the translations,
 * and leaves the choice of icon to iconNameFor. An empty title is replaced by a general sentence,
 * while an empty message stays empty.
 */
#include "CorvalePreview/ErrorDisplay.h"

#include "ArchiveCore/FailureDescription.h"

#include <QCoreApplication>

namespace corvale {

namespace {

QString translated(const std::string& text)
{
    // The core speaks English; its texts are the keys of our string table.
    return QCoreApplication::translate("ArchiveProblem", text.c_str());
}

}  // namespace

QString ErrorDisplay::iconNameFor(const std::optional<ArchiveProblem>& problem)
{
    if (!problem)
        return QStringLiteral("unreadable");
    // There is no default label, so a compiler can warn about a kind added later.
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

ErrorDisplay ErrorDisplay::forError(const std::exception_ptr& error)
{
    const FailureDescription failure = describeFailure(error);
    ErrorDisplay display;
    display.title = failure.title.empty() ? QCoreApplication::translate("PreviewViewController", "The archive could not be read.")
                                          : translated(failure.title);
    if (!failure.message.empty())
        display.message = translated(failure.message);
    display.iconName = iconNameFor(failure.problem);
    // Done after translation, so it covers both sources of the title.
    if (display.title.endsWith(u'.'))
        display.title.chop(1);
    return display;
}

}  // namespace corvale
