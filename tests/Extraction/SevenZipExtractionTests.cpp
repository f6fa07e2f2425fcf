/*
 * Extracts 7z archives, encrypted ones above all, and compares the result with what the in-process
 * writer makes of the same files stored without encryption. The fixture prepares source files, a
 * destination and a ScriptedInteraction; make packs the files with 7zz, run extracts them, and
 * reference supplies the expected tree. The interaction keeps its events, reports and unused
 * answers between runs, so a loop has to reset what it checks. The last two tests need no tool and
 * check the listing parser and the command lines directly.
 */
#include "ArchiveCore/ArchiveErrors.h"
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

using namespace corvale;
using namespace corvale::test;

namespace {

// Names that mean something to 7zz's command line: wildcards, a switch, a list file.
const std::vector<std::string> awkwardNames{"*.txt", "a?.txt", "-x.txt", "@list.txt"};

struct SevenZipRun : ::testing::Test {
    ScratchFolder scratch;
    std::filesystem::path dest = scratch / "dest";
    ScriptedInteraction interaction;

    void SetUp() override
    {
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
        for (const std::string& name : awkwardNames)
            writeFile(src / name, "awkward " + name);
        std::filesystem::permissions(src / "top.txt", std::filesystem::perms(0750));
        // Our writers never restore setuid; 7zz would.
        std::filesystem::permissions(src / "ab.txt", std::filesystem::perms(04755));
        // The folder loses its write permission after b.txt is in it. Dates follow in the last
        // step, since creating files inside docs and docs/sub would move the folders' dates again.
        std::filesystem::permissions(src / "docs/sub", std::filesystem::perms(0500));
        ASSERT_EQ(runCommand("cd '" + src.string() + "' && touch -d '2021-03-04 05:06:07 UTC' docs/a.txt docs/sub docs top.txt"), 0);
    }

    // The fixture's files in an archive of that name, made by 7zz with these switches.
    std::filesystem::path make(const std::string& name, const std::string& switches)
    {
        std::filesystem::create_directories(scratch / "archives");
        const std::filesystem::path archive = scratch / "archives" / name;
        // The shell expands * inside src. The -- before it makes 7zz take names such as -x.txt and
        // @list.txt as files and not as a switch or a list.
        EXPECT_EQ(runCommand("cd '" + (scratch / "src").string() + "' && 7zz a -bd " + switches + " '" + archive.string() + "' -- * >/dev/null"), 0);
        return archive;
    }

    RunOutcome run(const std::filesystem::path& archive, const std::vector<std::string>& items, ExtractorSettings settings = {})
    {
        return ExtractionRun(interaction, std::move(settings)).run(archive, items);
    }

    // What the libarchive writer makes of the same files, unencrypted.
    FolderSnapshot reference(const std::vector<std::string>& items)
    {
        // Uses the same stem, pack, as the encrypted archives, so the folder made by a whole
        // extraction has the same name in both trees.
        const std::filesystem::path plain = make("plain/pack.7z", "");
        const std::filesystem::path folder = scratch / "reference";
        std::filesystem::create_directories(folder);
        ScriptedInteraction quiet;
        Extractor extractor(quiet);
        if (items.empty())
            extractor.extractArchive(plain, folder, std::string("unused"));
        else
            extractor.extractItems(items, plain, folder, std::string("unused"));
        return snapshotOf(folder);
    }

