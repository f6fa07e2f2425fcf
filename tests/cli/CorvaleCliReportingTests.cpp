// What corvale-cli tells its user and the scripts around it: help, messages, exit statuses.
#include "tests/Extraction/FolderSnapshot.h"
#include "tests/cli/CliRun.h"
#include "tests/support/LibArchiveWriter.h"
#include "tests/support/ZipBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace corvale::test;
using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(CorvaleCliHelp, GoesToStandardOutputWithTheExitStatuses)
{
    ScratchFolder scratch;
    // Help wins wherever it stands among the options, even after an archive and a folder that
    // don't exist. The command before it selects which usage line comes first; without a command
    // it is that of `list`.
    const struct {
        const char* arguments;
        const char* usage;  // the line the help starts with
    } rows[] = {
        {"--help", "usage: corvale-cli list [--json] [--password-stdin] ARCHIVE\n"},
        {"-h", "usage: corvale-cli list [--json] [--password-stdin] ARCHIVE\n"},
        {"list --help", "usage: corvale-cli list [--json] [--password-stdin] ARCHIVE\n"},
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
    // The general help also covers the other commands, not just the `list` form it starts with.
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
        // Empty standard output shows that no help text was printed on the way to the failure.
        EXPECT_EQ(run.out, "") << row.arguments;
    }
}

TEST(CorvaleCliOutput, TextFormsEscapeControlCharactersAndJsonKeepsTheName)
{
    ScratchFolder scratch;
    // The text forms use C escapes where there is a short one and three-digit octal per byte
    // otherwise, so ESC becomes `\033` and the two bytes of U+009B become `\302\233`. JSON escapes
    // only what lies below 0x20, so DEL and U+009B pass through. Printable UTF-8 is left alone in
    // both. The literal is split after `\x9b` because the following 2 would otherwise be read as
    // another hex digit.
    const struct {
        std::string name;     // as stored
        std::string visible;  // as list and tree show it
        std::string json;     // inside the JSON string
    } rows[] = {
        {"forged\n---            0            0  2025-01-01T00:00:00Z  evil", "forged\\n---            0            0  2025-01-01T00:00:00Z  evil",
         "forged\\n---            0            0  2025-01-01T00:00:00Z  evil"},
        {"red\x1b[31mtext", "red\\033[31mtext", "red\\u001b[31mtext"},
        {"tab\tand\rreturn\x7f", "tab\\tand\\rreturn\\177", "tab\\tand\\rreturn\x7f"},
        {"csi\xc2\x9b" "2J", "csi\\302\\2332J", "csi\xc2\x9b" "2J"},
        {"bell\a", "bell\\a", "bell\\u0007"},
        {"caf\xc3\xa9 10 \xe2\x80\x93 x", "caf\xc3\xa9 10 \xe2\x80\x93 x", "caf\xc3\xa9 10 \xe2\x80\x93 x"},
    };
    // Each member holds one byte, which is where the "1 byte" in the tree lines below comes from.
    ZipBuilder zip;
    for (const auto& row : rows)
        zip.add(row.name, "x");
    zip.write(scratch / "names.zip");
    const std::string archive = quoted((scratch / "names.zip").string());

    const CommandResult list = cli("list " + archive, scratch);
    const CommandResult tree = cli("tree " + archive, scratch);
    const CommandResult json = cli("list --json " + archive, scratch);
    const CommandResult treeJson = cli("tree --json " + archive, scratch);
    // A raw ESC or carriage return could change what a terminal shows, so neither may occur in any
    // of the four outputs.
    for (const CommandResult* run : {&list, &tree, &json, &treeJson}) {
        EXPECT_EQ(run->status, 0) << run->err;
        EXPECT_EQ(run->out.find('\x1b'), std::string::npos) << run->out;
        EXPECT_EQ(run->out.find('\r'), std::string::npos) << run->out;
    }
    // One line a member, and one per member plus the summary.
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), std::size(rows));
    // With six members this makes 6 lines for `list` and 7 for `tree`. The name with a line break
    // in it would add a line if it were printed raw.
    EXPECT_EQ(std::count(tree.out.begin(), tree.out.end(), '\n'), std::size(rows) + 1);
    for (const auto& row : rows) {
        EXPECT_THAT(list.out, HasSubstr("  " + row.visible + "\n")) << row.visible;
        // The line break put in front lets the first line of the tree match the same pattern as
        // the others.
        EXPECT_THAT("\n" + tree.out, HasSubstr("\n" + row.visible + "  1 byte\n")) << row.visible;
        EXPECT_THAT(json.out, HasSubstr("{\"path\":\"" + row.json + "\",")) << row.json;
        EXPECT_THAT(treeJson.out, HasSubstr("{\"name\":\"" + row.json + "\",")) << row.json;
    }
}

