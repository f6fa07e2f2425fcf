#include "Extraction/ToolRunner.h"

#include "ArchiveCore/Utf8Repair.h"
#include "Extraction/TextCleanup.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <optional>
#include <poll.h>
#include <sys/prctl.h>
#include <string_view>
#include <sys/socket.h>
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
    void reset(int descriptor)
    {
        close();
        descriptor_ = descriptor;
    }
    void close()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
        descriptor_ = -1;
    }

private:
    int descriptor_;
};

// The tool's three standard descriptors: ours when given, /dev/null otherwise.
struct StandardDescriptors {
    int input = -1;
    int output = -1;
    int error = -1;
};

// Makes `from` the child's descriptor `to`, or /dev/null when there is none. Only calls that
// are safe between fork and exec.
bool installDescriptor(int from, int to, int nullFlags)
{
    if (from < 0) {
        const int null = ::open("/dev/null", nullFlags);
        if (null < 0)
            return false;
        from = null;
    }
    if (from == to)
        return ::fcntl(to, F_SETFD, 0) == 0;  // keep it across exec
    return ::dup2(from, to) == to;
}

// In the child, between fork and exec: only async-signal-safe calls. Never returns.
[[noreturn]] void becomeTool(const char* program, char* const* argv, char* const* envp, const StandardDescriptors& standard, pid_t parent,
                             int errorReport)
{
    // The tool dies with the thread that waits for it: a killed corvale-cli or application
    // must not leave it decrypting into a staging folder nobody will clean up. Had the parent
    // gone already, the signal would never come.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
        ::_exit(127);
    // A session of its own has no controlling terminal, so a tool that wants a password
    // cannot open /dev/tty and ask for it where nobody looks: it fails at once instead.
    ::setsid();
    // No terminal input either: a tool that meets an encrypted member would otherwise ask
    // for its password behind our back and wait there.
    if (!installDescriptor(standard.input, STDIN_FILENO, O_RDONLY) || !installDescriptor(standard.output, STDOUT_FILENO, O_WRONLY) ||
        !installDescriptor(standard.error, STDERR_FILENO, O_WRONLY)) {
        const int error = errno;
        (void)!::write(errorReport, &error, sizeof error);
        ::_exit(127);
    }
    // The tool starts with the signal state of a fresh process, whatever ours is
    // (corvale-cli ignores SIGPIPE, for one).
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        ::sigaction(signal, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(program, argv, envp);
    const int error = errno;
    (void)!::write(errorReport, &error, sizeof error);
    ::_exit(127);
}

// Starts the tool; its exec failure comes back through a pipe that exec closes.
pid_t startTool(const std::string& program, char* const* argv, char* const* envp, const StandardDescriptors& standard)
{
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return -errno;
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return -error;
    }
    if (child == 0)
        becomeTool(program.c_str(), argv, envp, standard, parent, report[1]);
    ::close(report[1]);
    int error = 0;
    ssize_t got;
    while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof error)) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        return -error;
    }
    return child;
}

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

// Our ends of the tool's standard descriptors while it runs.
struct ToolChannels {
    Descriptor input;   // a socket: a tool that never reads its input gets no SIGPIPE sent our way
    Descriptor output;
    Descriptor error;
    std::string_view pendingInput;
};

// Hands the tool its input as far as it takes it now; ends the input once all is given, or
// when the tool will take no more.
void feedInput(ToolChannels& channels)
{
    while (!channels.pendingInput.empty()) {
        const ssize_t count = ::send(channels.input.get(), channels.pendingInput.data(), channels.pendingInput.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (count <= 0)
            break;
        channels.pendingInput.remove_prefix(static_cast<std::size_t>(count));
    }
    channels.pendingInput = {};
    channels.input.close();
}

// Appends what is there to read; false at end of file.
bool drain(Descriptor& descriptor, const std::function<void(const char*, std::size_t)>& keep)
{
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(descriptor.get(), buffer, sizeof buffer);
        if (count > 0) {
            keep(buffer, static_cast<std::size_t>(count));
            return true;
        }
        if (count < 0 && errno == EINTR)
            continue;
        descriptor.close();
        return false;
    }
}

