/*
 * Gives tests a temporary folder tied to an object's lifetime, and helpers for whole files and
 * shell commands. The destructor removes the tree, then reports a test failure if the folder is
 * still there. runCommand sets a UTF-8 locale and passes the line to runProgram, which by itself
 * keeps the caller's locale.
 */
#include "tests/support/ScratchFolder.h"

#include "Extraction/FileSystemOps.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <sys/wait.h>
#include <unistd.h>

namespace corvale::test {

ScratchFolder::ScratchFolder()
{
    // mkdtemp fills in the X's in place, so it needs a writable string, which holds the real name
    // only afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "corvale-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "cannot make a scratch folder " + pattern);
    path_ = pattern;
}

ScratchFolder::~ScratchFolder()
{
    // Read-only folders and trees deeper than the open-file limit go too.
    removeTree(path_);
    // With an error_code a failed check cannot throw out of the destructor.
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(path_, error)))
        ADD_FAILURE() << "scratch folder left behind: " << path_.string();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string readFile(const std::filesystem::path& path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string inToolLocale(const std::string& commandLine)
{
    // C.UTF-8 is always there on Debian; LC_ALL also outranks a LC_CTYPE of another charset.
    return "export LC_ALL=C.UTF-8; " + commandLine;
}

int runCommand(const std::string& commandLine)
{
    return runProgram(inToolLocale(commandLine));
}

int runProgram(const std::string& commandLine)
{
    const int status = std::system(commandLine.c_str());
    // system() returns a wait status: a shell that exits with 3 gives 3 here, one ended by a
    // signal -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool toolAvailable(const std::string& name)
{
    return runCommand("command -v " + name + " >/dev/null 2>&1") == 0;
}

}  // namespace corvale::test
