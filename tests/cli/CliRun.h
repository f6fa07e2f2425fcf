/*
 * Runs a command line through the shell, so callers must pass whatever isn't plain shell text
 * through `quoted` first.
 */
#pragma once

// Running corvale-cli from a test, both output streams captured.
#include "tests/support/ScratchFolder.h"

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace corvale::test {

struct CommandResult {
    // Stays -1 unless the process exited by itself, for example when a signal ended it.
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string quoted(const std::string& text)
{
    std::string result = "'";
    // A quote closes the string, adds an escaped quote and reopens it: `it's` becomes `'it'\''s'`.
    for (char c : text)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

// Runs a shell command line, capturing both output streams.
inline CommandResult capture(const std::string& commandLine, const ScratchFolder& scratch)
{
    const auto errPath = scratch / ".stderr";
    CommandResult run;
    // `popen` pipes standard output only, so errors go through a file, read once `pclose` has
    // waited for the command.
    std::FILE* pipe = ::popen((commandLine + " 2>" + quoted(errPath.string())).c_str(), "r");
    std::array<char, 65536> buffer;
    std::size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.out.append(buffer.data(), got);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = readFile(errPath);
    std::filesystem::remove(errPath);
    return run;
}

inline CommandResult cli(const std::string& arguments, const ScratchFolder& scratch)
{
    return capture(std::string(CORVALE_CLI) + " " + arguments, scratch);
}

}  // namespace corvale::test
