/*
 * Tests extraction of encrypted 7z archives through the 7zz program, from complete runs with
 * password questions down to the listing parser and the command lines. The fixture builds a source
 * tree, packs it with 7zz and extracts it into dest with scripted answers. The yardstick is a
 * reference: the same files packed without encryption and extracted through libarchive. The tool's
 * output waits in a staging folder inside the destination, named .corvale-7z- and more, so the
 * failure tests also check that nothing of it remains. Passwords must be queued before a run,
 * since answers are used up.
 */
#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/FailureDescription.h"
#include "Extraction/ExtractionRun.h"
#include "Extraction/Extractor.h"
#include "Extraction/FileSystemOps.h"
#include "Extraction/SevenZipExtraction.h"
#include "Extraction/SevenZipListing.h"
#include "tests/Extraction/FolderSnapshot.h"
#include "tests/Extraction/ScriptedInteraction.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace corvale;
using namespace corvale::test;

namespace {

// Names that mean something to 7zz's command line: wildcards, a switch, a list file.
const std::vector<std::string> awkwardNames{"*.txt", "a?.txt", "-x.txt", "@list.txt"};

// Archives are packed from scratch/src as it stands at that moment, so a test that adds a file
// there has to do it before calling make or reference.
struct SevenZipRun : ::testing::Test {
    ScratchFolder scratch;
    std::filesystem::path dest = scratch / "dest";
    ScriptedInteraction interaction;

    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running.
        if (!toolAvailable("7zz"))
            GTEST_SKIP() << "7zz missing";
        std::filesystem::create_directory(dest);
        interaction.destination = dest;
        const std::filesystem::path src = scratch / "src";
        std::filesystem::create_directories(src / "docs/sub");
        writeFile(src / "docs/a.txt", std::string(100000, 'a'));
        writeFile(src / "docs/sub/b.txt", "bee");
        writeFile(src / "top.txt", "top");
        writeFile(src / "ab.txt", "ab");
        // The content includes the name, so a mix-up between *.txt and another file shows when the
        // results are compared.
        for (const std::string& name : awkwardNames)
            writeFile(src / name, "awkward " + name);
        // An uncommon mode, so a mode that was lost or replaced by a default shows in the
        // comparison.
        std::filesystem::permissions(src / "top.txt", std::filesystem::perms(0750));
        // Our writers never restore setuid; 7zz would.
        std::filesystem::permissions(src / "ab.txt", std::filesystem::perms(04755));
        // The folder is read-only, so an extraction has to write b.txt into it before applying
        // this mode.
        std::filesystem::permissions(src / "docs/sub", std::filesystem::perms(0500));
        // Comes after the writes, because creating files changes the dates of their folders. The
        // fixed date makes a time zone mistake visible.
        ASSERT_EQ(runCommand("cd '" + src.string() + "' && touch -d '2021-03-04 05:06:07 UTC' docs/a.txt docs/sub docs top.txt"), 0);
    }

    // The fixture's files in an archive of that name, made by 7zz with these switches.
    std::filesystem::path make(const std::string& name, const std::string& switches)
    {
        std::filesystem::create_directories(scratch / "archives");
        const std::filesystem::path archive = scratch / "archives" / name;
        // The shell expands the star to the top-level names, and the double dash keeps -x.txt and
        // @list.txt from being taken as a switch and a list file.
        EXPECT_EQ(runCommand("cd '" + (scratch / "src").string() + "' && 7zz a -bd " + switches + " '" + archive.string() + "' -- * >/dev/null"), 0);
        return archive;
    }

    // Builds a new ExtractionRun for this call, so runs share nothing but the interaction with its
    // queue and records.
    RunOutcome run(const std::filesystem::path& archive, const std::vector<std::string>& items, ExtractorSettings settings = {})
    {
        return ExtractionRun(interaction, std::move(settings)).run(archive, items);
    }

