// What corvale-cli tells its user and the scripts around it: help, messages, exit statuses.
#include "tests/cli/CliRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace corvale::test;
using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(CorvaleCliHelp, GoesToStandardOutputWithTheExitStatuses)
{
    ScratchFolder scratch;
    const struct {
        const char* arguments;
        const char* usage;  // the line the help starts with
    } rows[] = {
        {"--help", "usage: corvale-cli list [--json] ARCHIVE\n"},
        {"-h", "usage: corvale-cli list [--json] ARCHIVE\n"},
        {"list --help", "usage: corvale-cli list [--json] ARCHIVE\n"},
        {"tree --json --help", "usage: corvale-cli tree [--json] ARCHIVE\n"},
        {"cat --help", "usage: corvale-cli cat ARCHIVE ITEM\n"},
        {"extract some.zip docs -C /nowhere --help", "usage: corvale-cli extract ARCHIVE [ITEM...] [-C DIR] [--password-stdin]\n"},
    };
    for (const auto& row : rows) {
        const CommandResult run = cli(row.arguments, scratch);
        EXPECT_EQ(run.status, 0) << row.arguments;
        EXPECT_EQ(run.err, "") << row.arguments;
        EXPECT_THAT(run.out, StartsWith(row.usage)) << row.arguments;
        EXPECT_THAT(run.out, HasSubstr("Exit status:\n  0  success\n  1  failure")) << row.arguments;
        EXPECT_THAT(run.out, HasSubstr("\n  2  wrong usage\n  3  password not given")) << row.arguments;
        EXPECT_THAT(run.out, HasSubstr("\n  4  partial")) << row.arguments;
    }
    EXPECT_THAT(cli("--help", scratch).out, HasSubstr("corvale-cli extract ARCHIVE [ITEM...]"));
}

TEST(CorvaleCliHelp, VersionAndWhereHelpIsNoOption)
{
    ScratchFolder scratch;
    const CommandResult version = cli("--version", scratch);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "corvale-cli " CORVALE_VERSION "\n");
    // After the archive, cat takes "--help" as the member's name; after "--" nobody reads it
    // as an option.
    const struct {
        const char* arguments;
        int status;
    } rows[] = {{"cat missing.zip --help", 1}, {"list -- --help", 1}, {"extract --", 2}};
    for (const auto& row : rows) {
        const CommandResult run = cli(row.arguments, scratch);
        EXPECT_EQ(run.status, row.status) << row.arguments;
        EXPECT_EQ(run.out, "") << row.arguments;
    }
}
