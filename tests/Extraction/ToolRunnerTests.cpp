#include "Extraction/ToolRunner.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <system_error>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace corvale;
using namespace corvale::test;

TEST(ExtractToolRunner, ReturnsTheStatusAndStandardErrorButNotStandardOutput)
{
    const ToolResult result = runTool("/bin/sh", {"-c", "echo out; echo err >&2; exit 3"});
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.standardError, "err\n");
}

TEST(ExtractToolRunner, PassesArgumentsAsTheyAreWithoutAShell)
{
    ScratchFolder folder;
    const std::string tricky = "a b; touch " + (folder / "injected").string() + " $(x) 'q' \"\"";
    const ToolResult result = runTool("/bin/sh", {"-c", "printf '%s|' \"$@\" >&2", "sh", tricky, "", "-x"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.standardError, tricky + "||-x|");
    EXPECT_FALSE(std::filesystem::exists(folder / "injected"));
}

TEST(ExtractToolRunner, CollectsALotOfStandardErrorWhileTheToolRunsAndKeepsItsStartAndEnd)
{
    // Far more than a pipe holds: a tool that had to wait for us would never end. A tool
    // that asks for a password it cannot get repeats its prompt some ten thousand times;
    // what reaches a report is its first words and its verdict.
    const ToolResult result =
        runTool("/bin/sh", {"-c", "echo first >&2; head -c 3000000 /dev/zero | tr '\\0' e >&2; echo >&2; echo 'Too many incorrect passphrases' >&2; exit 1"});
    EXPECT_EQ(result.status, 1);
    EXPECT_LE(result.standardError.size(), toolMessageLimit + 8);
    EXPECT_TRUE(result.standardError.starts_with("first\neee")) << result.standardError.substr(0, 20);
    EXPECT_TRUE(result.standardError.ends_with("eee\nToo many incorrect passphrases\n"));
    EXPECT_NE(result.standardError.find("\n\u2026\n"), std::string::npos);
}

TEST(ExtractToolRunner, KeepsAShortMessageWholeAndCutsALongOneBetweenCharacters)
{
    const std::string fits(toolMessageLimit - 1, 'x');
    EXPECT_EQ(runTool("/bin/sh", {"-c", "printf '%s' \"$1\" >&2", "sh", fits}).standardError, fits);
    // Two-byte characters throughout: a cut inside one would leave a replacement character.
    const ToolResult accents = runTool("/bin/sh", {"-c", "i=0; while [ $i -lt 3000 ]; do printf '\\303\\251' >&2; i=$((i+1)); done"});
    EXPECT_EQ(accents.standardError.find("\uFFFD"), std::string::npos);
    EXPECT_LE(accents.standardError.size(), toolMessageLimit + 8);
}

TEST(ExtractToolRunner, ToolsRunInASessionOfTheirOwnWithoutATerminal)
{
    // The shell names its process and its session; a session leader has the same number for
    // both, and a new session has no controlling terminal for a prompt to open.
    const ToolResult result = runTool("/bin/sh", {"-c", "read -r stat < /proc/$$/stat; set -- ${stat##*) }; printf '%s %s' $$ $4 >&2"});
    const auto space = result.standardError.find(' ');
    ASSERT_NE(space, std::string::npos) << result.standardError;
    EXPECT_EQ(result.standardError.substr(0, space), result.standardError.substr(space + 1));
    EXPECT_NE(runTool("/bin/sh", {"-c", "exec 3</dev/tty"}).status, 0);
}

TEST(ExtractToolRunner, ReplacesInvalidUtf8)
{
    const ToolResult result = runTool("/bin/sh", {"-c", "printf 'caf\\303\\251 \\377 end' >&2"});
    EXPECT_EQ(result.standardError, "caf\u00E9 \uFFFD end");
}

TEST(ExtractToolRunner, ReportsASignalAsAFailure)
{
    EXPECT_NE(runTool("/bin/sh", {"-c", "kill -TERM $$"}).status, 0);
}

TEST(ExtractToolRunner, ThrowsWhenTheToolCannotStart)
{
    ScratchFolder folder;
    writeFile(folder / "not-executable", "#!/bin/sh\n");
    for (const std::filesystem::path& tool : {folder / "missing", folder / "not-executable", folder.path()})
        EXPECT_THROW(runTool(tool, {}), std::system_error) << tool;
}

TEST(ExtractToolRunner, GivesInputOnStandardInputAndKeepsStandardOutputWhenAsked)
{
    ToolInput input;
    input.standardInput = "first line\nsecond\n";
    input.keepStandardOutput = true;
    const ToolResult result = runTool("/bin/sh", {"-c", "read -r a; read -r b; printf '%s|%s' \"$a\" \"$b\"; read -r c || echo ended >&2"}, input);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.standardOutput, "first line|second");
    EXPECT_EQ(result.standardError, "ended\n") << "the input ends after what was given";
    // Without input the tool reads /dev/null; without keepStandardOutput nothing is kept.
    const ToolResult plain = runTool("/bin/sh", {"-c", "cat; echo out"});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.standardOutput, "");
}