    // What the libarchive writer makes of the same files, unencrypted.
    FolderSnapshot reference(const std::vector<std::string>& items)
    {
        // Has the same file name as the encrypted archives, because a whole extraction names its
        // folder after the archive: both sides then have pack at the top.
        const std::filesystem::path plain = make("plain/pack.7z", "");
        const std::filesystem::path folder = scratch / "reference";
        std::filesystem::create_directories(folder);
        // A separate interaction keeps the events of the reference run out of those the test
        // counts.
        ScriptedInteraction quiet;
        Extractor extractor(quiet);
        if (items.empty())
            extractor.extractArchive(plain, folder, std::string("unused"));
        else
            extractor.extractItems(items, plain, folder, std::string("unused"));
        return snapshotOf(folder);
    }

    // Compares whole strings, so "password" does not include "password wrong".
    std::size_t asked(const char* event) const { return static_cast<std::size_t>(std::count(interaction.events.begin(), interaction.events.end(), event)); }
};

// The folder a whole extraction makes for the archive's several top-level items records no
// date of its own: it has the time it was made, which differs between the run and the
// reference whenever a second turns between them.
FolderSnapshot withoutTheMadeFolderDate(FolderSnapshot snapshot)
{
    // Selected items come without a pack folder, and the snapshot then passes through unchanged.
    if (const auto made = snapshot.find("pack"); made != snapshot.end() && made->second.kind == 'd')
        made->second.mtime = 0;
    return snapshot;
}

// The keys are relative to the folder, so trees in two places can be compared. The mask keeps
// setuid in view, which is how a restored 04755 on ab.txt would be noticed.
std::map<std::string, unsigned> modesIn(const std::filesystem::path& folder)
{
    std::map<std::string, unsigned> modes;
    for (auto it = std::filesystem::recursive_directory_iterator(folder); it != std::filesystem::recursive_directory_iterator(); ++it) {
        struct stat info;
        ::lstat(it->path().c_str(), &info);
        modes[it->path().lexically_relative(folder).string()] = info.st_mode & 07777;
    }
    return modes;
}

}  // namespace

// Extracts the selections from an archive with readable headers and from one whose headers are
// encrypted too (-mhe=on). The result must equal the reference made with the same item list, and
// the modes are compared as well.
TEST_F(SevenZipRun, TheRightPasswordExtractsWhatTheLibarchiveWriterWouldWriteUnencrypted)
{
    const struct {
        const char* name;
        std::vector<std::string> items;
    } selections[] = {
        {"whole", {}},
        {"a folder", {"docs"}},
        {"a file deep down and one on top", {"docs/sub/b.txt", "top.txt"}},
        // Taken literally: "*.txt" is the one file of that name, not every .txt file.
        {"awkward names", awkwardNames},
    };
    // The tool prints local times; ours must not move with the time zone.
    struct ZoneScope {
        // This initialiser runs before the constructor body, so the old value is saved before it
        // is replaced.
        std::optional<std::string> previous = std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
        // In POSIX notation JST-9 is nine hours ahead of UTC, so 05:06:07 UTC is 14:06:07 local
        // time, and a mix-up would move the dates by nine hours.
        ZoneScope() { ::setenv("TZ", "JST-9", 1); }
        ~ZoneScope() { previous ? ::setenv("TZ", previous->c_str(), 1) : ::unsetenv("TZ"); }
    } zone;
    for (const char* switches : {"-psecret", "-psecret -mhe=on"}) {
        // Two folders let both archives be called pack.7z without the second make updating the
        // first.
        const std::filesystem::path archive = make(std::string(switches).find("mhe") != std::string::npos ? "hdr/pack.7z" : "enc/pack.7z", switches);
        for (const auto& selection : selections) {
            SCOPED_TRACE(std::string(switches) + ", " + selection.name);
            // The tree may contain docs/sub with mode 0500, which would stop a plain remove_all
            // for an ordinary user. The reference is emptied too, as files of the previous
            // selection would otherwise stay in its snapshot.
            removeTree(dest);
            removeTree(scratch / "reference");
            std::filesystem::create_directory(dest);
            interaction.events.clear();
            interaction.passwords = {"secret"};
            EXPECT_EQ(run(archive, selection.items), RunOutcome::completed);
            // Asked once, before the engine started, and never told it was wrong.
            EXPECT_EQ(asked("password"), 1u);
            EXPECT_EQ(asked("password wrong"), 0u);
            const auto progress = std::find_if(interaction.events.begin(), interaction.events.end(), [](const std::string& event) { return event.starts_with("progress"); });
            // Both iterators point into one vector, so the smaller one is the earlier event: the
            // question precedes the first progress message.
            EXPECT_LT(std::find(interaction.events.begin(), interaction.events.end(), "password"), progress);
            EXPECT_EQ(withoutTheMadeFolderDate(snapshotOf(dest)), withoutTheMadeFolderDate(reference(selection.items)));
            EXPECT_EQ(modesIn(dest), modesIn(scratch / "reference"));
        }
    }
}

