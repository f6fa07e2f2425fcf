/*
 * Runs the real corvale-cli binary through a shell and checks its exit status, its standard error
 * and the files it leaves on disk. The tests share one fixture: `cli` saves the input and the
 * error output in the scratch folder and hands back status and message together. Archives are made
 * in that folder by external tools or by ZipBuilder, and each is then extracted into a folder from
 * `fresh`. Only the last test builds its command line itself, because it covers other commands
 * besides extract.
 */
#include "tests/Extraction/FolderSnapshot.h"
#include "tests/support/CompressedStreams.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ZipBuilder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

using namespace corvale::test;

namespace {

struct CommandResult {
    int status;
    std::string standardError;
};

struct ExtractCommand : ::testing::Test {
    ScratchFolder scratch;
    std::filesystem::path source = scratch / "source";
    // Goes behind `env`, so it may also hold `-u NAME` to remove a variable. Left empty, the
    // command runs in the environment of the test.
    std::string environment;  // variables to start the command with, "NAME=value ..."

    // Runs corvale-cli extract without a terminal, so that nothing can be asked there.
    CommandResult cli(const std::string& arguments, const std::string& input = "")
    {
        // Written even when `input` is empty, because the shell refuses to start a command whose
        // input file is missing. The next call overwrites both this file and the error file, so
        // the error text is read into the result at once.
        writeFile(scratch / "stdin", input);
        // setsid starts the command in a session of its own, which has no controlling terminal.
        // Without it, a run started from a developer's shell could still open /dev/tty and wait
        // for an answer.
        const std::string command = "env " + environment + " setsid " + std::string(CORVALE_CLI) + " extract " + arguments + " <'" +
                                    (scratch / "stdin").string() + "' 2>'" + (scratch / "stderr").string() + "'";
        const int status = runProgram(command);
        return {status, readFile(scratch / "stderr")};
    }

    // Single quotes keep spaces and non-ASCII names intact for the shell. The path itself must not
    // contain a single quote, which would end the quoting early.
    static std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

    // A small tree with dates, made once per test.
    void makeSource()
    {
        std::filesystem::create_directories(source / "docs/sub");
        std::filesystem::create_directories(source / "empty");
        writeFile(source / "docs/a.txt", "alpha\n");
        writeFile(source / "docs/sub/big.txt", textLikeBytes(360000, 7));
        writeFile(source / "top.txt", "top\n");
        writeFile(source / "zero", "");
        // Dates come after all the writing, because creating an entry changes the modification
        // time of its folder. Each path gets a different one: docs/a.txt 1600000000,
        // docs/sub/big.txt 1600086403, top.txt 1600172806. The extra 3 seconds put every second
        // one on an odd second, which a zip entry's two-second DOS time cannot hold.
        std::int64_t when = 1600000000;
        for (const char* path : {"docs/a.txt", "docs/sub/big.txt", "top.txt", "zero", "docs/sub", "docs", "empty"}) {
            const timeval times[2] = {{when, 0}, {when, 0}};
            ::utimes((source / path).c_str(), times);
            when += 86400 + 3;
        }
    }

    // Creates the folder if needed but empties nothing, so each run that checks for exact contents
    // needs a name of its own.
    std::filesystem::path fresh(const std::string& name)
    {
        std::filesystem::create_directories(scratch / name);
        return scratch / name;
    }
};

}  // namespace

