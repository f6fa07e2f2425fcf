/*
 * Parses in one pass from left to right: options set flags, the first other argument becomes the
 * archive, and the first misfit ends the parse with its problem text.
 */
#include "cli/ListingArguments.h"

#include "cli/Usage.h"

namespace corvale::cli {

std::optional<ListingArguments> parseListingArguments(const std::vector<std::string>& arguments, std::string& problem, bool takesPassword)
{
    ListingArguments parsed;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        // Returning here skips the check for a missing archive, but a misfit further left has
        // already been reported.
        if (!optionsEnded && isHelpOption(argument)) {
            parsed.help = true;
            return parsed;
        } else if (!optionsEnded && argument == "--json") {
            parsed.json = true;
        } else if (!optionsEnded && takesPassword && argument == "--password-stdin") {
            parsed.passwordFromStandardInput = true;
        } else if (!optionsEnded && argument == "--") {
            // From here on the option branches are skipped, so "-- --json" names an archive called
            // --json.
            optionsEnded = true;
        } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
            problem = "unknown option ‘" + argument + "’";
            return std::nullopt;
        } else if (parsed.archive.empty()) {
            parsed.archive = argument;
        } else {
            problem = "only one archive can be listed";
            return std::nullopt;
        }
    }
    if (parsed.archive.empty()) {
        problem = "no archive given";
        return std::nullopt;
    }
    return parsed;
}

}  // namespace corvale::cli
