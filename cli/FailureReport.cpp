/*
 * Prints failures to standard error and returns the matching exit status, so a command can report
 * and return in one statement. quotedName prepares names for such messages.
 */
#include "cli/FailureReport.h"

#include "ArchiveCore/FailureDescription.h"
#include "ArchiveCore/VisibleText.h"
#include "cli/Commands.h"
#include "cli/Usage.h"

#include <iostream>

namespace corvale::cli {

int reportFailure(const std::exception_ptr& error)
{
    const FailureDescription failure = describeFailure(error);
    // Without a problem one line is printed instead of two, and an empty title is replaced so that
    // the line is not blank.
    if (failure.problem)
        return reportFailure(failure.title, failure.message);
    std::cerr << (failure.title.empty() ? "Unknown error" : failure.title) << '\n';
    return exitFailure;
}

int reportFailure(std::string_view title, std::string_view message)
{
    std::cerr << title << '\n' << message << '\n';
    return exitFailure;
}

std::string quotedName(std::string_view name)
{
    std::string text = "\u201C";
    appendVisibleText(text, name);
    return text + "\u201D";
}

int usageError(const std::string& text)
{
    std::cerr << "corvale-cli: " << text << "\n" << usageSynopsis() << "Run \u201Ccorvale-cli --help\u201D for the options and the exit statuses.\n";
    return exitUsage;
}

}  // namespace corvale::cli