TEST_F(SevenZipRun, WrongAndEmptyPasswordsAskAgainAndLeaveNothingBehind)
{
    for (const char* switches : {"-psecret", "-psecret -mhe=on"}) {
        const std::filesystem::path archive = make(std::string(switches).find("mhe") != std::string::npos ? "hdr/pack.7z" : "enc/pack.7z", switches);
        for (const std::vector<std::string>& items : {std::vector<std::string>{}, std::vector<std::string>{"docs", "top.txt"}}) {
            SCOPED_TRACE(std::string(switches) + (items.empty() ? ", whole" : ", items"));
            interaction.events.clear();
            // Two answers serve three questions: the first gets "wrong", the second gets the empty
            // password, and the third finds the queue empty, which cancels. That gives one
            // "password" and two "password wrong".
            interaction.passwords = {"wrong", ""};
            EXPECT_EQ(run(archive, items), RunOutcome::passwordNotGiven);
            EXPECT_EQ(asked("password"), 1u);
            EXPECT_EQ(asked("password wrong"), 2u);
            EXPECT_TRUE(namesIn(dest).empty()) << "no target, no staging folder";

            interaction.events.clear();
            // An empty password counts as a wrong one and not as a cancel, so there is one
            // repeated question before "secret" succeeds.
            interaction.passwords = {"", "secret"};
            EXPECT_EQ(run(archive, items), RunOutcome::completed);
            EXPECT_EQ(asked("password wrong"), 1u);
            // A whole extraction puts its files into pack, while selected items land directly in
            // dest.
            EXPECT_EQ(readFile(dest / (items.empty() ? "pack/top.txt" : "top.txt")), "top");
            removeTree(dest);
            std::filesystem::create_directory(dest);
        }
    }
}