// Serves the tool's descriptors until it has closed its outputs. A tool that neither reads
// nor writes a byte for stallLimit is caught in a loop of its own (libarchive's readers can
// spin on damaged data without ever failing) and is ended, with everything in its session.
void serveUntilEnd(ToolChannels& channels, pid_t child, std::chrono::milliseconds stallLimit, const CancellationFlag* cancellation, ToolResult& result)
{
    using Clock = std::chrono::steady_clock;
    MessageCollector message;
    std::optional<std::uint64_t> lastMoved = bytesMoved(child);
    Clock::time_point lastProgress = Clock::now();
    if (channels.input.get() >= 0)
        feedInput(channels);
    while (channels.error.get() >= 0 || channels.output.get() >= 0) {
        if (!result.cancelled && isCancelled(cancellation)) {
            result.cancelled = true;
            ::kill(-child, SIGKILL);
        }
        pollfd waiting[3];
        nfds_t count = 0;
        for (Descriptor* reader : {&channels.error, &channels.output}) {
            if (reader->get() >= 0)
                waiting[count++] = {reader->get(), POLLIN, 0};
        }
        if (channels.input.get() >= 0)
            waiting[count++] = {channels.input.get(), POLLOUT, 0};
        const int ready = ::poll(waiting, count, 250);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0) {
            for (nfds_t i = 0; i < count; ++i) {
                if (waiting[i].revents == 0)
                    continue;
                if (waiting[i].fd == channels.error.get())
                    drain(channels.error, [&](const char* bytes, std::size_t size) { message.add(bytes, size); });
                else if (waiting[i].fd == channels.output.get())
                    drain(channels.output, [&](const char* bytes, std::size_t size) { result.standardOutput.append(bytes, size); });
                else
                    feedInput(channels);
            }
            continue;
        }
        if (result.stalled || result.cancelled)
            continue;
        const std::optional<std::uint64_t> moved = bytesMoved(child);
        if (!moved || moved != lastMoved) {
            lastMoved = moved;
            lastProgress = Clock::now();
        } else if (Clock::now() - lastProgress >= stallLimit) {
            result.stalled = true;
            ::kill(-child, SIGKILL);
        }
    }
    result.standardError = repairedUtf8(message.text());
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
// POSIX locale, which a minimal system, a container or a cron job has, a tool may refuse or
// mangle every non-ASCII name.
std::vector<std::string> toolEnvironment(const std::vector<std::string>& added)
{
    const auto isReplaced = [&](std::string_view variable) {
        const std::size_t equals = variable.find('=');
        if (equals == std::string_view::npos)
            return false;
        const std::string_view name = variable.substr(0, equals + 1);
        return name == "LC_ALL=" ||
               std::any_of(added.begin(), added.end(), [&](const std::string& setting) { return std::string_view(setting).substr(0, name.size()) == name; });
    };
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        if (!isReplaced(*variable))
            variables.emplace_back(*variable);
    }
    variables.emplace_back("LC_ALL=C.UTF-8");
    variables.insert(variables.end(), added.begin(), added.end());
    return variables;
}

}  // namespace

ToolResult runTool(const std::filesystem::path& executable, const std::vector<std::string>& arguments, std::chrono::milliseconds stallLimit)
{
    return runTool(executable, arguments, ToolInput{}, stallLimit);
}

ToolResult runTool(const std::filesystem::path& executable, const std::vector<std::string>& arguments, const ToolInput& input,
                   std::chrono::milliseconds stallLimit)
{
    const std::string program = executable.string();
    const auto cannotStart = [&](int error) { return std::system_error(error, std::generic_category(), "Cannot start " + program); };
    ToolChannels channels;
    StandardDescriptors tool;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw cannotStart(errno);
    channels.error.reset(ends[0]);
    Descriptor errorWriter(ends[1]);
    tool.error = errorWriter.get();
    Descriptor outputWriter, inputReader;
    if (input.keepStandardOutput) {
        if (::pipe2(ends, O_CLOEXEC) != 0)
            throw cannotStart(errno);
        channels.output.reset(ends[0]);
        outputWriter.reset(ends[1]);
        tool.output = outputWriter.get();
    }
    if (input.standardInput) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            throw cannotStart(errno);
        channels.input.reset(ends[0]);
        inputReader.reset(ends[1]);
        ::shutdown(inputReader.get(), SHUT_WR);
        tool.input = inputReader.get();
        channels.pendingInput = *input.standardInput;
    }

    std::vector<char*> argv;
    std::string programCopy = program;
    argv.push_back(programCopy.data());
    std::vector<std::string> copies(arguments);
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = toolEnvironment(input.environment);
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    const pid_t child = startTool(program, argv.data(), envp.data(), tool);
    if (child < 0)
        throw cannotStart(-child);
    // The tool holds the only other ends now, so end of file means it is done.
    errorWriter.close();
    outputWriter.close();
    inputReader.close();
    ToolResult result;
    serveUntilEnd(channels, child, stallLimit, input.cancellation, result);
    result.status = waitForExit(child);
    return result;
}

}  // namespace corvale
