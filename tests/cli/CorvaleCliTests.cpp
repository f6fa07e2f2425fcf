// corvale-cli against the peer tools, on archives those tools make.
#include "tests/cli/CliRun.h"
#include "tests/support/ShapedZip.h"
#include "tests/support/XarBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace corvale::test;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;

namespace {

// The peer tools read and write names through the locale; ours do not. Fixtures (runCommand)
// and peers run under a UTF-8 locale, so that the comparison holds when the test itself runs
// without one.
CommandResult peer(const std::string& commandLine, const ScratchFolder& scratch) { return capture(inToolLocale(commandLine), scratch); }

// std::getline drops the newline, and a final newline adds no empty item: "a\nb\n" gives {"a",
// "b"}, and empty text gives an empty list.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        result.push_back(line);
    return result;
}

// Takes its argument by value, so the caller's list keeps its order. Duplicates stay in, so a name
// that only one side repeats still makes a comparison fail.
std::vector<std::string> sorted(std::vector<std::string> values)
{
    std::sort(values.begin(), values.end());
    return values;
}

// The "path" values of a list --json document, in order.
std::vector<std::string> jsonPaths(const std::string& json)
{
    std::vector<std::string> paths;
    // The key is matched together with the brace that opens its object. Searching on from `at + 1`
    // gets past the current hit, without which the loop would not end.
    for (std::size_t at = json.find("{\"path\":\""); at != std::string::npos; at = json.find("{\"path\":\"", at + 1)) {
        // The text searched for is nine characters long, so the value starts at `at + 9` and runs
        // to the next quote. Nothing is unescaped, so this suits only names whose JSON form holds
        // no escapes.
        const std::size_t start = at + 9;
        paths.push_back(json.substr(start, json.find('"', start) - start));
    }
    return paths;
}

// A small folder of files worth comparing: nested folders, an empty file, text, binary-ish
// data and a name with spaces and non-ASCII letters.
void makeSourceTree(const ScratchFolder& scratch)
{
    std::filesystem::create_directories(scratch / "src/docs/deep");
    // Other tests depend on these sizes: 6 + 0 + 5003 + 300000 = 305009 bytes in four files and
    // two folders is what TreeJsonHasTheTotals expects. A change to a file here needs a change
    // there.
    writeFile(scratch / "src/readme.txt", "hello\n");
    writeFile(scratch / "src/empty", "");
    writeFile(scratch / "src/docs/Notes 10 – café.txt", std::string(5000, 'n') + "end");
    std::string bytes;
    // 251 is prime and does not divide 7919, so the bytes pass through every value from 0 to 250
    // before they repeat: 0, 138, 25 and so on. The largest product, 299999 * 7919, is about 2.4
    // billion and still fits a 32-bit unsigned.
    for (unsigned i = 0; i < 300000; ++i)
        bytes += static_cast<char>((i * 7919) % 251);
    writeFile(scratch / "src/docs/deep/data.bin", bytes);
}

bool haveTools(std::initializer_list<const char*> tools)
{
    // Stops at the first tool that is not there; an empty list counts as available.
    return std::all_of(tools.begin(), tools.end(), [](const char* tool) { return toolAvailable(tool); });
}

}  // namespace

TEST(CorvaleCli, ListAgreesWithThePeerTools)
{
    // GTEST_SKIP returns from the test body, so none of the commands below run when a tool is
    // absent.
    if (!haveTools({"zip", "unzip", "bsdtar", "7zz"}))
        GTEST_SKIP() << "zip, unzip, bsdtar and 7zz are needed";
    ScratchFolder scratch;
    makeSourceTree(scratch);
    const std::string src = quoted((scratch / "src").string());
    // The archives go to the parent folder so that none of them packs itself or another one. The
    // commands are joined by &&, so one failing tool makes the whole status non-zero and ends the
    // test here.
    ASSERT_EQ(runCommand("cd " + src + " && zip -qr ../a.zip . && bsdtar -czf ../a.tar.gz . && bsdtar -cJf ../a.tar.xz . && "
                         "7zz a -bd ../a.7z . >/dev/null && bsdtar --format=cpio -cf ../a.cpio ."),
              0);

    const CommandResult zipList = cli("list --json " + quoted((scratch / "a.zip").string()), scratch);
    ASSERT_EQ(zipList.status, 0) << zipList.err;
    // unzip -Z1 prints one name per line in the order of the central directory, and the lists are
    // compared unsorted, so the order of the entries is checked as well as their names.
    EXPECT_EQ(jsonPaths(zipList.out), lines(peer("unzip -Z1 " + quoted((scratch / "a.zip").string()), scratch).out));

    for (const char* name : {"a.tar.gz", "a.tar.xz", "a.7z", "a.cpio"}) {
        const std::string archive = quoted((scratch / name).string());
        const CommandResult ours = cli("list --json " + archive, scratch);
        ASSERT_EQ(ours.status, 0) << name << ": " << ours.err;
        // Only the set of names and how often each occurs must agree here; both sides are sorted,
        // so a different listing order is no failure.
        EXPECT_EQ(sorted(jsonPaths(ours.out)), sorted(lines(peer("bsdtar -tf " + archive, scratch).out))) << name;
    }
}

