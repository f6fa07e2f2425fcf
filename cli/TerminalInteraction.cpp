/*
 * Answers an extraction's requests at the command line: it hands back a fixed destination, obtains
 * passwords, redraws a progress line and prints the final report. A password request reads one
 * line, either from standard input or from the controlling terminal with echo switched off for the
 * duration of the read. Progress runs on a background thread that shares a done flag with its
 * owner under a mutex, and closeProgress must stop that thread before the counters it reads go
 * away.
 */
#include "cli/TerminalInteraction.h"

#include "ArchiveCore/ByteCountFormatter.h"

#include <array>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <termios.h>
#include <unistd.h>

namespace corvale::cli {

namespace {

// The terminal's settings while echo is off, so that a signal cannot leave it mute.
int echoTerminal = -1;
termios echoSettings;

// Puts the saved settings back, then gives the signal its default action and raises it again, so
// the process meets the signal's usual fate. While a password is being typed this replaces the
// extraction's own stop handler, so Ctrl-C at the prompt ends the program directly.
void restoreEchoAndDie(int signal)
{
    if (echoTerminal >= 0)
        ::tcsetattr(echoTerminal, TCSAFLUSH, &echoSettings);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Echo off for the lifetime of the object, restored on every way out.
class EchoOff {
public:
    explicit EchoOff(int terminal) : terminal_(terminal)
    {
        if (::tcgetattr(terminal_, &echoSettings) != 0)
            return;
        termios quiet = echoSettings;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        // ECHONL still shows the line break when Enter is pressed, so later output starts on a
        // fresh line.
        quiet.c_lflag |= ECHONL;
        // The settings and descriptor are stored before the handlers go in, and the handlers
        // before echo goes off: a signal arriving at any step then finds what it needs to restore.
        echoTerminal = terminal_;
        struct sigaction action = {};
        action.sa_handler = restoreEchoAndDie;
        for (std::size_t i = 0; i < signals.size(); ++i)
            ::sigaction(signals[i], &action, &previous_[i]);
        active_ = ::tcsetattr(terminal_, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff()
    {
        if (active_)
            ::tcsetattr(terminal_, TCSAFLUSH, &echoSettings);
        echoTerminal = -1;
        // Whatever handled these before (the extraction's own stop on a signal) does again.
        for (std::size_t i = 0; i < signals.size(); ++i)
            ::sigaction(signals[i], &previous_[i], nullptr);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    static constexpr std::array<int, 5> signals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
    int terminal_;
    bool active_ = false;
    std::array<struct sigaction, 5> previous_{};
};

void writeAll(int descriptor, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        // A write may take part of the text: if 4 of 10 bytes go out, the next call starts at byte
        // 4. An error drops the rest silently.
        const ssize_t count = ::write(descriptor, text.data() + done, text.size() - done);
        if (count <= 0)
            return;
        done += static_cast<std::size_t>(count);
    }
}

// One line without its line break; none when the input ends before any character.
std::optional<std::string> readLine(int descriptor)
{
    std::string line;
    char c = 0;
    for (;;) {
        const ssize_t count = ::read(descriptor, &c, 1);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return line.empty() ? std::nullopt : std::optional(line);
        if (c == '\n')
            break;
        line.push_back(c);
    }
    // Input with Windows line breaks gives "abc\r" here, which becomes "abc". An empty line yields
    // an empty string, which counts as an answer, unlike the end of input.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

}  // namespace

TerminalInteraction::TerminalInteraction(std::filesystem::path destination, PasswordSource passwordSource)
    : destination_(std::move(destination)), passwordSource_(passwordSource)
{
}

TerminalInteraction::~TerminalInteraction() { closeProgress(); }

std::optional<std::filesystem::path> TerminalInteraction::chooseDestination(const std::filesystem::path&, bool) { return destination_; }

std::string TerminalInteraction::promptText(const std::filesystem::path& archive, bool wrong)
{
    return "\u201C" + archive.filename().string() + "\u201D is password-protected\n" +
           (wrong ? "The password is incorrect. Try again." : "Enter the password to extract its contents.") + "\n";
}

std::optional<std::string> TerminalInteraction::askPassword(const std::filesystem::path& archive, bool wrong)
{
    std::optional<std::string> password = passwordSource_ == PasswordSource::standardInput ? readPasswordFromStandardInput()
                                                                                           : readPasswordFromTerminal(archive, wrong);
    // A script feeding passwords sees no prompt; when its input runs out it still deserves
    // to know why the run stopped.
    if (!password)
        std::cerr << promptText(archive, wrong);
    return password;
}

std::optional<std::string> TerminalInteraction::readPasswordFromStandardInput()
{
    // Read byte by byte so that a second request gets the next line, not what a buffer
    // swallowed.
    return readLine(STDIN_FILENO);
}

std::optional<std::string> TerminalInteraction::readPasswordFromTerminal(const std::filesystem::path& archive, bool wrong)
{
    // Opening the terminal device itself keeps the prompt working when the standard streams are
    // redirected.
    const int terminal = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0)
        return std::nullopt;
    writeAll(terminal, promptText(archive, wrong) + "Password: ");
    std::optional<std::string> password;
    {
        // The inner scope restores echo before the descriptor is closed.
        EchoOff quiet(terminal);
        password = readLine(terminal);
    }
    // Without a typed Enter nothing has ended the prompt's line, so it is ended here.
    if (!password)
        writeAll(terminal, "\n");
    ::close(terminal);
    return password;
}

void TerminalInteraction::showProgress(const LocalizableText& localizable, const ExtractionProgress& progress)
{
    // corvale-cli speaks English.
    const std::string text = localizable.english();
    closeProgress();
    if (!::isatty(STDERR_FILENO))
        return;
    progressDone_ = false;
    // The text is copied but the counters are captured by reference, so they must outlive the
    // thread. The first drawing comes after 200 ms; a run closed sooner shows no line.
    progressThread_ = std::thread([this, text, &progress] {
        std::unique_lock guard(progressLock_);
        while (!progressWake_.wait_for(guard, std::chrono::milliseconds(200), [this] { return progressDone_; }))
            drawProgress(text, progress);
    });
}

void TerminalInteraction::drawProgress(const std::string& text, const ExtractionProgress& progress)
{
    // Returns to the first column and erases the old line, so a shorter text leaves no remnants.
    std::string line = "\r\033[K" + text;
    const std::int64_t entries = progress.entriesWritten.load(std::memory_order_relaxed);
    if (entries > 0 || progress.bytesWritten.load(std::memory_order_relaxed) > 0)
        line += " " + std::to_string(entries) + (entries == 1 ? " entry, " : " entries, ") + formatByteCount(progress.bytesWritten.load(std::memory_order_relaxed));
    writeAll(STDERR_FILENO, line);
}

void TerminalInteraction::closeProgress()
{
    // Makes repeated calls harmless, including the one from the destructor.
    if (!progressThread_.joinable())
        return;
    {
        // Changing the flag under the lock keeps the thread from missing the wake-up between its
        // check and its wait. The lock is released before joining, since the thread needs it to
        // finish.
        std::lock_guard guard(progressLock_);
        progressDone_ = true;
    }
    progressWake_.notify_all();
    // Joined before the line is erased, or a late drawing could bring it back.
    progressThread_.join();
    writeAll(STDERR_FILENO, "\r\033[K");
}

void TerminalInteraction::report(const ExtractionReport& report)
{
    if (report.logLine)
        std::cerr << *report.logLine << '\n';
    std::cerr << report.messageText << '\n' << report.informativeText << '\n';
}

}  // namespace corvale::cli
