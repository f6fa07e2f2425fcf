#pragma once

#include <string>
#include <vector>

namespace corvale::cli {

// Exit statuses shared by every command.
inline constexpr int exitSuccess = 0;
inline constexpr int exitFailure = 1;
inline constexpr int exitUsage = 2;
inline constexpr int exitPasswordNotGiven = 3;

// Each command takes the arguments after its own name.
int runList(const std::vector<std::string>& arguments);
int runTree(const std::vector<std::string>& arguments);
int runCat(const std::vector<std::string>& arguments);
int runExtract(const std::vector<std::string>& arguments);

}  // namespace corvale::cli