TEST(CorvaleCli, ListShowsSizesDatesAndFlags)
{
    if (!haveTools({"zip"}))
        GTEST_SKIP() << "zip is needed";
    ScratchFolder scratch;
    makeSourceTree(scratch);
    const std::string src = quoted((scratch / "src").string());
    // The fixed UTC time makes the expected dates exact. stamped.zip keeps zip's extra fields,
    // which hold the time in UTC; -X leaves them out of plain.zip, whose MS-DOS time is therefore
    // written in the New York time set for that one command.
    ASSERT_EQ(runCommand("touch -d '2024-03-05 06:07:08 UTC' " + src + "/readme.txt && cd " + src +
                         " && zip -q ../stamped.zip readme.txt && TZ=America/New_York zip -qX ../plain.zip readme.txt && zip -q -P secret ../locked.zip readme.txt"),
              0);
    const CommandResult stamped = cli("list --json " + quoted((scratch / "stamped.zip").string()), scratch);
    // "hello\n" is six bytes and too short to gain from compression, so zip stores it: method 0
    // and both sizes 6. As the only entry it has its local header at offset 0.
    EXPECT_THAT(stamped.out, HasSubstr("{\"path\":\"readme.txt\",\"isDirectory\":false,\"isSymlink\":false,\"isEncrypted\":false,"
                                       "\"compressedSize\":6,\"uncompressedSize\":6,\"method\":0,\"localHeaderOffset\":0,"
                                       "\"modified\":\"2024-03-05T06:07:08Z\"}"));
    // Without extra fields only the MS-DOS time is left, in local time, at two-second steps.
    const CommandResult plain = capture("TZ=America/New_York " + std::string(CORVALE_CLI) + " list --json " + quoted((scratch / "plain.zip").string()), scratch);
    // In early March New York is five hours behind UTC, so the archive holds 01:07:08, and reading
    // it under the same zone gives 06:07:08 again. The seconds are even, so the two-second steps
    // lose nothing; an odd value would not come back exactly.
    EXPECT_THAT(plain.out, HasSubstr("\"modified\":\"2024-03-05T06:07:08Z\"")) << plain.out;
    EXPECT_THAT(cli("list --json " + quoted((scratch / "locked.zip").string()), scratch).out, HasSubstr("\"isEncrypted\":true"));
}

TEST(CorvaleCli, CatStreamsTheSameBytesAsThePeerTools)
{
    if (!haveTools({"zip", "unzip", "bsdtar", "7zz"}))
        GTEST_SKIP() << "zip, unzip, bsdtar and 7zz are needed";
    ScratchFolder scratch;
    makeSourceTree(scratch);
    const std::string src = quoted((scratch / "src").string());
    // The tar file is given docs and readme.txt by name instead of ".", so its members are called
    // "docs/..." without a leading "./". The gzip file holds a single stream and no folder path,
    // which is why its item below is plain "data.bin".
    ASSERT_EQ(runCommand("cd " + src + " && zip -qr ../a.zip . && bsdtar -czf ../a.tar.gz docs readme.txt && 7zz a -bd ../a.7z . >/dev/null && "
                         "gzip -c docs/deep/data.bin > ../data.bin.gz"),
              0);
    // The reference is the source file itself, so the result does not hang on how a peer tool
    // unpacks.
    const std::string expected = readFile(scratch / "src/docs/deep/data.bin");
    // The second case spells the path with a leading slash, a doubled slash and a "." part; it
    // must reach the same entry as the plain spelling.
    const struct {
        const char* archive;
        const char* item;
    } cases[] = {{"a.zip", "docs/deep/data.bin"}, {"a.zip", "/docs//deep/./data.bin"}, {"a.tar.gz", "docs/deep/data.bin"},
                 {"a.7z", "docs/deep/data.bin"}, {"data.bin.gz", "data.bin"}};
    for (const auto& c : cases) {
        const CommandResult ours = cli("cat " + quoted((scratch / c.archive).string()) + " " + quoted(c.item), scratch);
        EXPECT_EQ(ours.status, 0) << c.archive << ": " << ours.err;
        // Comparing to a bool keeps a mismatch from printing 300000 bytes of binary data; the
        // message gives the size that came out instead.
        EXPECT_TRUE(ours.out == expected) << c.archive << " " << c.item << ": " << ours.out.size() << " bytes";
    }
    // Both commands are handed the same name with spaces, a dash and an accented letter, so this
    // checks the lookup of a non-ASCII name as well as the contents.
    const CommandResult unzipped = peer("unzip -p " + quoted((scratch / "a.zip").string()) + " 'docs/Notes 10 – café.txt'", scratch);
    EXPECT_EQ(cli("cat " + quoted((scratch / "a.zip").string()) + " 'docs/Notes 10 – café.txt'", scratch).out, unzipped.out);
}

