#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace corvale {

struct ToolResult {
    // The exit status, or the signal number when a signal ended the tool.
    std::int32_t status = 0;
    // Everything the tool wrote to standard error, as UTF-8 (invalid bytes replaced).
    std::string standardError;
};

// Starts the executable with these arguments, passed as they are (no shell), and waits for
// it to end. Standard output goes to /dev/null, standard input is inherited, standard error
// is read while the tool runs so that a chatty tool never blocks on a full pipe. Blocks the
// calling thread. A tool that cannot be started throws std::system_error.
ToolResult runTool(const std::filesystem::path& executable, const std::vector<std::string>& arguments);

}  // namespace corvale