// bsdtar is the reference: each archive is unpacked once by it and twice by the command, whole and
// by named items, and all three trees must give equal snapshots.
TEST_F(ExtractCommand, WritesWhatBsdtarWrites)
{
    makeSource();
    struct Maker {
        const char* archive;
        const char* command;
    };
    const Maker makers[] = {
        {"by-zip.zip", "zip -q -r -X"},
        {"by-7zz.7z", "7zz a -bd"},
        {"by-7zz-zip.zip", "7zz a -bd -tzip"},
        {"by-bsdtar.tar.gz", "bsdtar -czf"},
        {"by-bsdtar.tar", "bsdtar -cf"},
    };
    for (const Maker& maker : makers) {
        // The first word of the command is the program to look for: "7zz a -bd" gives "7zz". A row
        // whose program is missing is passed over, so the test can succeed with fewer formats.
        const std::string tool = std::string(maker.command).substr(0, std::string(maker.command).find(' '));
        if (!toolAvailable(tool))
            continue;
        SCOPED_TRACE(maker.archive);
        const std::filesystem::path archive = scratch / maker.archive;
        // The tool runs inside the source folder so that the archive stores relative names such as
        // docs/a.txt rather than the scratch path.
        ASSERT_EQ(runCommand("cd " + quoted(source) + " && " + maker.command + " " + quoted(archive) + " docs empty top.txt zero >/dev/null"), 0);
        const std::filesystem::path reference = fresh(std::string("bsdtar-") + maker.archive);
        ASSERT_EQ(runCommand("bsdtar -x -f " + quoted(archive) + " -C " + quoted(reference)), 0);
        const FolderSnapshot expected = snapshotOf(reference);

        // The whole archive, and every top-level item, which goes through our own writers.
        const std::filesystem::path whole = fresh(std::string("whole-") + maker.archive);
        const CommandResult wholeRun = cli(quoted(archive) + " -C " + quoted(whole));
        EXPECT_EQ(wholeRun.status, 0) << wholeRun.standardError;
        // Cut at the first dot, so by-bsdtar.tar.gz gives by-bsdtar; path::stem() would leave
        // by-bsdtar.tar. The command is expected to name its new folder the same way.
        const std::string stem = archive.filename().string().substr(0, archive.filename().string().find('.'));
        EXPECT_EQ(wholeRun.standardError, "Extracted to \u201C" + (whole / stem).string() + "\u201D\n");
        EXPECT_EQ(snapshotOf(whole / stem), expected);

        const std::filesystem::path items = fresh(std::string("items-") + maker.archive);
        // Items named on the command line land directly in the -C folder, without the folder named
        // after the archive, so `items` itself is compared.
        const CommandResult itemsRun = cli(quoted(archive) + " docs empty top.txt zero -C " + quoted(items));
        EXPECT_EQ(itemsRun.status, 0) << itemsRun.standardError;
        EXPECT_EQ(snapshotOf(items), expected);
    }
}

// A minimal system, a container or a cron job has no locale at all; names outside ASCII must
// come out all the same, whichever engine writes them.
TEST_F(ExtractCommand, NonAsciiNamesWithoutALocale)
{
    std::filesystem::create_directories(source / "Café");
    writeFile(source / "Café/Notes 10 – naïve.txt", "notes\n");
    // LC_ALL outranks LANG and the other LC_ variables, so this alone decides the locale. It
    // reaches only the runs made through `cli`; the tool that makes the archive is started without
    // it.
    environment = "-u LANG -u LC_CTYPE LC_ALL=POSIX";
    for (const auto& [name, command] : {std::pair{"by-7zz.7z", "7zz a -bd"}, std::pair{"by-bsdtar.tar.gz", "bsdtar -czf"}}) {
        if (!toolAvailable(std::string(command).substr(0, std::string(command).find(' '))))
            continue;
        SCOPED_TRACE(name);
        const std::filesystem::path archive = scratch / name;
        ASSERT_EQ(runCommand("cd " + quoted(source) + " && " + command + " " + quoted(archive) + " Café >/dev/null"), 0);
        const std::filesystem::path whole = fresh(std::string("whole-") + name);
        const CommandResult wholeRun = cli(quoted(archive) + " -C " + quoted(whole));
        EXPECT_EQ(wholeRun.status, 0) << wholeRun.standardError;
        const std::string stem = archive.filename().string().substr(0, archive.filename().string().find('.'));
        // A single top-level folder is still placed inside the folder named after the archive,
        // here by-7zz/Café.
        EXPECT_EQ(namesIn(whole / stem), (std::vector<std::string> {"Café/", "Café/Notes 10 – naïve.txt"}));

        const std::filesystem::path items = fresh(std::string("items-") + name);
        // Asking for one nested file drops the folders above it: it is expected directly in
        // `items` under its last name.
        const CommandResult itemsRun = cli(quoted(archive) + " 'Café/Notes 10 – naïve.txt' -C " + quoted(items));
        EXPECT_EQ(itemsRun.status, 0) << itemsRun.standardError;
        EXPECT_EQ(readFile(items / "Notes 10 – naïve.txt"), "notes\n");
    }
}

