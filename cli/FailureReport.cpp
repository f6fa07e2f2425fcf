#include "cli/FailureReport.h"

#include "ArchiveCore/ArchiveProblem.h"
#include "cli/Commands.h"
#include "cli/Usage.h"

#include <iostream>

namespace corvale::cli {

int reportFailure(const std::exception_ptr& error)
{
    if (auto problem = problemOf(error)) {
        std::cerr << problem->title() << '\n' << problem->message() << '\n';
        return exitFailure;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
    } catch (...) {
        std::cerr << "Unknown error\n";
    }
    return exitFailure;
}

int usageError(const std::string& text)
{
    std::cerr << "corvale-cli: " << text << "\n" << usageSynopsis() << "Run \u201Ccorvale-cli --help\u201D for the options and the exit statuses.\n";
    return exitUsage;
}

}  // namespace corvale::cli