TEST(CorvaleCliOutput, BackslashesAreEscapedSoThatEveryEscapeReadsOneWay)
{
    ScratchFolder scratch;
    ZipBuilder zip;
    zip.add("a\\n", "x");  // a backslash and an "n", which must not read as a line break
    zip.add("b\n", "x");
    zip.write(scratch / "slash.zip");
    const CommandResult list = cli("list " + quoted((scratch / "slash.zip").string()), scratch);
    // The stored backslash is doubled, so the output reads `a\\n`, while the real line break in
    // the other name reads `b\n`. Without the doubling, the two endings would look the same.
    EXPECT_THAT(list.out, HasSubstr("  a\\\\n\n"));
    EXPECT_THAT(list.out, HasSubstr("  b\\n\n"));
}

TEST(CorvaleCliOutput, TreeJsonGivesFilesTheirSizeAndDate)
{
    ScratchFolder scratch;
    for (const ArchiveLayout layout : {ArchiveLayout::sevenZip, ArchiveLayout::zip}) {
        const std::filesystem::path archive = scratch / (layout == ArchiveLayout::zip ? "dated.zip" : "dated.7z");
        // Times are seconds since 1970 in UTC: 1700000000 is 2023-11-14T22:13:20Z and 1000000000
        // is 2001-09-09T01:46:40Z. One file is given no time at all.
        writeArchive(archive, layout,
                     {ArchiveMember::directory("docs/", 1600000000), ArchiveMember::file("docs/a.txt", "alpha", 1700000000),
                      ArchiveMember::file("docs/undated.bin", "xyz"), ArchiveMember::file("top.txt", std::string(70000, 't'), 1000000000)});
        const CommandResult tree = cli("tree --json " + quoted(archive.string()), scratch);
        ASSERT_EQ(tree.status, 0) << tree.err;
        // Files carry the folder totals too, all zero, ahead of their own size and date.
        const std::string counts = "\"totalSize\":0,\"fileCount\":0,\"folderCount\":0,\"compressedSize\":0,\"containsEncrypted\":false,";
        // The total of 8 for `docs` is the 5 bytes of "alpha" plus the 3 of "xyz".
        const std::string rows[] = {
            "{\"name\":\"a.txt\",\"isDirectory\":false,\"hasEntry\":true," + counts + "\"size\":5,\"modified\":\"2023-11-14T22:13:20Z\",\"children\":[]}",
            "{\"name\":\"top.txt\",\"isDirectory\":false,\"hasEntry\":true," + counts + "\"size\":70000,\"modified\":\"2001-09-09T01:46:40Z\",\"children\":[]}",
            // Folders keep their keys as they were.
            "{\"name\":\"docs\",\"isDirectory\":true,\"hasEntry\":true,\"totalSize\":8,\"fileCount\":2,\"folderCount\":0,\"compressedSize\":",
        };
        for (const std::string& row : rows)
            EXPECT_THAT(tree.out, HasSubstr(row)) << archive.filename();
        // For a folder the children follow directly after `containsEncrypted`, so it has no `size`
        // or `modified` key of its own in between.
        EXPECT_THAT(tree.out, HasSubstr("\"containsEncrypted\":false,\"children\":[{\"name\":\"a.txt\""));
        // 7z can leave a date out; ZIP always has one.
        if (layout == ArchiveLayout::sevenZip) {
            EXPECT_THAT(tree.out, HasSubstr("{\"name\":\"undated.bin\",\"isDirectory\":false,\"hasEntry\":true," + counts + "\"size\":3,\"modified\":null,"));
        }
    }
}

