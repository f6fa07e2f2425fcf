#include "Extraction/ToolRunner.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <system_error>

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
