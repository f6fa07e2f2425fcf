#include "cli/Commands.h"

#include "ArchiveCore/ArchiveFormat.h"
#include "Extraction/ExtractionRun.h"
#include "cli/FailureReport.h"
#include "cli/ItemMatch.h"
#include "cli/StopSignals.h"
#include "cli/TerminalInteraction.h"
#include "cli/Usage.h"

#include <csignal>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace corvale::cli {

namespace {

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

// The names at the top of a folder; what a run adds to them is where it went.
std::set<std::string> topLevelNames(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.insert(it->path().filename().string());
    return names;
}

std::vector<std::string> namesAdded(const std::filesystem::path& folder, const std::set<std::string>& before)
{
    std::vector<std::string> added;
    for (const std::string& name : topLevelNames(folder)) {
        if (!before.count(name))
            added.push_back(name);
    }
    return added;
}

// "Extracted to “out/basic 2”", or, for several new names, "Extracted to “out”: “a.txt”, “docs 2”".
void sayWhereItWent(const std::filesystem::path& folder, const std::vector<std::string>& added)
{
    if (added.size() == 1) {
        std::cerr << "Extracted to " << quotedName((folder == "." ? std::filesystem::path(added.front()) : folder / added.front()).string()) << '\n';
    } else if (!added.empty()) {
        std::cerr << "Extracted to " << quotedName(folder.string()) << ':';
        for (std::size_t i = 0; i < added.size(); ++i)
            std::cerr << (i == 0 ? " " : ", ") << quotedName(added[i]);
        std::cerr << '\n';
    }
}

// The items that name something, after saying which do not; none, after the error, when not
// one does. All of them when the archive cannot be listed: the run reports that failure.
std::optional<std::vector<std::string>> sortOutItems(const std::filesystem::path& archive, const std::vector<std::string>& items)
{
    const std::optional<ItemMatch> match = matchItems(archive, items);
    if (!match)
        return items;
    const std::string archiveName = quotedName(archive.filename().string());
    if (match->matched.empty()) {
        reportFailure("No such item in the archive", "Nothing in " + archiveName + " is named " + quotedName(match->unmatched.front()) + ".");
        return std::nullopt;
    }
    for (const std::string& item : match->unmatched)
        std::cerr << "Passed over " << quotedName(item) << ": no such item in " << archiveName << ".\n";
    return match->matched;
}

int extract(const ExtractArguments& arguments)
{
    std::vector<std::string> items = arguments.items;
    // Most archives list from their index in no time, so items are sorted out before anything
    // is asked or written. A compressed stream has no index: listing it first would
    // decompress it twice, so it is listed afterwards, and only when the run made fewer new
    // names than it was given items, which is when one of them may have named nothing. The
    // engines pass such items over and write nothing for them.
    const bool sortOutFirst = !items.empty() && !ArchiveFormat::of(arguments.archive).needsFullRead();
    if (sortOutFirst) {
        std::optional<std::vector<std::string>> found = sortOutItems(arguments.archive, items);
        if (!found)
            return exitFailure;
        items = std::move(*found);
    }
    TerminalInteraction terminal(arguments.destination, arguments.passwordFromStandardInput ? TerminalInteraction::PasswordSource::standardInput
                                                                                            : TerminalInteraction::PasswordSource::terminal);
    const std::set<std::string> before = topLevelNames(arguments.destination);
    RunOutcome outcome;
    {
        const StopSignals stop;
        ExtractorSettings settings;
        settings.cancellation = stop.flag();
        outcome = ExtractionRun(terminal, settings).run(arguments.archive, items);
    }
    // Stopped by a signal and cleaned up after: end as the signal would have ended us.
    if (const int signal = StopSignals::received()) {
        std::cerr << "Stopped: nothing of the unfinished extraction was kept.\n";
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
    if (outcome != RunOutcome::completed)
        return exitStatusFor(outcome);
    const std::vector<std::string> added = namesAdded(arguments.destination, before);
    if (!sortOutFirst && added.size() < items.size() && !sortOutItems(arguments.archive, items))
        return exitFailure;
    sayWhereItWent(arguments.destination, added);
    return exitSuccess;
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
    return extract(*parsed);
}

}  // namespace corvale::cli
