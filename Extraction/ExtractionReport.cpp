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

std::string withoutFinalPeriod(std::string text)
{
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

}  // namespace

std::optional<ArchiveProblem> problemForError(const std::exception_ptr& error)
{
    // The core's errors know their problem; the engine's errors have none.
    return describeFailure(error).problem;
}

std::string couldNotExtractLine(const std::filesystem::path& archive)
{
    return "Could not extract \u201C" + archive.filename().string() + "\u201D" + ".";
}

ExtractionReport extractionReport(const std::filesystem::path& archive, const std::exception_ptr& error)
{
    ExtractionReport report;
    const std::string line = couldNotExtractLine(archive);
    const FailureDescription failure = describeFailure(error);
    std::optional<ArchiveProblem> problem = failure.problem;
    // A tool speaks for the archive it could not read: its words name the problem.
    if (auto message = toolMessage(error)) {
        problem = classifyMessage(*message);
        report.logLine = "Corvale: extraction tool failed: " + *message;
    }
    if (problem) {
        report.messageText = problem->title();
        report.informativeText = problem->message() + "\n" + line;
    } else {
        report.messageText = withoutFinalPeriod(failure.title.empty() ? "An unknown error occurred." : failure.title);
        report.informativeText = line;
    }
    return report;
}

ExtractionReport noSuchItemReport(const std::filesystem::path& archive, const std::string& item)
{
    // The words corvale-cli has always said for the same request; the second line already
    // names the archive.
    return {"No such item in the archive", "Nothing in \u201C" + archive.filename().string() + "\u201D is named \u201C" + item + "\u201D.",
            std::nullopt};
}

}  // namespace corvale