TEST_F(ExtractCommand, ExitStatusesAndReports)
{
    ZipBuilder zip;
    zip.add("pack/ok.txt", "ok", 8);
    zip.add("pack/odd", "x", 12);
    zip.write(scratch / "pack.zip");
    const std::filesystem::path out = fresh("out");
    struct Row {
        std::string arguments;
        int status;
        std::string standardError;  // its start
    };
    // Status 4 means some members were left out, 1 that the archive could not be found, and 2 that
    // the arguments were wrong.
    const Row rows[] = {
        {quoted(scratch / "pack.zip") + " pack -C " + quoted(out), 4,
         "1 file was not extracted: it is password-protected or uses an unsupported compression method\nCould not extract “pack.zip”.\n"},
        {quoted(scratch / "gone.zip") + " -C " + quoted(out), 1, "The archive no longer exists at " + (scratch / "gone.zip").string() + "\n"},
        {"", 2, "corvale-cli: extract needs an archive"},
        {quoted(scratch / "pack.zip") + " --bogus", 2, "corvale-cli: unknown option"},
        {quoted(scratch / "pack.zip") + " -C", 2, "corvale-cli: -C needs a folder"},
        {quoted(scratch / "pack.zip") + " -C " + quoted(scratch / "nowhere"), 2, "corvale-cli: no folder at"},
    };
    for (const Row& row : rows) {
        const CommandResult result = cli(row.arguments);
        EXPECT_EQ(result.status, row.status) << row.arguments << "\n" << result.standardError;
        // Only the start is compared, so the shorter rows leave the rest of the message open.
        EXPECT_TRUE(result.standardError.starts_with(row.standardError)) << row.arguments << "\n" << result.standardError;
    }
    // The first row ended with status 4, yet the member that could be extracted has to stay on
    // disk.
    EXPECT_EQ(readFile(out / "pack/ok.txt"), "ok");
}

TEST_F(ExtractCommand, PasswordsFromStandardInputOrNone)
{
    if (!toolAvailable("zip"))
        GTEST_SKIP() << "zip missing";
    makeSource();
    const std::filesystem::path archive = scratch / "enc.zip";
    ASSERT_EQ(runCommand("cd " + quoted(source) + " && zip -q -r -P 's3cret pw' " + quoted(archive) + " docs top.txt"), 0);
    struct Row {
        std::string options;
        std::string input;
        int status;
    };
    // The password may end with or without a newline, and a wrong line is followed by an attempt
    // with the next one. Running out of lines gives status 3, as does empty input.
    const Row rows[] = {
        {"--password-stdin", "s3cret pw\n", 0},
        {"--password-stdin", "s3cret pw", 0},
        {"--password-stdin", "wrong\ns3cret pw\n", 0},
        {"--password-stdin", "wrong\n", 3},
        {"--password-stdin", "", 3},
        {"", "s3cret pw\n", 3},  // no terminal to ask on, and standard input is not for passwords
    };
    for (const Row& row : rows) {
        // `row` is a reference into the array, so the subtraction gives its index and the third
        // row uses out-2. With a copy the pointer difference would be meaningless.
        const std::filesystem::path out = fresh("out-" + std::to_string(&row - rows));
        const CommandResult result = cli(quoted(archive) + " " + row.options + " -C " + quoted(out), row.input);
        EXPECT_EQ(result.status, row.status) << row.input << "\n" << result.standardError;
        // Searches for the first word of the password alone, so a message that shows only part of
        // it fails too.
        EXPECT_EQ(result.standardError.find("s3cret"), std::string::npos) << "the password is never shown";
        // A refused password must leave nothing behind, not even the empty folder named after the
        // archive.
        if (row.status == 0)
            EXPECT_EQ(readFile(out / "enc/top.txt"), "top\n");
        else
            EXPECT_TRUE(namesIn(out).empty()) << row.input;
    }
}

// A FIFO (or any path that is no regular file) would have every command wait for a writer for
// ever; each one says what it is at once and writes nothing.
TEST_F(ExtractCommand, APathThatIsNoRegularFileFailsAtOnceInEveryCommand)
{
    ASSERT_EQ(::mkfifo((scratch / "pipe.zip").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((scratch / "pipe.tar.gz").c_str(), 0600), 0);
    const std::filesystem::path out = fresh("out");
    for (const char* name : {"pipe.zip", "pipe.tar.gz"}) {
        const std::string archive = quoted(scratch / name);
        for (const std::string& command : {"list " + archive, "tree " + archive, "cat " + archive + " a", "extract " + archive + " -C " + quoted(out),
                                           "extract " + archive + " a -C " + quoted(out)}) {
            SCOPED_TRACE(command);
            // `cli` always runs extract, so the command line is built here. A command that waits
            // on the FIFO is ended after 20 seconds and timeout then returns 124, which fails the
            // comparison with 1 instead of hanging the suite.
            const int status = runProgram("timeout 20 setsid " + std::string(CORVALE_CLI) + " " + command + " </dev/null 2>" + quoted(scratch / "stderr"));
            EXPECT_EQ(status, 1);
            EXPECT_NE(readFile(scratch / "stderr").find("\u201C" + (scratch / name).string() + "\u201D is not a regular file"), std::string::npos)
                << readFile(scratch / "stderr");
        }
    }
    // Checked once after all the runs, since both extract forms use the same folder for both
    // names.
    EXPECT_TRUE(namesIn(out).empty());
}