TEST(CorvaleCliMessages, CatSaysWhyAnItemIsNoFileItCanShow)
{
    ScratchFolder scratch;
    // `implied/` has no entry of its own and exists only through the path of `b.txt`, yet it must
    // be reported as a folder as well.
    const std::vector<ArchiveMember> members{ArchiveMember::directory("docs/"), ArchiveMember::file("docs/a.txt", "alpha"),
                                             ArchiveMember::symlink("docs/link", "a.txt"), ArchiveMember::file("implied/b.txt", "bee")};
    writeArchive(scratch / "m.zip", ArchiveLayout::zip, members);
    writeArchive(scratch / "m.tar.gz", ArchiveLayout::tarGz, members);
    writeArchive(scratch / "m.7z", ArchiveLayout::sevenZip, members);
    for (const char* name : {"m.zip", "m.tar.gz", "m.7z"}) {
        const std::string archive = "\u201C" + std::string(name) + "\u201D";
        // Items match by their full path, so `a.txt` doesn't find `docs/a.txt`. The message
        // repeats an item as it was typed, `./implied/` included, except that control characters
        // are escaped as they are in listings.
        const struct {
            std::string item;
            std::string err;
        } rows[] = {
            {"docs/missing.txt", "No such file in the archive\nNothing in " + archive + " is named \u201Cdocs/missing.txt\u201D.\n"},
            {"a.txt", "No such file in the archive\nNothing in " + archive + " is named \u201Ca.txt\u201D.\n"},
            {"docs", "Not a file\n\u201Cdocs\u201D is a folder in " + archive + ".\n"},
            {"./implied/", "Not a file\n\u201C./implied/\u201D is a folder in " + archive + ".\n"},
            {"docs/link", "Not a file\n\u201Cdocs/link\u201D is a symbolic link in " + archive + ".\n"},
            {"docs/\x1b[2Jx", "No such file in the archive\nNothing in " + archive + " is named \u201Cdocs/\\033[2Jx\u201D.\n"},
        };
        for (const auto& row : rows) {
            // Quoting carries the item through the shell unchanged, ESC byte included.
            const CommandResult run = cli("cat " + quoted((scratch / name).string()) + " " + quoted(row.item), scratch);
            EXPECT_EQ(run.status, 1) << name << " " << row.item;
            EXPECT_EQ(run.out, "") << name << " " << row.item;
            EXPECT_EQ(run.err, row.err) << name << " " << row.item;
        }
        // The leading `./` and the doubled slash are dropped for the lookup, so this finds
        // `docs/a.txt`.
        const CommandResult file = cli("cat " + quoted((scratch / name).string()) + " ./docs//a.txt", scratch);
        EXPECT_EQ(file.status, 0) << name << ": " << file.err;
        EXPECT_EQ(file.out, "alpha") << name;
    }
}

// libarchive reads 7z encryption in the listing but cannot decrypt it: the right password
// must not be blamed.
TEST(CorvaleCliMessages, AnEncryptedSevenZipListingIsUnsupportedWithoutAPassword)
{
    // The archive can be made only with this tool, so its absence skips the test instead of
    // failing it.
    if (!toolAvailable("7zz"))
        GTEST_SKIP() << "7zz is needed";
    ScratchFolder scratch;
    writeFile(scratch / "a.txt", "alpha");
    // `-mhe=on` encrypts the archive's headers, so even the names can't be read without the
    // password.
    ASSERT_EQ(runCommand("cd " + quoted(scratch.path().string()) + " && 7zz a -bd -psecret -mhe=on names.7z a.txt >/dev/null"), 0);
    writeFile(scratch / "password", "secret\n");
    const std::string unsupported = "Unsupported encryption\nThis archive\u2019s encryption is not supported, even with the right password.\n";
    for (const char* arguments : {"list names.7z", "tree --json names.7z"}) {
        // `setsid` detaches the command from the terminal, so it can't stop to ask for a password
        // there. The right password is waiting on standard input, but neither command line has the
        // option to read it.
        const CommandResult run = capture("cd " + quoted(scratch.path().string()) + " && setsid " + CORVALE_CLI + " " + arguments + " <password", scratch);
        EXPECT_EQ(run.status, 1) << arguments;
        EXPECT_THAT(run.err, StartsWith(unsupported)) << arguments;
    }
}

