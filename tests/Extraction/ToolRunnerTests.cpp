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

TEST(ExtractToolRunner, CollectsALotOfStandardErrorWhileTheToolRuns)
{
    // Far more than a pipe holds: a tool that had to wait for us would never end.
    const ToolResult result = runTool("/bin/sh", {"-c", "head -c 3000000 /dev/zero | tr '\\0' e >&2; exit 1"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.standardError.size(), 3000000u);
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