TEST(CorvaleCli, FailuresGoToStandardErrorOnly)
{
    if (!haveTools({"zip"}))
        GTEST_SKIP() << "zip is needed";
    ScratchFolder scratch;
    writeFile(scratch / "readme.txt", "hi");
    writeFile(scratch / "junk.zip", std::string(100, 'j'));
    writeFile(scratch / "junk.7z", std::string(100, 'j'));
    // Even without extra fields ok.zip has 42 bytes of local header, name and data, 56 of central
    // directory and 22 of end record, 120 in all. Its first 60 bytes therefore lack the end record
    // a reader starts from.
    ASSERT_EQ(runCommand("cd " + quoted(scratch.path().string()) + " && zip -q -P pw locked.zip readme.txt && zip -q ok.zip readme.txt && "
                         "head -c 60 ok.zip > cut.zip"),
              0);
    const auto path = [&](const char* name) { return quoted((scratch / name).string()); };
    // Status 1 stands for a command that was understood but failed, 2 for a wrong command line. An
    // empty `err` does not mean silence: it selects the looser check for a usage text below.
    const struct {
        std::string arguments;
        int status;
        std::string err;
    } cases[] = {
        {"list " + path("junk.zip"), 1, "Invalid ZIP file\nThe archive may be damaged.\n"},
        {"tree --json " + path("junk.zip"), 1, "Invalid ZIP file\nThe archive may be damaged.\n"},
        {"list " + path("missing.zip"), 1, "Can\u2019t read the archive\nMake sure the file is available and try again.\n"},
        {"list " + path("cut.zip"), 1, "Invalid ZIP file\nThe archive may be damaged.\n"},
        {"list " + path("junk.7z"), 1, "Unsupported format\nThe file may not be a valid archive.\n"},
        {"cat " + path("locked.zip") + " readme.txt", 1, "This file uses an unsupported compression method or is password-protected.\n"},
        {"cat " + path("ok.zip") + " nothing.txt", 1, "No such file in the archive\nNothing in \u201Cok.zip\u201D is named \u201Cnothing.txt\u201D.\n"},
        {"list", 2, ""},
        {"list --bogus " + path("ok.zip"), 2, ""},
        {"cat " + path("ok.zip"), 2, ""},
        {"frobnicate", 2, ""},
    };
    for (const auto& c : cases) {
        const CommandResult run = cli(c.arguments, scratch);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        // Standard output must stay empty on failure, so a script reading it does not take an
        // error text for data.
        EXPECT_EQ(run.out, "") << c.arguments;
        if (!c.err.empty())
            EXPECT_EQ(run.err, c.err) << c.arguments;
        else
            EXPECT_THAT(run.err, HasSubstr("usage:")) << c.arguments;
    }
}

// libarchive answers the second member with its text and then with empty blocks for ever; the
// commands give up on it as a damaged archive instead of turning at full speed.
TEST(CorvaleCli, AStalledMemberEndsInDamagedArchive)
{
    ScratchFolder scratch;
    const std::string archive = quoted((scratch / "stalled.xar").string());
    // The sound member comes first, so the test can show that the stalled one does not spoil
    // access to its neighbour.
    writeFile(scratch / "stalled.xar", xarArchive({XarMember::compressed("good.txt", "fine"), XarMember::stalled("stalled.txt", "euro")}));
    const std::string damaged = "Damaged archive\nThe archive is incomplete or contains corrupted data.\n";

    EXPECT_EQ(cli("cat " + archive + " good.txt", scratch).out, "fine");
    const CommandResult cat = cli("cat " + archive + " stalled.txt", scratch);
    EXPECT_EQ(cat.status, 1);
    EXPECT_EQ(cat.out, "euro") << "what came before the stall is already out";
    EXPECT_EQ(cat.err, damaged);

    std::filesystem::create_directories(scratch / "out");
    const CommandResult extract = cli("extract " + archive + " stalled.txt -C " + quoted((scratch / "out").string()), scratch);
    EXPECT_EQ(extract.status, 1);
    // rfind with position 0 can only match at the start, so this asks whether the error output
    // begins with the message; more text may follow it.
    EXPECT_EQ(extract.err.rfind(damaged, 0), 0u) << extract.err;
    EXPECT_TRUE(std::filesystem::is_empty(scratch / "out")) << "something of the member was left";
}

