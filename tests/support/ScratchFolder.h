#pragma once

#include <filesystem>
#include <string>

namespace corvale::test {

// A fresh folder under the system's temporary folder, removed with everything in it when the
// fixture goes away.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Writes bytes to a file, replacing it.
void writeFile(const std::filesystem::path& path, const std::string& bytes);
std::string readFile(const std::filesystem::path& path);

// Runs a command line through the shell (tests only: fixtures made with zip, 7zz, bsdtar);
// returns its exit status. The tools get a UTF-8 locale: a minimal system, a container or a
// cron job has none, and in the POSIX locale they escape non-ASCII names or refuse them.
int runCommand(const std::string& commandLine);
// The same command line for callers that start the shell themselves.
std::string inToolLocale(const std::string& commandLine);
// Runs one of our own programs through the shell in the locale the tests were started in,
// which may be none: they must work without one.
int runProgram(const std::string& commandLine);
bool toolAvailable(const std::string& name);

}  // namespace corvale::test
