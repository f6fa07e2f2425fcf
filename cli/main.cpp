/*
 * Starts the command-line program: it sets up the process, answers the help and version options
 * itself, and otherwise hands the remaining arguments to the command named first, whose result
 * becomes the exit status.
 */
#include "ArchiveCore/ParallelWork.h"
#include "cli/Commands.h"
#include "cli/FailureReport.h"
#include "cli/Usage.h"

#include <csignal>
#include <cstring>
#include <map>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // A closed pipe (corvale-cli cat … | head) should end the write with an error, not the
    // process with a signal.
    std::signal(SIGPIPE, SIG_IGN);
    corvale::growHeapsInLargeSteps();
    using Command = int (*)(const std::vector<std::string>&);
    const std::map<std::string, Command> commands{
        {"list", corvale::cli::runList},
        {"tree", corvale::cli::runTree},
        {"cat", corvale::cli::runCat},
        {"extract", corvale::cli::runExtract},
    };
    // Has to come before the checks below, which read argv[1] as a string.
    if (argc < 2)
        return corvale::cli::usageError("no command given");
    if (corvale::cli::isHelpOption(argv[1]))
        return corvale::cli::printHelp();
    if (std::strcmp(argv[1], "--version") == 0)
        return corvale::cli::printVersion();
    const auto command = commands.find(argv[1]);
    if (command == commands.end())
        return corvale::cli::usageError(std::string("unknown command ‘") + argv[1] + "’");
    // The program and command names are dropped: for "list a.zip" the command receives just
    // "a.zip". With nothing after the name, both ends of the range meet and the list is empty.
    return command->second(std::vector<std::string>(argv + 2, argv + argc));
}
