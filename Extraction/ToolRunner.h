#pragma once

#include "ArchiveCore/CancellationFlag.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corvale {

// The most of a tool's standard error that is kept: its start and its end.
inline constexpr std::size_t toolMessageLimit = 4096;

// How long a tool may go without reading or writing a single byte before it counts as
// stuck. Decoding never pauses that long; a reader spinning on damaged data does for ever.
inline constexpr std::chrono::milliseconds toolStallLimit{60000};

struct ToolResult {
    // The exit status, or the signal number when a signal ended the tool.
    std::int32_t status = 0;
    // What the tool wrote to standard error, as UTF-8 (invalid bytes replaced); beyond
    // toolMessageLimit bytes its start and its end, with "…" between them.
    std::string standardError;
    // The tool stopped making progress and was ended (status is then SIGKILL).
    bool stalled = false;
    // The run was cancelled and the tool ended (status is then SIGKILL).
    bool cancelled = false;
    // What it wrote to standard output, whole, when ToolInput asked for it.
    std::string standardOutput;
};

// What a tool gets beyond its arguments.
struct ToolInput {
    // Written to the tool's standard input, which then ends; /dev/null when absent. This is how
    // a secret reaches a tool: a command line is readable by every user of the machine.
    std::optional<std::string> standardInput;
    // NAME=VALUE settings added to the tool's environment.
    std::vector<std::string> environment;
    // Keep standard output instead of sending it to /dev/null.
    bool keepStandardOutput = false;
    // Once set, the tool is ended, with everything in its session.
    const CancellationFlag* cancellation = nullptr;
};

// Starts the executable with these arguments, passed as they are (no shell), and waits for
// it to end, in a session of its own without a controlling terminal. It dies with the thread
// that started it (a parent-death signal), so that nothing of ours outlives a killed run. Standard input and
// output are /dev/null; standard error is read while the tool runs, so that a chatty tool
// never blocks on a full pipe. The tool gets our environment with LC_ALL=C.UTF-8, whatever
// locale we run in. Blocks the calling thread. A tool that cannot be started throws
// std::system_error. A tool that reads and writes nothing for stallLimit is ended, with its
// whole session, and the result says it stalled.
ToolResult runTool(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                   std::chrono::milliseconds stallLimit = toolStallLimit);
ToolResult runTool(const std::filesystem::path& executable, const std::vector<std::string>& arguments, const ToolInput& input,
                   std::chrono::milliseconds stallLimit = toolStallLimit);

}  // namespace corvale