TEST(ExtractToolRunner, AToolThatLeavesItsInputUnreadNeitherBlocksNorBreaksUs)
{
    // Far more than a socket holds, to a tool that never reads it: we must not wait for it,
    // nor die of the broken pipe when it has gone.
    ToolInput input;
    input.standardInput = std::string(8 << 20, 'p');
    input.keepStandardOutput = true;
    const ToolResult result = runTool("/bin/sh", {"-c", "echo gone"}, input);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.standardOutput, "gone\n");
    // And a tool that reads it all gets every byte, as big as it is.
    const ToolResult counted = runTool("/bin/sh", {"-c", "wc -c"}, input);
    EXPECT_EQ(counted.standardOutput.substr(counted.standardOutput.find_first_not_of(' ')), std::to_string(8 << 20) + "\n");
}

TEST(ExtractToolRunner, AddedSettingsReplaceTheirNamesakesInTheEnvironment)
{
    ::setenv("CORVALE_TEST_SETTING", "ours", 1);
    ToolInput input;
    input.environment = {"CORVALE_TEST_SETTING=the tool's", "TZ=UTC0"};
    input.keepStandardOutput = true;
    const ToolResult result = runTool("/bin/sh", {"-c", "env | grep -E '^(CORVALE_TEST_SETTING|TZ|LC_ALL)=' | sort"}, input);
    ::unsetenv("CORVALE_TEST_SETTING");
    EXPECT_EQ(result.standardOutput, "CORVALE_TEST_SETTING=the tool's\nLC_ALL=C.UTF-8\nTZ=UTC0\n");
}

namespace {

// A process that still runs: killed ones may linger as zombies until someone reaps them.
bool processRuns(pid_t process)
{
    const std::string stat = readFile("/proc/" + std::to_string(process) + "/stat");
    const auto end = stat.rfind(')');
    return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] != 'Z';
}

// The tool's process id, once it has written it.
pid_t waitForPid(const std::filesystem::path& file)
{
    for (int i = 0; i < 2000; ++i) {
        if (std::filesystem::exists(file) && std::filesystem::file_size(file) > 0) {
            const std::string text = readFile(file);
            if (text.find('\n') != std::string::npos)
                return static_cast<pid_t>(std::stol(text));
        }
        ::usleep(5000);
    }
    return -1;
}

}  // namespace

// A killed caller (SIGKILL: nothing of ours runs any more) takes its tool with it.
TEST(ExtractToolRunner, TheToolDiesWithTheProcessThatStartedIt)
{
    ScratchFolder folder;
    const std::filesystem::path pidFile = folder / "pid";
    const pid_t caller = ::fork();
    ASSERT_GE(caller, 0);
    if (caller == 0) {
        runTool("/bin/sh", {"-c", "echo $$ > \"$1\"; exec sleep 60", "sh", pidFile.string()});
        ::_exit(0);
    }
    const pid_t tool = waitForPid(pidFile);
    ASSERT_GT(tool, 0);
    ::kill(caller, SIGKILL);
    ::waitpid(caller, nullptr, 0);
    bool gone = false;
    for (int i = 0; i < 400 && !gone; ++i) {
        gone = !processRuns(tool);
        if (!gone)
            ::usleep(10000);
    }
    EXPECT_TRUE(gone) << "the tool outlived the killed process that started it";
}

TEST(ExtractToolRunner, ACancelledRunEndsTheToolAndItsSession)
{
    ScratchFolder folder;
    const std::filesystem::path pidFile = folder / "pid";
    CancellationFlag flag;
    ToolInput input;
    input.cancellation = &flag;
    ToolResult result;
    std::thread run([&] { result = runTool("/bin/sh", {"-c", "sleep 60 & echo $! > \"$1\"; wait", "sh", pidFile.string()}, input); });
    const pid_t grandchild = waitForPid(pidFile);
    flag.cancel();
    run.join();
    EXPECT_TRUE(result.cancelled);
    ASSERT_GT(grandchild, 0);
    bool gone = false;
    for (int i = 0; i < 400 && !gone; ++i) {
        gone = !processRuns(grandchild);
        if (!gone)
            ::usleep(10000);
    }
    EXPECT_TRUE(gone) << "what the tool started runs on";
}