TEST_F(SevenZipRun, DamagedEncryptedDataIsDamageNotAWrongPasswordAndLeavesNothing)
{
    // Two blocks: the first decrypts whole, so the password is right and the second block,
    // overwritten in its middle, is damage.
    writeFile(scratch / "src/zz-last.bin", std::string(30000, 'z'));
    for (const char* switches : {"-psecret -ms=off -mx=0", "-psecret -ms=off -mx=0 -mhe=on"}) {
        SCOPED_TRACE(switches);
        const std::filesystem::path archive = make(std::string(switches).find("mhe") != std::string::npos ? "hdr/pack.7z" : "enc/pack.7z", switches);
        // Opening for both reading and writing keeps the existing bytes; writing alone would empty
        // the file.
        std::fstream file(archive, std::ios::in | std::ios::out | std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The last file's data sits just before the headers at the end.
        const std::size_t at = bytes.rfind(std::string(1, bytes[bytes.size() / 2]), bytes.size() - 2000);
        // The cap keeps the start of the write at least 20000 bytes before the end, clear of the
        // headers there. Seeking works after reading everything because the iterators took the
        // bytes straight from the buffer and left the stream's state alone.
        file.seekp(static_cast<std::streamoff>(std::min(at, bytes.size() - 20000)));
        file.write(std::string(64, '\x5A').data(), 64);
        file.close();
        for (const std::vector<std::string>& items : {std::vector<std::string>{}, std::vector<std::string>{"zz-last.bin", "top.txt"}}) {
            interaction.reports.clear();
            // One answer should do. The second is there to be used if the damage were taken for a
            // wrong password, and the outcome would then not be a plain failure with its report.
            interaction.passwords = {"secret", "secret"};
            EXPECT_EQ(run(archive, items), RunOutcome::failed);
            ASSERT_EQ(interaction.reports.size(), 1u);
            EXPECT_EQ(interaction.reports[0].messageText, "Damaged archive");
            EXPECT_TRUE(namesIn(dest).empty()) << "no target, no staging folder";
        }
    }
}

TEST_F(SevenZipRun, ThePasswordReachesTheToolOnItsInputNeverItsCommandLine)
{
    // A stand-in that writes down every command line it is given, as /proc/PID/cmdline
    // shows it to any user, and hands its input on to the real tool.
    const std::filesystem::path wrapper = scratch / "7zz-wrapper";
    const std::filesystem::path log = scratch / "command-lines";
    // In the script $$ is its own process id. Arguments in cmdline are separated by zero bytes,
    // which tr turns into spaces. With exec the real tool takes over the same process, so input
    // and exit status pass through unchanged.
    writeFile(wrapper, "#!/bin/sh\ntr '\\0' ' ' </proc/$$/cmdline >>'" + log.string() + "'\necho >>'" + log.string() + "'\nexec 7zz \"$@\"\n");
    std::filesystem::permissions(wrapper, std::filesystem::perms(0700));
    ExtractorSettings settings;
    settings.sevenZipTool = wrapper;
    // Accented letters, inner spaces and a space at the end show whether the password arrives byte
    // for byte. Its first three characters are what the log is searched for.
    const std::string password = "pw-\u00E9t\u00E9 with spaces ";
    // Packing does put the password on a command line, but it calls 7zz directly and not the
    // wrapper, so it leaves no trace in the log.
    ASSERT_EQ(runCommand("cd '" + (scratch / "src").string() + "' && 7zz a -bd -mhe=on '-p" + password + "' ../pw.7z top.txt docs >/dev/null"), 0);
    interaction.passwords = {password};
    EXPECT_EQ(run(scratch / "pw.7z", {"docs"}, settings), RunOutcome::completed);
    EXPECT_EQ(readFile(dest / "docs/sub/b.txt"), "bee");
    const std::string lines = readFile(log);
    // Finding the extract command proves that the wrapper was used; an empty log would satisfy the
    // two checks after this one.
    EXPECT_NE(lines.find(" x "), std::string::npos) << lines;
    EXPECT_EQ(lines.find("pw-"), std::string::npos) << lines;
    EXPECT_EQ(lines.find(" -p"), std::string::npos) << lines;
}

// Encrypted headers hide even the member names, so nothing can be listed without the tool. The run
// has to end with a report, although the password given is the right one.
TEST_F(SevenZipRun, WithoutTheToolAnEncryptedListingStaysUnsupported)
{
    const std::filesystem::path archive = make("hdr/pack.7z", "-psecret -mhe=on");
    ExtractorSettings settings;
    // Nothing is created at this path, so there is no tool to start.
    settings.sevenZipTool = scratch / "no-7zz";
    for (const std::vector<std::string>& items : {std::vector<std::string>{}, std::vector<std::string>{"docs"}}) {
        interaction.reports.clear();
        interaction.passwords = {"secret"};
        EXPECT_EQ(run(archive, items, settings), RunOutcome::failed);
        ASSERT_EQ(interaction.reports.size(), 1u);
        EXPECT_EQ(interaction.reports[0].messageText, "Unsupported encryption");
        EXPECT_TRUE(namesIn(dest).empty());
    }
}

TEST_F(SevenZipRun, LinksAndClimbingPathsWriteNothingOutsideTheDestination)
{
    // A link out of the destination, then a file through it; a path that climbs two levels.
    std::filesystem::create_directories(scratch / "outside");
    std::filesystem::create_directories(scratch / "hostile/one");
    std::filesystem::create_directories(scratch / "hostile/two/d");
    // Seen from a folder directly inside dest, such as a staging folder, this link leads to
    // scratch/outside.
    std::filesystem::create_directory_symlink("../../outside", scratch / "hostile/one/d");
    writeFile(scratch / "hostile/two/d/x", "through the link");
    writeFile(scratch / "hostile/two/evil", "climber");
    const std::filesystem::path linked = scratch / "archives/linked.7z";
    std::filesystem::create_directories(scratch / "archives");
    // One archive is built in two calls: the first stores d as a link because of -snl, and the
    // second adds d/x from a tree where d is a real folder.
    ASSERT_EQ(runCommand("cd '" + (scratch / "hostile/one").string() + "' && 7zz a -bd -snl -psecret '" + linked.string() + "' d >/dev/null && cd ../two && 7zz a -bd -psecret '" +
                         linked.string() + "' d/x >/dev/null"),
              0);
    interaction.passwords = {"secret"};
    const RunOutcome outcome = run(linked, {});
    // The exact outcome is left open. What is fixed is that outside stays empty and that dest
    // holds neither a staging folder nor a link.
    EXPECT_NE(outcome, RunOutcome::completed);
    EXPECT_TRUE(namesIn(scratch / "outside").empty());
    for (const std::string& name : namesIn(dest))
        EXPECT_EQ(name.find(".corvale"), std::string::npos) << name;
    for (const auto& [name, item] : snapshotOf(dest))
        EXPECT_NE(item.kind, 'l') << name;

    // libarchive writes any name into a 7z archive; the tool unpacks any 7z archive.
    const std::filesystem::path climbing = scratch / "archives/climbing.7z";
    // The -s option rewrites the stored name from evil to ../../evil, with commas as delimiters.
    ASSERT_EQ(runCommand("cd '" + (scratch / "hostile/two").string() + "' && bsdtar --format 7zip -s ',^evil,../../evil,' -cf '" + climbing.string() + "' evil"), 0);
    const std::filesystem::path folder = dest / "climbing";
    std::filesystem::create_directories(folder);
    // Calls the engine directly, without ExtractionRun and without a password. The item list is
    // empty, so the function that returns an empty path is a mere placeholder.
    const std::int64_t skipped = extractWithSevenZip(SevenZipTool(), {}, climbing, folder, dest, std::nullopt, [](const std::string&, bool) { return std::filesystem::path(); });
    EXPECT_EQ(skipped, 0);
    // The climbing parts are dropped, so ../../evil becomes evil inside the folder, and the entry
    // is not counted as left out.
    EXPECT_EQ(readFile(folder / "evil"), "climber");
    EXPECT_EQ(namesIn(dest), (std::vector<std::string>{"climbing/", "climbing/evil"}));
}

TEST_F(SevenZipRun, LinksComeWithTheWholeArchiveAndAreCountedAsItems)
{
    std::filesystem::create_symlink("top.txt", scratch / "src/link");
    const std::filesystem::path archive = make("enc/pack.7z", "-snl -psecret");
    // One answer for each of the two runs below.
    interaction.passwords = {"secret", "secret"};
    EXPECT_EQ(run(archive, {}), RunOutcome::completed);
    EXPECT_EQ(readFile(dest / "pack/top.txt"), "top");
    EXPECT_EQ(std::filesystem::read_symlink(dest / "pack/link"), "top.txt");
    // A link chosen as an item is left out and makes the outcome partial, while top.txt beside it
    // still arrives.
    EXPECT_EQ(run(archive, {"top.txt", "link"}), RunOutcome::partial);
    EXPECT_EQ(readFile(dest / "top.txt"), "top");
    // Looks at the name itself, so a link would be noticed even if its target were missing.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dest / "link")));
}

TEST(SevenZipListing, ReadsTheMembersAfterTheArchiveBlock)
{
    // After the line of dashes come members separated by blank lines. They cover a time with a
    // fraction, a path that contains " = ", empty values, absent keys, a folder with no mode text,
    // and lines ending in a carriage return.
    const std::string listing = "Listing archive: x.7z\n\n--\nPath = x.7z\nType = 7z\nPhysical Size = 350\n\n----------\n"
                                "Path = docs\nSize = 0\nPacked Size = 0\nModified = 2021-03-04 05:06:07.1234567\nAttributes = D drwxr-x---\nCRC = \nEncrypted = -\n\n"
                                "Path = a = b.txt\nSize = 12\nPacked Size = \nModified = 1970-01-01 00:00:01\nAttributes = A -rwsr-xr-T\nCRC = 06289FA3\nEncrypted = +\n\n"
                                "Path = link\nSize = 5\nAttributes = A lrwxrwxrwx\nEncrypted = +\n\n"
                                "Path = made on windows\nFolder = +\nAttributes = D\nModified = \n\n"
                                "Path = plain\r\nSize = 7\r\nPacked Size = 9\r\nAttributes = A\r\n";
    const std::vector<ArchiveEntry> entries = parseSevenZipListing(listing);
    // Stops the test on a wrong number, because the loop below uses the same index for entries and
    // expected.
    ASSERT_EQ(entries.size(), 5u);
    // Folders gain a slash at the end. The time is read as UTC and its fraction is dropped:
    // 05:06:07.1234567 gives 1614834367. Mode -rwsr-xr-T becomes 0754, as setuid and sticky are
    // dropped and a capital T means no execute bit. Packed sizes stay 0, even for plain, whose
    // listing says 9.
    const struct {
        const char* path;
        bool isDirectory, isSymlink, isEncrypted;
        std::uint64_t size, packed;
        unsigned permissions;
        std::uint32_t crc;
        OptionalArchiveTime modified;
    } expected[] = {
        {"docs/", true, false, false, 0, 0, 0750, 0, ArchiveTime(1614834367)},
        {"a = b.txt", false, false, true, 12, 0, 0754, 0x06289FA3, ArchiveTime(1)},
        {"link", false, true, true, 5, 0, 0777, 0, std::nullopt},
        {"made on windows/", true, false, false, 0, 0, 0, 0, std::nullopt},
        {"plain", false, false, false, 7, 0, 0, 0, std::nullopt},
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(expected[i].path);
        EXPECT_EQ(entries[i].path, expected[i].path);
        EXPECT_EQ(entries[i].isDirectory, expected[i].isDirectory);
        EXPECT_EQ(entries[i].isSymlink, expected[i].isSymlink);
        EXPECT_EQ(entries[i].isEncrypted, expected[i].isEncrypted);
        EXPECT_EQ(entries[i].uncompressedSize, expected[i].size);
        EXPECT_EQ(entries[i].compressedSize, expected[i].packed);
        EXPECT_EQ(entries[i].permissions, expected[i].permissions);
        EXPECT_EQ(entries[i].crc32, expected[i].crc);
        EXPECT_EQ(entries[i].modified, expected[i].modified);
    }
    // The archive's own block also has a Path line, so a parser that ignored the dashes would
    // report x.7z as a member.
    EXPECT_TRUE(parseSevenZipListing("Path = x.7z\nType = 7z\n").empty()) << "no member block, no members";
}

TEST(SevenZipTool, CommandLinesNameTheArchiveAndItemsLiterallyAfterTheSwitches)
{
    // These names would be read as a wildcard, a list file or a switch if the tool were free to
    // interpret them.
    const std::vector<std::string> arguments = SevenZipTool::extractArguments("-a*.7z", {"*.txt", "@list", "-x"}, "/out dir");
    const auto end = std::find(arguments.begin(), arguments.end(), "--");
    ASSERT_NE(end, arguments.end());
    // The archive comes first and the items follow in their given order. The output folder is not
    // among them, so it has to be passed before the double dash.
    EXPECT_EQ(std::vector<std::string>(end + 1, arguments.end()), (std::vector<std::string>{"-a*.7z", "*.txt", "@list", "-x"}));
    // Both lines need both switches: the double dash ends switches and list files but leaves
    // wildcards active, and -spd turns those off.
    for (const std::vector<std::string>& line : {arguments, SevenZipTool::listArguments("-a*.7z")}) {
        EXPECT_NE(std::find(line.begin(), line.end(), "-spd"), line.end()) << "wildcards off";
        EXPECT_NE(std::find(line.begin(), line.end(), "--"), line.end());
        for (const std::string& argument : line)
            EXPECT_FALSE(argument.starts_with("-p")) << "no password switch";
    }
}

// The tool lists some names otherwise than it writes them: a line break as "_", a trailing
// carriage return dropped, a backslash kept in one name that our paths read as a separator.
// What it writes is what counts, so the encrypted archive comes out as the same archive
// unencrypted does through libarchive, a twin name included.
TEST_F(SevenZipRun, NamesTheListingShowsOtherwiseComeOutAsTheyAre)
{
    const std::filesystem::path src = scratch / "odd";
    std::filesystem::create_directories(src);
    // The listing shows the first two names alike, as x_y, so it cannot tell them apart. Their
    // contents differ, which shows whether each file kept its own name.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"x\ny", "line break"}, {"x_y", "its twin"}, {"trail\r", "carriage return"}, {"back\\slash", "backslash"}, {"plain", "plain"},
    };
    for (const auto& [name, content] : files)
        writeFile(src / name, content);
    // These archives have different names, so their whole extractions land in different folders,
    // and the snapshots are taken inside those.
    const auto pack = [&](const std::string& name, const std::string& switches) {
        const std::filesystem::path archive = scratch / "archives" / name;
        std::filesystem::create_directories(archive.parent_path());
        EXPECT_EQ(runCommand("cd '" + src.string() + "' && 7zz a -bd " + switches + " '" + archive.string() + "' -- * >/dev/null"), 0);
        return archive;
    };
    const std::filesystem::path plain = pack("odd-plain.7z", "");
    const std::filesystem::path locked = pack("odd-locked.7z", "-psecret");
    const std::filesystem::path hidden = pack("odd-hidden.7z", "-psecret -mhe=on");

    const std::filesystem::path reference = scratch / "reference";
    std::filesystem::create_directories(reference);
    ScriptedInteraction quiet;
    Extractor(quiet).extractArchive(plain, reference, std::string("unused"));
    // "back" is a folder no entry records: it has the time it was made, which differs between
    // two runs whenever a second turns between them.
    const auto withoutMadeFolderDate = [](FolderSnapshot snapshot) {
        // The folder back comes from splitting back\slash at the backslash.
        if (const auto made = snapshot.find("back"); made != snapshot.end())
            made->second.mtime = 0;
        return snapshot;
    };
    const FolderSnapshot expected = withoutMadeFolderDate(snapshotOf(reference / "odd-plain"));
    // Five files, the backslash read as a separator as in every name of ours.
    ASSERT_EQ(expected.count("x\ny") + expected.count("x_y") + expected.count("trail\r") + expected.count("back/slash"), 4u);
    for (const std::filesystem::path& archive : {locked, hidden}) {
        SCOPED_TRACE(archive.filename().string());
        const std::filesystem::path out = scratch / ("out-" + archive.stem().string());
        std::filesystem::create_directories(out);
        // The password is passed in directly, so no answer has to be queued in quiet.
        Extractor(quiet).extractArchive(archive, out, std::string("secret"));
        EXPECT_EQ(withoutMadeFolderDate(snapshotOf(out / archive.stem())), expected);
    }
    // Selected, the twins stay apart too.
    const std::filesystem::path items = scratch / "items";
    std::filesystem::create_directories(items);
    Extractor(quiet).extractItems({"x\ny", "x_y"}, locked, items, std::string("secret"));
    EXPECT_EQ(readFile(items / "x\ny"), "line break");
    EXPECT_EQ(readFile(items / "x_y"), "its twin");
}