    std::size_t asked(const char* event) const { return static_cast<std::size_t>(std::count(interaction.events.begin(), interaction.events.end(), event)); }
};

// The folder a whole extraction makes for the archive's several top-level items records no
// date of its own: it has the time it was made, which differs between the run and the
// reference whenever a second turns between them.
FolderSnapshot withoutTheMadeFolderDate(FolderSnapshot snapshot)
{
    // Acts on the copy passed in. Chosen items land in dest directly, so without a pack folder the
    // snapshot comes back unchanged.
    if (const auto made = snapshot.find("pack"); made != snapshot.end() && made->second.kind == 'd')
        made->second.mtime = 0;
    return snapshot;
}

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
        // Initialised before the constructor body changes TZ, and copied into a string because
        // setenv may invalidate what getenv returned. Empty means TZ was unset and must be unset
        // again.
        std::optional<std::string> previous = std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
        // JST-9 is nine hours ahead of UTC, so a local time taken for UTC would put the dates off
        // by 32400 seconds.
        ZoneScope() { ::setenv("TZ", "JST-9", 1); }
        ~ZoneScope() { previous ? ::setenv("TZ", previous->c_str(), 1) : ::unsetenv("TZ"); }
    } zone;
    for (const char* switches : {"-psecret", "-psecret -mhe=on"}) {
        // -mhe=on encrypts the headers too, so even the names need the password. The variants lie
        // in folders of their own because both must be called pack.7z.
        const std::filesystem::path archive = make(std::string(switches).find("mhe") != std::string::npos ? "hdr/pack.7z" : "enc/pack.7z", switches);
        for (const auto& selection : selections) {
            SCOPED_TRACE(std::string(switches) + ", " + selection.name);
            removeTree(dest);
            removeTree(scratch / "reference");
            std::filesystem::create_directory(dest);
            interaction.events.clear();
            // There is one answer: a second question would find the deque empty and be answered
            // with a cancel.
            interaction.passwords = {"secret"};
            EXPECT_EQ(run(archive, selection.items), RunOutcome::completed);
            // Asked once, before the engine started, and never told it was wrong.
            EXPECT_EQ(asked("password"), 1u);
            EXPECT_EQ(asked("password wrong"), 0u);
            const auto progress = std::find_if(interaction.events.begin(), interaction.events.end(), [](const std::string& event) { return event.starts_with("progress"); });
            EXPECT_LT(std::find(interaction.events.begin(), interaction.events.end(), "password"), progress);
            EXPECT_EQ(withoutTheMadeFolderDate(snapshotOf(dest)), withoutTheMadeFolderDate(reference(selection.items)));
            // Snapshots hold no modes, so these are compared apart. ab.txt was packed as 04755,
            // and a setuid bit restored by 7zz would differ from the reference here.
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
            // Two wrong answers and then none: the first question is password, each bad answer
            // brings password wrong, and the third question finds the deque empty. That makes one
            // event of the first sort and two of the second.
            interaction.passwords = {"wrong", ""};
            EXPECT_EQ(run(archive, items), RunOutcome::passwordNotGiven);
            EXPECT_EQ(asked("password"), 1u);
            EXPECT_EQ(asked("password wrong"), 2u);
            EXPECT_TRUE(namesIn(dest).empty()) << "no target, no staging folder";

            interaction.events.clear();
            interaction.passwords = {"", "secret"};
            EXPECT_EQ(run(archive, items), RunOutcome::completed);
            EXPECT_EQ(asked("password wrong"), 1u);
            // A whole extraction puts its several top-level items into a folder named after the
            // archive; chosen items go straight into dest.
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
    // Without solid packing each file is a block of its own, and -mx=0 stores it uncompressed. The
    // name zz-last.bin sorts after the others.
    for (const char* switches : {"-psecret -ms=off -mx=0", "-psecret -ms=off -mx=0 -mhe=on"}) {
        SCOPED_TRACE(switches);
        const std::filesystem::path archive = make(std::string(switches).find("mhe") != std::string::npos ? "hdr/pack.7z" : "enc/pack.7z", switches);
        std::fstream file(archive, std::ios::in | std::ios::out | std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The last file's data sits just before the headers at the end.
        const std::size_t at = bytes.rfind(std::string(1, bytes[bytes.size() / 2]), bytes.size() - 2000);
        // min keeps the write at least 20000 bytes before the end, which falls inside the 30000
        // bytes of zz-last.bin as long as the headers take less than 20000. A seek is also
        // required between reading and writing on one fstream.
        file.seekp(static_cast<std::streamoff>(std::min(at, bytes.size() - 20000)));
        file.write(std::string(64, '\x5A').data(), 64);
        file.close();
        for (const std::vector<std::string>& items : {std::vector<std::string>{}, std::vector<std::string>{"zz-last.bin", "top.txt"}}) {
            interaction.reports.clear();
            // A second copy of the right answer is ready in case the password is asked for again;
            // the outcome must still be failed, with one report.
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
    // Turns the zero bytes between the arguments into spaces and logs them as one line. exec then
    // replaces the shell, so 7zz inherits its standard input, where the password arrives.
    writeFile(wrapper, "#!/bin/sh\ntr '\\0' ' ' </proc/$$/cmdline >>'" + log.string() + "'\necho >>'" + log.string() + "'\nexec 7zz \"$@\"\n");
    std::filesystem::permissions(wrapper, std::filesystem::perms(0700));
    ExtractorSettings settings;
    settings.sevenZipTool = wrapper;
    // Accented letters, inner spaces and a trailing space have to arrive unchanged, as trimming or
    // re-encoding would make the password wrong.
    const std::string password = "pw-\u00E9t\u00E9 with spaces ";
    ASSERT_EQ(runCommand("cd '" + (scratch / "src").string() + "' && 7zz a -bd -mhe=on '-p" + password + "' ../pw.7z top.txt docs >/dev/null"), 0);
    interaction.passwords = {password};
    EXPECT_EQ(run(scratch / "pw.7z", {"docs"}, settings), RunOutcome::completed);
    EXPECT_EQ(readFile(dest / "docs/sub/b.txt"), "bee");
    const std::string lines = readFile(log);
    // Proves that an extraction was logged at all; the two checks for absence would pass on an
    // empty log.
    EXPECT_NE(lines.find(" x "), std::string::npos) << lines;
    EXPECT_EQ(lines.find("pw-"), std::string::npos) << lines;
    EXPECT_EQ(lines.find(" -p"), std::string::npos) << lines;
}

TEST_F(SevenZipRun, WithoutTheToolAnEncryptedListingStaysUnsupported)
{
    const std::filesystem::path archive = make("hdr/pack.7z", "-psecret -mhe=on");
    ExtractorSettings settings;
    // The path names no file, so the tool is unavailable although 7zz is installed. The right
    // password does not help: both selections must end in one report and leave dest empty.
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
    // From scratch/dest/linked the target ../../outside leads to scratch/outside, so a file
    // written through this link would appear in a folder the test can list.
    std::filesystem::create_directory_symlink("../../outside", scratch / "hostile/one/d");
    writeFile(scratch / "hostile/two/d/x", "through the link");
    writeFile(scratch / "hostile/two/evil", "climber");
    const std::filesystem::path linked = scratch / "archives/linked.7z";
    std::filesystem::create_directories(scratch / "archives");
    // -snl stores the link as a link. The second command adds d/x to the same archive, so it holds
    // d as a link and also a file below d.
    ASSERT_EQ(runCommand("cd '" + (scratch / "hostile/one").string() + "' && 7zz a -bd -snl -psecret '" + linked.string() + "' d >/dev/null && cd ../two && 7zz a -bd -psecret '" +
                         linked.string() + "' d/x >/dev/null"),
              0);
    interaction.passwords = {"secret"};
    const RunOutcome outcome = run(linked, {});
    EXPECT_NE(outcome, RunOutcome::completed);
    EXPECT_TRUE(namesIn(scratch / "outside").empty());
    for (const std::string& name : namesIn(dest))
        EXPECT_EQ(name.find(".corvale"), std::string::npos) << name;
    for (const auto& [name, item] : snapshotOf(dest))
        EXPECT_NE(item.kind, 'l') << name;

    // libarchive writes any name into a 7z archive; the tool unpacks any 7z archive.
    const std::filesystem::path climbing = scratch / "archives/climbing.7z";
    // The substitution stores evil under the name ../../evil, which from dest/climbing would reach
    // scratch/evil.
    ASSERT_EQ(runCommand("cd '" + (scratch / "hostile/two").string() + "' && bsdtar --format 7zip -s ',^evil,../../evil,' -cf '" + climbing.string() + "' evil"), 0);
    const std::filesystem::path folder = dest / "climbing";
    std::filesystem::create_directories(folder);
    // Calls the extraction without a run. The lambda returns an empty path, so the place of evil
    // comes from the folder argument. The two .. parts are dropped without counting the file as
    // left out.
    const std::int64_t skipped = extractWithSevenZip(SevenZipTool(), {}, climbing, folder, dest, std::nullopt, [](const std::string&, bool) { return std::filesystem::path(); });
    EXPECT_EQ(skipped, 0);
    EXPECT_EQ(readFile(folder / "evil"), "climber");
    EXPECT_EQ(namesIn(dest), (std::vector<std::string>{"climbing/", "climbing/evil"}));
}

TEST_F(SevenZipRun, LinksAreLeftOutAndCounted)
{
    std::filesystem::create_symlink("top.txt", scratch / "src/link");
    const std::filesystem::path archive = make("enc/pack.7z", "-snl -psecret");
    interaction.passwords = {"secret"};
    EXPECT_EQ(run(archive, {}), RunOutcome::partial);
    EXPECT_EQ(readFile(dest / "pack/top.txt"), "top");
    // symlink_status looks at the link itself, so a link whose target is gone would still be seen.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dest / "pack/link")));
}

TEST(SevenZipListing, ReadsTheMembersAfterTheArchiveBlock)
{
    // The Path above the dashed line belongs to the archive, and members begin after it. The cases
    // cover a name containing the separator, empty and absent fields, folders with and without a
    // Folder field, and carriage returns at line ends.
    const std::string listing = "Listing archive: x.7z\n\n--\nPath = x.7z\nType = 7z\nPhysical Size = 350\n\n----------\n"
                                "Path = docs\nSize = 0\nPacked Size = 0\nModified = 2021-03-04 05:06:07.1234567\nAttributes = D drwxr-x---\nCRC = \nEncrypted = -\n\n"
                                "Path = a = b.txt\nSize = 12\nPacked Size = \nModified = 1970-01-01 00:00:01\nAttributes = A -rwsr-xr-T\nCRC = 06289FA3\nEncrypted = +\n\n"
                                "Path = link\nSize = 5\nAttributes = A lrwxrwxrwx\nEncrypted = +\n\n"
                                "Path = made on windows\nFolder = +\nAttributes = D\nModified = \n\n"
                                "Path = plain\r\nSize = 7\r\nPacked Size = 9\r\nAttributes = A\r\n";
    const std::vector<ArchiveEntry> entries = parseSevenZipListing(listing);
    // Stops the test on another count, since the loop below indexes the table of five by the
    // number of entries.
    ASSERT_EQ(entries.size(), 5u);
    // A folder gets a final / and the first separator ends the key, so a = b.txt stays whole.
    // 2021-03-04 05:06:07 read as UTC gives 1614834367, with the fraction dropped. In -rwsr-xr-T,
    // s includes execute and T does not, so the mode is 0754 without the special bits. Missing
    // modes and CRCs give 0, missing dates no value.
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
    EXPECT_TRUE(parseSevenZipListing("Path = x.7z\nType = 7z\n").empty()) << "no member block, no members";
}

TEST(SevenZipTool, CommandLinesNameTheArchiveAndItemsLiterallyAfterTheSwitches)
{
    // The archive and the items look like switches, wildcards or list files, so they have to
    // follow -- unchanged, the archive first.
    const std::vector<std::string> arguments = SevenZipTool::extractArguments("-a*.7z", {"*.txt", "@list", "-x"}, "/out dir");
    const auto end = std::find(arguments.begin(), arguments.end(), "--");
    ASSERT_NE(end, arguments.end());
    EXPECT_EQ(std::vector<std::string>(end + 1, arguments.end()), (std::vector<std::string>{"-a*.7z", "*.txt", "@list", "-x"}));
    for (const std::vector<std::string>& line : {arguments, SevenZipTool::listArguments("-a*.7z")}) {
        // -- ends the switches and list files but leaves wildcard matching on, so -spd is needed
        // as well.
        EXPECT_NE(std::find(line.begin(), line.end(), "-spd"), line.end()) << "wildcards off";
        EXPECT_NE(std::find(line.begin(), line.end(), "--"), line.end());
        for (const std::string& argument : line)
            EXPECT_FALSE(argument.starts_with("-p")) << "no password switch";
    }
}