TEST(CorvaleCliSevenZip, EncryptedArchivesExtractAndAnEncryptedListingListsWithThePassword)
{
    if (!toolAvailable("7zz"))
        GTEST_SKIP() << "7zz is needed";
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch / "docs");
    writeFile(scratch / "a.txt", "alpha");
    writeFile(scratch / "docs/b.txt", "bee");
    // `data.7z` encrypts only the contents and `names.7z` the listing too. Both hold the same
    // files, so their results can be compared.
    ASSERT_EQ(runCommand("cd " + quoted(scratch.path().string()) +
                         " && 7zz a -bd -psecret data.7z a.txt docs >/dev/null && 7zz a -bd -psecret -mhe=on names.7z a.txt docs >/dev/null"),
              0);
    // The input goes through a file, each line of it being one password attempt. `setsid` again
    // rules out a prompt on the terminal.
    const auto inScratch = [&](const std::string& arguments, const std::string& input) {
        writeFile(scratch / "input", input);
        return capture("cd " + quoted(scratch.path().string()) + " && setsid " + CORVALE_CLI + " " + arguments + " <input", scratch);
    };
    const std::string wrong = "\u201Cnames.7z\u201D is password-protected\nThe password is incorrect. Try again.\n";
    // A wrong line is followed by another attempt, so "wrong" and then "secret" succeeds. An empty
    // line or the end of the input gives up with status 3 and leaves nothing behind. A whole
    // archive lands in a folder named after it, a single item directly in the destination.
    const struct {
        std::string arguments;
        std::string input;
        int status;
        std::vector<std::string> written;  // in out/, after the run
    } rows[] = {
        {"extract -C out --password-stdin data.7z", "secret\n", 0, {"data/", "data/a.txt", "data/docs/", "data/docs/b.txt"}},
        {"extract -C out --password-stdin names.7z", "wrong\nsecret\n", 0, {"names/", "names/a.txt", "names/docs/", "names/docs/b.txt"}},
        {"extract -C out --password-stdin names.7z docs/b.txt", "secret\n", 0, {"b.txt"}},
        {"extract -C out --password-stdin data.7z a.txt", "wrong\n\n", 3, {}},
        {"extract -C out --password-stdin names.7z", "", 3, {}},
    };
    for (const auto& row : rows) {
        // Starting each row with an empty folder makes the names found afterwards those of this
        // run alone.
        std::filesystem::remove_all(scratch / "out");
        std::filesystem::create_directory(scratch / "out");
        const CommandResult run = inScratch(row.arguments, row.input);
        EXPECT_EQ(run.status, row.status) << row.arguments << "\n" << run.err;
        EXPECT_EQ(namesIn(scratch / "out"), row.written) << row.arguments;
    }

    // The encrypted listing comes out as the plain one does, in both forms.
    for (const char* form : {"", "--json "}) {
        // The names in `data.7z` aren't encrypted, so it lists without a password and serves as
        // the reference for the encrypted listing.
        const CommandResult plain = inScratch(std::string("list ") + form + "data.7z", "");
        const CommandResult listed = inScratch(std::string("list ") + form + "--password-stdin names.7z", "secret\n");
        EXPECT_EQ(listed.status, 0) << listed.err;
        EXPECT_EQ(listed.out, plain.out);
        EXPECT_THAT(listed.out, HasSubstr("docs/b.txt"));
    }
    // One wrong attempt and then the end of the input: the message about the wrong password
    // appears, and the status is 3 as if none had been given.
    const CommandResult refused = inScratch("list --password-stdin names.7z", "wrong\n");
    EXPECT_EQ(refused.status, 3);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, wrong);
    EXPECT_EQ(inScratch("list --password-stdin names.7z", "").status, 3);
    EXPECT_EQ(inScratch("tree --password-stdin names.7z", "secret\n").status, 2) << "tree takes no password";
}