namespace {

// Whether anything in the folder is a staging folder of ours.
bool holdsStaging(const std::filesystem::path& folder)
{
    // Looks just at the direct children of the folder, not further down.
    for (const auto& item : std::filesystem::directory_iterator(folder))
        if (item.path().filename().string().rfind(".corvale-7z-", 0) == 0)
            return true;
    return false;
}

}  // namespace

// Stopped while the tool works (Ctrl-C, a logout), the run ends the tool and takes the
// staging folder with the plaintext in it; a staging folder that a killed run left (nothing of
// ours ran to remove it) goes at the next run into the same place.
TEST_F(SevenZipRun, AStoppedOrKilledRunLeavesNoPlaintextBehind)
{
    const std::filesystem::path archive = make("enc/pack.7z", "-psecret");
    // The real tool, slowed down once it has written everything.
    const std::filesystem::path slow = scratch / "slow-7zz";
    // The first argument x marks an extraction; other commands go straight to the tool. After
    // extracting, the script writes its process id to tool.pid, the sign that the output is
    // waiting in staging, and then becomes a sleep under the same id, so the tool seems still at
    // work.
    writeFile(slow, "#!/bin/sh\nif [ \"$1\" = x ]; then /usr/bin/7zz \"$@\"; echo $$ > '" + (scratch / "tool.pid").string() +
                        "'; exec sleep 60; fi\nexec /usr/bin/7zz \"$@\"\n");
    std::filesystem::permissions(slow, std::filesystem::perms(0755));
    // Shared with the settings, so cancelling here reaches the extraction running on the other
    // thread.
    const auto flag = std::make_shared<CancellationFlag>();
    ExtractorSettings settings;
    settings.sevenZipTool = slow;
    settings.cancellation = flag;
    ScriptedInteraction quiet;
    // Set by the worker and read after join, so the two threads do not touch it at the same time.
    std::exception_ptr failure;
    std::thread run([&] {
        try {
            Extractor(quiet, settings).extractArchive(archive, dest, std::string("secret"));
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // Polls for the process id file up to 3000 times with 5 ms between, about 15 seconds, so a
    // tool that never gets that far cannot hang the test.
    for (int i = 0; i < 3000 && !std::filesystem::exists(scratch / "tool.pid"); ++i)
        ::usleep(5000);
    EXPECT_TRUE(holdsStaging(dest)) << "the tool was to be caught while its output waited in staging";
    flag->cancel();
    run.join();
    ASSERT_TRUE(failure);
    // A stop has to be recognisable as one, so that it can be told from an ordinary failure.
    EXPECT_TRUE(describeFailure(failure).cancelled);
    EXPECT_FALSE(holdsStaging(dest));
    // Wider than the staging check: an unfinished pack folder would fail here too.
    EXPECT_TRUE(std::filesystem::is_empty(dest)) << "a stopped whole extraction leaves nothing";

    // What a killed run leaves: a staging folder named after a process that is gone.
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    // The child was reaped above, so its id no longer belongs to a process, and the name has the
    // staging prefix, that id and a further part.
    const std::filesystem::path stale = dest / (".corvale-7z-" + std::to_string(gone) + "-AbC123");
    std::filesystem::create_directories(stale / "docs");
    writeFile(stale / "docs/a.txt", "plaintext left by a killed run");
    // Uses default settings again, so neither the slow script nor the cancelled flag is involved.
    // The run both clears the stale folder and extracts as usual.
    Extractor(quiet).extractArchive(archive, dest, std::string("secret"));
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_EQ(readFile(dest / "pack/top.txt"), "top");
}
