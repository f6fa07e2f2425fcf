/*
 * Builds the command line's help and usage texts from one table and prints them. The synopsis list
 * and the general help walk that table in order, while the help for one command picks the row
 * whose name matches. Printing goes through a single function that turns a failed write into a
 * failing exit status, so a caller can return its result directly from main.
 */
#include "cli/Usage.h"

#include "cli/Commands.h"

#include <array>
#include <cstdio>

namespace corvale::cli {

namespace {

struct CommandHelp {
    std::string_view name;
    std::string_view synopsis;
    std::string_view description;
};

// The order here is the order in both the synopsis list and the general help. The descriptions
// carry their own indentation and line ends, because they are appended as they stand.
constexpr std::array commandHelp{
    CommandHelp{"list", "list [--json] [--password-stdin] ARCHIVE",
                "  list      One line a member: flags (d folder, l link, e encrypted), size, compressed size,\n"
                "            date (UTC) and path; --json gives an array of members.\n"
                "              --password-stdin  a 7z archive whose listing is encrypted is listed with the\n"
                "                                password on one line of standard input (needs 7zz)\n"},
    CommandHelp{"tree", "tree [--json] ARCHIVE",
                "  tree      The folder tree, sorted by name, with sizes and a summary line; --json gives the\n"
                "            tree of nodes, files with their size and date.\n"},
    CommandHelp{"cat", "cat ARCHIVE ITEM", "  cat       Writes the file ITEM of the archive to standard output.\n"},
    CommandHelp{"extract", "extract ARCHIVE [ITEM...] [-C DIR] [--password-stdin]",
                "  extract   Without items, the whole archive into a new folder named after it; with items,\n"
                "            each one under its own name. Names already taken get a number, nothing is\n"
                "            overwritten. Standard error says where it went, and names the items that\n"
                "            name nothing in the archive: those are passed over, and when no item names\n"
                "            anything, nothing is written and the status is 1.\n"
                "              -C DIR            extract into DIR, which must exist (default: the current folder)\n"
                "              --password-stdin  read the password from one line of standard input instead of\n"
                "                                asking at the terminal\n"},
};

// Kept apart from the table because it closes the help for one command as well as the general
// help.
constexpr std::string_view exitStatuses =
    "Exit status:\n"
    "  0  success\n"
    "  1  failure, said on standard error (no such item, a damaged archive, a full disk, …)\n"
    "  2  wrong usage\n"
    "  3  password not given: the archive needs one and none was entered\n"
    "  4  partial: the extraction finished, but some entries were not extracted\n";

// A write that fails (a full disk, a closed pipe) fails the command, as for listings.
int printToStandardOutput(const std::string& text)
{
    // A short count is remembered instead of returned at once, so that the flush below still runs.
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    // Output is buffered, so a full disk may show up only when the buffer is flushed; success
    // needs both the complete write and a clean flush.
    return std::fflush(stdout) == 0 && written ? exitSuccess : exitFailure;
}

}  // namespace

std::string usageSynopsis()
{
    std::string text;
    // Empty text marks the first row, which gets "usage: "; later rows get seven spaces, the same
    // width, so the program names line up.
    for (const CommandHelp& help : commandHelp)
        text.append(text.empty() ? "usage: corvale-cli " : "       corvale-cli ").append(help.synopsis).append("\n");
    return text + "       corvale-cli --help | --version\n";
}

std::string helpText(std::string_view command)
{
    std::string text;
    for (const CommandHelp& help : commandHelp) {
        if (help.name == command)
            text.append("usage: corvale-cli ").append(help.synopsis).append("\n\n").append(help.description);
    }
    // Nothing was appended, so the name was empty or matches no row. An unknown name therefore
    // gets the general help and not an error.
    if (text.empty()) {
        text = usageSynopsis() + "\nLook inside an archive, or unpack all or part of it.\n\n";
        for (const CommandHelp& help : commandHelp)
            text.append(help.description);
        text.append("  -h, --help   this help; COMMAND --help shows one command's\n  --version    the version\n");
    }
    return text.append("\n").append(exitStatuses);
}

int printHelp(std::string_view command) { return printToStandardOutput(helpText(command)); }

// Joining starts from a std::string because two string literals cannot be added with +.
int printVersion() { return printToStandardOutput(std::string("corvale-cli ") + CORVALE_VERSION + "\n"); }

bool isHelpOption(std::string_view argument) { return argument == "--help" || argument == "-h"; }

}  // namespace corvale::cli
