#include "CorvalePreview/ErrorDisplay.h"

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
    switch (problem->kind()) {
    case ArchiveProblem::Kind::damaged: return QStringLiteral("damaged");
    case ArchiveProblem::Kind::unrecognized: return QStringLiteral("unsupported");
    case ArchiveProblem::Kind::invalidZip: return QStringLiteral("invalidzip");
    case ArchiveProblem::Kind::encrypted: return QStringLiteral("encrypted");
    case ArchiveProblem::Kind::unreadable: break;
    }
    return QStringLiteral("unreadable");
}

QString ErrorDisplay::describe(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& known) {
        return translated(known.what());
    } catch (...) {
    }
    return QCoreApplication::translate("PreviewViewController", "The archive could not be read.");
}

ErrorDisplay ErrorDisplay::forError(const std::exception_ptr& error)
{
    const std::optional<ArchiveProblem> problem = problemOf(error);
    ErrorDisplay display;
    if (problem) {
        display.title = translated(problem->title());
        display.message = translated(problem->message());
    } else {
        display.title = describe(error);
    }
    display.iconName = iconNameFor(problem);
    if (display.title.endsWith(u'.'))
        display.title.chop(1);
    return display;
}

}  // namespace corvale
