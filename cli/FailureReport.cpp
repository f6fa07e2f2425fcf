#include "cli/FailureReport.h"

#include "ArchiveCore/ArchiveProblem.h"
#include "cli/Commands.h"
#include "cli/Usage.h"

#include <iostream>

namespace corvale::cli {

int reportFailure(const std::exception_ptr& error)
{
    const FailureDescription failure = describeFailure(error);
    if (failure.problem)
        std::cerr << failure.title << '\n' << failure.message << '\n';
    else
        std::cerr << (failure.title.empty() ? "Unknown error" : failure.title) << '\n';
    return exitFailure;
}

int usageError(const std::string& text)
{
    std::cerr << "corvale-cli: " << text << "\n" << usageSynopsis() << "Run \u201Ccorvale-cli --help\u201D for the options and the exit statuses.\n";
    return exitUsage;
}

}  // namespace corvale::cli