TEST(CorvaleCliMessages, ExtractSaysWhatMatchedNothingAndWhereTheRestWent)
{
    ScratchFolder scratch;
    const std::vector<ArchiveMember> members{ArchiveMember::file("docs/a.txt", "alpha"), ArchiveMember::file("docs/b.txt", "bee"),
                                             ArchiveMember::file("top.txt", "top")};
    // The ZIP goes to our own writer, the tar to the libarchive writer.
    writeArchive(scratch / "pack.zip", ArchiveLayout::zip, members);
    writeArchive(scratch / "pack.tar.gz", ArchiveLayout::tarGz, members);
    for (const char* name : {"pack.zip", "pack.tar.gz"}) {
        const std::string archive = "\u201C" + std::string(name) + "\u201D";
        // The failure text, expected when not one of the items matched; it names only the first of
        // them.
        const auto nothing = [&](const std::string& item) {
            return "No such item in the archive\nNothing in " + archive + " is named \u201C" + item + "\u201D.\n";
        };
        // The milder note, used when at least one other item was found and the extraction went
        // ahead.
        const auto passedOver = [&](const std::string& item) { return "Passed over \u201C" + item + "\u201D: no such item in " + archive + ".\n"; };
        // One match is enough for status 0; the items without one are then noted in the order
        // given, ahead of the line about the destination. A single result is reported by its own
        // path, several by the folder and their names. The item `.` matches nothing and doesn't
        // stand for the whole archive; leaving the items out does.
        const struct {
            std::string items;
            int status;
            std::string err;  // DEST stands for the folder
            std::vector<std::string> written;
        } rows[] = {
            {"nope", 1, nothing("nope"), {}},
            {"nope . docs/zzz", 1, nothing("nope"), {}},
            {". nope", 1, nothing("."), {}},
            {"nope ./docs//a.txt ./gone/", 0, passedOver("nope") + passedOver("./gone/") + "Extracted to \u201CDEST/a.txt\u201D\n", {"a.txt"}},
            {"docs top.txt", 0, "Extracted to \u201CDEST\u201D: \u201Cdocs\u201D, \u201Ctop.txt\u201D\n", {"docs", "top.txt"}},
            {"", 0, "Extracted to \u201CDEST/pack 2\u201D\n", {"pack", "pack 2"}},  // "pack" is there already
        };
        for (const auto& row : rows) {
            // `&row - rows` is the row's index, so each combination of archive and row gets a
            // destination of its own, such as `out-pack.zip-0`.
            const std::filesystem::path dest = scratch / ("out-" + std::string(name) + "-" + std::to_string(&row - rows));
            // Only the row without items gets a `pack` folder beforehand, which forces the
            // extraction to choose the name `pack 2`.
            std::filesystem::create_directories(row.items.empty() ? dest / "pack" : dest);
            // Without a terminal or any input the command can't wait for an answer. The items are
            // left unquoted so that the shell splits them into separate arguments.
            const CommandResult run = capture("setsid " + std::string(CORVALE_CLI) + " extract " + quoted((scratch / name).string()) + " " +
                                                  row.items + " -C " + quoted(dest.string()) + " </dev/null",
                                              scratch);
            std::string err = row.err;
            // The search starts from the beginning each time, so it ends only because the
            // destination path doesn't itself contain "DEST".
            for (std::size_t at; (at = err.find("DEST")) != std::string::npos;)
                err.replace(at, 4, dest.string());
            EXPECT_EQ(run.status, row.status) << name << " " << row.items << "\n" << run.err;
            EXPECT_EQ(run.err, err) << name << " " << row.items;
            std::vector<std::string> written;
            for (const auto& entry : std::filesystem::directory_iterator(dest))
                written.push_back(entry.path().filename().string());
            // Directory iteration has no fixed order, so the names are sorted to match the
            // expected lists, which are written in sorted order.
            std::sort(written.begin(), written.end());
            EXPECT_EQ(written, row.written) << name << " " << row.items;
        }
    }
}