TEST(CorvaleCli, TreeJsonHasTheTotals)
{
    if (!haveTools({"zip"}))
        GTEST_SKIP() << "zip is needed";
    ScratchFolder scratch;
    makeSourceTree(scratch);
    // -D leaves out folder entries, so docs and deep exist only as parts of file paths. That is
    // why the folders below have "hasEntry" false while the files have it true.
    ASSERT_EQ(runCommand("cd " + quoted((scratch / "src").string()) + " && zip -qrD ../a.zip ."), 0);
    const CommandResult tree = cli("tree --json " + quoted((scratch / "a.zip").string()), scratch);
    ASSERT_EQ(tree.status, 0) << tree.err;
    // The root counts everything beneath it but not itself: four files, and the two folders docs
    // and docs/deep. Position 0 ties the match to the start of the output.
    EXPECT_EQ(tree.out.rfind("{\"name\":\"\",\"isDirectory\":true,\"hasEntry\":false,\"totalSize\":305009,\"fileCount\":4,"
                             "\"folderCount\":2,",
                             0),
              0u)
        << tree.out.substr(0, 200);
    EXPECT_THAT(tree.out, HasSubstr("{\"name\":\"deep\",\"isDirectory\":true,\"hasEntry\":false,\"totalSize\":300000,\"fileCount\":1,"
                                    "\"folderCount\":0,"));
    // A pattern is needed because the file's time is whenever the test ran. The file carries its
    // own "fileCount" of 0: the counts cover what lies beneath a node.
    EXPECT_THAT(tree.out, ContainsRegex("\"name\":\"empty\",\"isDirectory\":false,\"hasEntry\":true,\"totalSize\":0,\"fileCount\":0,"
                                        "\"folderCount\":0,\"compressedSize\":0,\"containsEncrypted\":false,\"size\":0,"
                                        "\"modified\":\"[-0-9]+T[0-9:]+Z\",\"children\":\\[\\]\\}"));
    const CommandResult text = cli("tree " + quoted((scratch / "a.zip").string()), scratch);
    // The text form counts in thousands: 305009 bytes show as 305 KB, where steps of 1024 would
    // give about 298. What follows the parenthesis is left unchecked.
    EXPECT_THAT(text.out, HasSubstr("4 files, 2 folders, 305 KB ("));
}

// Large listings are formatted in parallel pieces; one thread writes them in one walk. Both
// must give the same bytes, on names that are out of order, repeated, deep and not UTF-8.
TEST(CorvaleCli, LargeListingsAreTheSameBytesOnOneThreadAsOnMany)
{
    ScratchFolder scratch;
    const auto archive = quoted(shapedZip(90000).write(scratch / "shaped.zip").string());
    for (const char* command : {"list", "list --json", "tree", "tree --json"}) {
        // The one-thread output is the reference for both runs below, so it must succeed before
        // anything is compared with it.
        const CommandResult one = capture("env CORVALE_THREADS=1 " + std::string(CORVALE_CLI) + " " + command + " " + archive, scratch);
        ASSERT_EQ(one.status, 0) << command << ": " << one.err;
        for (const char* threads : {"3", "16"}) {
            // On a difference the message gives the first differing byte. The four-iterator
            // std::mismatch stops at the shorter output, so if one is only a cut-off copy of the
            // other, that position is the shorter length.
            const CommandResult many = capture(std::string("env CORVALE_THREADS=") + threads + " " + CORVALE_CLI + " " + command + " " + archive, scratch);
            ASSERT_EQ(many.status, 0) << command << ": " << many.err;
            // Compared as a flag, not with EXPECT_EQ: a diff of megabytes helps nobody.
            EXPECT_TRUE(many.out == one.out) << command << " on " << threads << " threads differs from one thread, from byte "
                                             << (std::mismatch(many.out.begin(), many.out.end(), one.out.begin(), one.out.end()).first - many.out.begin());
        }
    }
}
