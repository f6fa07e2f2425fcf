#include "Extraction/ToolRunner.h"

#include "ArchiveCore/Utf8Repair.h"
#include "Extraction/TextCleanup.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

extern char** environ;

namespace corvale {

namespace {

// A descriptor closed on every way out.
class Descriptor {
public:
    explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
    ~Descriptor() { close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return descriptor_; }
    void close()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
        descriptor_ = -1;
    }

private:
    int descriptor_;
};

// posix_spawn's attribute and file-action objects, released on every way out.
class SpawnSetup {
public:
    SpawnSetup(int standardErrorWriter)
    {
        ::posix_spawn_file_actions_init(&actions_);
        ::posix_spawnattr_init(&attributes_);
        // No terminal input either: a tool that meets an encrypted member would otherwise ask
        // for its password behind our back and wait there.
        ::posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_adddup2(&actions_, standardErrorWriter, STDERR_FILENO);
        // The tool starts with the signal state of a fresh process, whatever ours is
        // (corvale-cli ignores SIGPIPE, for one).
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGTERM);
        ::posix_spawnattr_setsigmask(&attributes_, &none);
        ::posix_spawnattr_setsigdefault(&attributes_, &defaults);
        // A session of its own has no controlling terminal, so a tool that wants a password
        // cannot open /dev/tty and ask for it where nobody looks: it fails at once instead.
        ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    }
    ~SpawnSetup()
    {
        ::posix_spawn_file_actions_destroy(&actions_);
        ::posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attributes() const { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

// Keeps the start and the end of what a tool writes, up to toolMessageLimit bytes: the
// cause usually comes first and the verdict last, and a tool that repeats itself must not
// fill a report or a log line with thousands of copies.
class MessageCollector {
public:
    void add(const char* bytes, std::size_t count)
    {
        const std::size_t toHead = std::min(count, headLimit - std::min(head_.size(), headLimit));
        head_.append(bytes, toHead);
        bytes += toHead;
        count -= toHead;
        if (count == 0)
            return;
        tail_.append(bytes, count);
        if (tail_.size() > 2 * tailLimit) {
            tail_.erase(0, tail_.size() - tailLimit);
            tailCut_ = true;
        }
    }

    std::string text() const
    {
        if (!tailCut_ && head_.size() + tail_.size() <= toolMessageLimit)
            return head_ + tail_;
        return cutAtCharacter(head_) + "\n\u2026\n" + fromCharacter(tail_.substr(tail_.size() - tailLimit));
    }

private:
    static constexpr std::size_t headLimit = toolMessageLimit / 2;
    static constexpr std::size_t tailLimit = toolMessageLimit / 2;

    static bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
    // Cuts fall between characters, never inside one.
    static std::string cutAtCharacter(std::string text)
    {
        std::size_t end = text.size();
        while (end > 0 && isContinuation(text[end - 1]))
            --end;
        if (end > 0 && static_cast<unsigned char>(text[end - 1]) >= 0xC0)
            --end;
        text.resize(end);
        return text;
    }
    static std::string fromCharacter(std::string text)
    {
        std::size_t start = 0;
        while (start < text.size() && isContinuation(text[start]))
            ++start;
        return text.substr(start);
    }

    std::string head_;
    std::string tail_;
    bool tailCut_ = false;
};

// The bytes the tool has read and written so far, through any call (from /proc): a tool
// that works moves at least one of them. Nullopt when the figures cannot be read.
std::optional<std::uint64_t> bytesMoved(pid_t child)
{
    std::ifstream io("/proc/" + std::to_string(child) + "/io");
    std::uint64_t moved = 0;
    bool found = false;
    for (std::string key; io >> key;) {
        std::uint64_t value = 0;
        if (!(io >> value))
            break;
        if (key == "rchar:" || key == "wchar:") {
            moved += value;
            found = true;
        }
    }
    if (!found)
        return std::nullopt;
    return moved;
}

// Reads standard error until the tool ends. A tool that neither reads nor writes a byte for
// stallLimit is caught in a loop of its own (libarchive's readers can spin on damaged
// data without ever failing) and is ended, with everything in its session.
std::string readUntilEnd(int descriptor, pid_t child, std::chrono::milliseconds stallLimit, bool& stalled)
{
    using Clock = std::chrono::steady_clock;
    MessageCollector message;
    char buffer[65536];
    std::optional<std::uint64_t> lastMoved = bytesMoved(child);
    Clock::time_point lastProgress = Clock::now();
    for (;;) {
        pollfd waiting{descriptor, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, 250);
        if (ready > 0) {
            const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
            if (count > 0)
                message.add(buffer, static_cast<std::size_t>(count));
            else if (count == 0 || errno != EINTR)
                return message.text();
            continue;
        }
        if (ready < 0 && errno != EINTR)
            return message.text();
        if (stalled)
            continue;
        const std::optional<std::uint64_t> moved = bytesMoved(child);
        if (!moved || moved != lastMoved) {
            lastMoved = moved;
            lastProgress = Clock::now();
        } else if (Clock::now() - lastProgress >= stallLimit) {
            stalled = true;
            ::kill(-child, SIGKILL);
        }
    }
}

std::int32_t waitForExit(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return WTERMSIG(status);
    return -1;
}

// Our environment with a UTF-8 locale. Names are UTF-8 everywhere in this program, and in the
// POSIX locale, which a minimal system, a container or a cron job has, bsdtar refuses every
// non-ASCII name ("Pathname cannot be converted ... to current locale").
std::vector<std::string> toolEnvironment()
{
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        if (std::string_view(*variable).substr(0, 7) != "LC_ALL=")
            variables.emplace_back(*variable);
    }
    variables.emplace_back("LC_ALL=C.UTF-8");
    return variables;
}

}  // namespace

ToolResult runTool(const std::filesystem::path& executable, const std::vector<std::string>& arguments, std::chrono::milliseconds stallLimit)
{
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "Cannot start " + executable.string());
    Descriptor reader(pipeEnds[0]), writer(pipeEnds[1]);

    std::vector<char*> argv;
    std::string program = executable.string();
    argv.push_back(program.data());
    std::vector<std::string> copies(arguments);
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = toolEnvironment();
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    pid_t child = 0;
    {
        SpawnSetup setup(writer.get());
        if (const int error = ::posix_spawn(&child, program.c_str(), setup.actions(), setup.attributes(), argv.data(), envp.data()))
            throw std::system_error(error, std::generic_category(), "Cannot start " + program);
    }
    writer.close();  // the tool holds the only writer now, so end of file means it is done
    ToolResult result;
    result.standardError = repairedUtf8(readUntilEnd(reader.get(), child, stallLimit, result.stalled));
    result.status = waitForExit(child);
    return result;
}

}  // namespace corvale
