#include "Extraction/ExtractionReport.h"

#include "Extraction/ExtractorError.h"

namespace corvale {

namespace {

std::string descriptionOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "An unknown error occurred.";
}

// The tool's message, when the error is a tool failure that said something.
std::optional<std::string> toolMessage(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ExtractorError& e) {
        if (e.code() == ExtractorError::Code::toolFailed && !e.text().empty())
            return e.text();
    } catch (...) {
    }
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
    // The core already maps its own errors (libarchive failures to their problem, ZIP
    // directory errors to theirs) and nothing else; the engine's errors have no problem.
    return problemOf(error);
}

std::string couldNotExtractLine(const std::filesystem::path& archive)
{
    return "Could not extract \u201C" + archive.filename().string() + "\u201D" + ".";
}

ExtractionReport extractionReport(const std::filesystem::path& archive, const std::exception_ptr& error)
{
    ExtractionReport report;
    const std::string line = couldNotExtractLine(archive);
    std::optional<ArchiveProblem> problem = problemForError(error);
    if (auto message = toolMessage(error)) {
        problem = classifyMessage(*message);
        report.logLine = "Corvale: extraction tool failed: " + *message;
    }
    if (problem) {
        report.messageText = problem->title();
        report.informativeText = problem->message() + "\n" + line;
    } else {
        report.messageText = withoutFinalPeriod(descriptionOf(error));
        report.informativeText = line;
    }
    return report;
}

}  // namespace corvale
