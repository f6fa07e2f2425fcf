#include "Extraction/ExtractionReport.h"

#include "ArchiveCore/FailureDescription.h"
#include "Extraction/ExtractorError.h"

namespace corvale {

namespace {

// The tool's message, when the error is a tool failure that said something.
std::optional<std::string> toolMessage(const std::exception_ptr& error)
{
    const ExtractorError* failure = errorOf<ExtractorError>(error);
    if (failure && failure->code() == ExtractorError::Code::toolFailed && !failure->text().empty())
        return failure->text();
    return std::nullopt;
}

// The English texts from the localizable ones, so that both say the same.
ExtractionReport withEnglish(ExtractionReport report)
{
    report.messageText = report.localizableMessage.english();
    for (const LocalizableText& line : report.localizableInformative)
        report.informativeText += (report.informativeText.empty() ? "" : "\n") + line.english();
    return report;
}

}  // namespace

std::optional<ArchiveProblem> problemForError(const std::exception_ptr& error)
{
    // The core's errors know their problem; the engine's errors have none.
    return describeFailure(error).problem;
}

LocalizableText couldNotExtractText(const std::filesystem::path& archive)
{
    return {"Extraction", QT_TRANSLATE_NOOP("Extraction", "Could not extract \u201C%1\u201D."), {TextArgument::of(archive.filename().string())}};
}

ExtractionReport extractionReport(const std::filesystem::path& archive, const std::exception_ptr& error)
{
    ExtractionReport report;
    const LocalizableText line = couldNotExtractText(archive);
    const FailureDescription failure = describeFailure(error);
    std::optional<ArchiveProblem> problem = failure.problem;
    // A tool speaks for the archive it could not read: its words name the problem.
    if (auto message = toolMessage(error)) {
        problem = classifyMessage(*message);
        report.logLine = "Corvale: extraction tool failed: " + *message;
    }
    if (problem) {
        report.localizableMessage = problem->titleText();
        report.localizableInformative = {problem->messageText(), line};
    } else {
        report.localizableMessage = failure.localizableTitle.empty()
                                        ? LocalizableText("Extraction", QT_TRANSLATE_NOOP("Extraction", "An unknown error occurred."))
                                        : failure.localizableTitle;
        report.localizableMessage = report.localizableMessage.withoutFinalPeriod();
        report.localizableInformative = {line};
    }
    return withEnglish(std::move(report));
}

ExtractionReport noSuchItemReport(const std::filesystem::path& archive, const std::string& item)
{
    // The words corvale-cli has always said for the same request; the second line already
    // names the archive.
    ExtractionReport report;
    report.localizableMessage = {"Extraction", QT_TRANSLATE_NOOP("Extraction", "No such item in the archive")};
    report.localizableInformative = {{"Extraction", QT_TRANSLATE_NOOP("Extraction", "Nothing in \u201C%1\u201D is named \u201C%2\u201D."),
                                      {TextArgument::of(archive.filename().string()), TextArgument::of(item)}}};
    return withEnglish(std::move(report));
}

}  // namespace corvale
