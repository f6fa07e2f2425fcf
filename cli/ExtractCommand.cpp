#include "cli/Commands.h"

#include "Extraction/ExtractionRun.h"
#include "cli/FailureReport.h"
#include "cli/TerminalInteraction.h"
#include "cli/Usage.h"

#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace corvale::cli {

namespace {

constexpr int exitPasswordNotGiven = 3;
constexpr int exitPartial = 4;

struct ExtractArguments {
    std::filesystem::path archive;
    std::vector<std::string> items;
    std::filesystem::path destination = ".";
    bool passwordFromStandardInput = false;
    bool help = false;  // --help given: nothing else counts
};

// The arguments, or the usage complaint.
std::optional<ExtractArguments> parse(const std::vector<std::string>& arguments, std::string& complaint)
{
    ExtractArguments parsed;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            operands.push_back(argument);
        } else if (isHelpOption(argument)) {
            parsed.help = true;
            return parsed;
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-C") {
            if (++i == arguments.size()) {
                complaint = "-C needs a folder";
                return std::nullopt;
            }
            parsed.destination = arguments[i];
        } else if (argument == "--password-stdin") {
            parsed.passwordFromStandardInput = true;
        } else {
            complaint = "unknown option ‘" + argument + "’";
            return std::nullopt;
        }
    }
    if (operands.empty()) {
        complaint = "extract needs an archive";
        return std::nullopt;
    }
    parsed.archive = operands.front();
    parsed.items.assign(operands.begin() + 1, operands.end());
    return parsed;
}

bool isFolder(const std::filesystem::path& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int exitStatusFor(RunOutcome outcome)
{
    switch (outcome) {
    case RunOutcome::completed: return exitSuccess;
    case RunOutcome::passwordNotGiven: return exitPasswordNotGiven;
    case RunOutcome::partial: return exitPartial;
    case RunOutcome::cancelled:
    case RunOutcome::failed: break;
    }
    return exitFailure;
}

}  // namespace

int runExtract(const std::vector<std::string>& arguments)
{
    std::string complaint;
    const std::optional<ExtractArguments> parsed = parse(arguments, complaint);
    if (!parsed)
        return usageError(complaint);
    if (parsed->help)
        return printHelp("extract");
    // The terminal's habit (tar -C): the folder must be there already.
    if (!isFolder(parsed->destination))
        return usageError("no folder at ‘" + parsed->destination.string() + "’");
    TerminalInteraction terminal(parsed->destination, parsed->passwordFromStandardInput ? TerminalInteraction::PasswordSource::standardInput
                                                                                        : TerminalInteraction::PasswordSource::terminal);
    return exitStatusFor(ExtractionRun(terminal).run(parsed->archive, parsed->items));
}

}  // namespace corvale::cli
