#pragma once

#include <string>
#include <string_view>

namespace corvale::cli {

// The synopsis lines, "usage: corvale-cli list …" onwards.
std::string usageSynopsis();

// The whole help: for one command when `command` names one, for every command otherwise;
// each ends with the exit statuses, which scripts depend on.
std::string helpText(std::string_view command = {});

// Prints helpText(command) to standard output; returns the success exit status.
int printHelp(std::string_view command = {});

// Prints "corvale-cli 1.0.0" to standard output; returns the success exit status.
int printVersion();

bool isHelpOption(std::string_view argument);

}  // namespace corvale::cli
