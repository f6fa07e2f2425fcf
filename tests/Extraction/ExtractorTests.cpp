/*
 * Runs the extractor on archives built on the spot and checks what it leaves on disk, which
 * failure it throws and what it showed meanwhile. A test writes an archive into a scratch folder,
 * extracts it whole or by selected items into a destination, then compares a snapshot of the
 * names, contents, dates or permissions there. Whole archives are expected in a folder of their
 * own and selected items directly in the destination, with a number added when the name is taken.
 * Many tests use one archive in several formats or both ways of extracting, so that these must
 * agree on results and on clean-up.
 */
#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/ArchiveFormat.h"
#include "ArchiveCore/NotRegularFileError.h"
#include "ArchiveCore/ZipDirectoryReader.h"
#include "Extraction/Extractor.h"
#include "Extraction/ExtractorError.h"
#include "Extraction/FileSystemOps.h"
#include "tests/Extraction/FolderSnapshot.h"
#include "tests/Extraction/ScriptedInteraction.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LibArchiveWriter.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ZipBuilder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace corvale;
using namespace corvale::test;

namespace {

using Member = ArchiveMember;

// Shared by the tests below. dest is initialised from scratch, so scratch must stay declared
// before it. The interaction gathers events over all calls a test makes, which is why some tests
// count two closes and others demand that no event came at all.
struct ExtractorTest : ::testing::Test {
    ScratchFolder scratch;
    std::filesystem::path dest = scratch / "dest";
    ScriptedInteraction interaction;
    ExtractorSettings settings;
    void SetUp() override { std::filesystem::create_directory(dest); }

    // Builds a new Extractor for each call, so nothing an earlier run kept inside one can carry
    // over; a test changes interaction before calling this.
    Extractor extractor() { return Extractor(interaction, settings); }

    // Returns a copy of the expected exception, so that a test can look at its fields after the
    // call. An exception of another type passes through and fails the test. When nothing is thrown
    // there is no Error to return, so the failure is recorded and a logic_error ends the test.
    template <typename Error, typename Call>
    Error failure(Call call)
    {
        try {
            call();
        } catch (const Error& error) {
            return error;
        }
        ADD_FAILURE() << "no such failure";
        throw std::logic_error("no failure");
    }

    // One entry in a subfolder and one at the top level, so the archive has no single root folder.
    std::filesystem::path smallZip(const std::string& name)
    {
        ZipBuilder builder;
        builder.add("docs/a.txt", "alpha", 8);
        builder.add("top.txt", "top", 0);
        return builder.write(scratch / name);
    }
};

}  // namespace

// With "Docs" and "Docs 2" taken, the archive must land in "Docs 3", and even the empty "Docs 2"
// must not be reused.
TEST_F(ExtractorTest, WholeZipLandsInTheNextFreeFolderAndLeavesOthersAlone)
{
    const auto zip = smallZip("Docs.zip");
    std::filesystem::create_directories(dest / "Docs");
    std::filesystem::create_directories(dest / "Docs 2");
    writeFile(dest / "Docs" / "mine.txt", "mine");
    interaction.workOffThread = true;
    extractor().extractArchive(zip, dest, std::nullopt);
    // Names are sorted with the folder slash already attached, and a space sorts before a slash,
    // so "Docs 2/" comes ahead of "Docs/".
    EXPECT_EQ(namesIn(dest), (std::vector<std::string>{"Docs 2/", "Docs 3/", "Docs 3/docs/", "Docs 3/docs/a.txt", "Docs 3/top.txt", "Docs/", "Docs/mine.txt"}));
    EXPECT_EQ(interaction.events, (std::vector<std::string>{"progress Extracting \u201CDocs.zip\u201D\u2026", "close"}));
    // The extraction must have run as one piece of work, on a thread other than the one that
    // called the extractor.
    ASSERT_EQ(interaction.workThreads.size(), 1u);
    EXPECT_NE(interaction.workThreads[0], std::this_thread::get_id());
}

// The single file is named after the archive without ".gz", not after the member "x". The second
// run finds "notes.txt" taken and puts the number before the extension: "notes 2.txt". A password
// for an archive that needs none must do no harm.
TEST_F(ExtractorTest, TarballsGetAFolderAndCompressedFilesBecomeOneFile)
{
    writeArchive(scratch / "photos.tar.gz", ArchiveLayout::tarGz, {Member::file("p/1.jpg", "jpeg", 1600000000)});
    writeArchive(scratch / "notes.txt.gz", ArchiveLayout::rawGz, {Member::file("x", "notes")});
    extractor().extractArchive(scratch / "photos.tar.gz", dest, std::nullopt);
    extractor().extractArchive(scratch / "notes.txt.gz", dest, "unused password");
    extractor().extractArchive(scratch / "notes.txt.gz", dest, std::nullopt);
    const FolderSnapshot snapshot = snapshotOf(dest);
    EXPECT_EQ(namesIn(dest), (std::vector<std::string>{"notes 2.txt", "notes.txt", "photos/", "photos/p/", "photos/p/1.jpg"}));
    EXPECT_EQ(snapshot.at("photos/p/1.jpg").mtime, 1600000000);
    EXPECT_EQ(snapshot.at("notes 2.txt").content, "notes");
}

TEST_F(ExtractorTest, AWholeArchiveThatFailsTakesItsFolderAndSaysWhy)
{
    writeArchive(scratch / "big.tar.gz", ArchiveLayout::tarGz, {Member::file("a", std::string(300000, 'a')), Member::file("b", std::string(300000, 'b'))});
    const std::string whole = readFile(scratch / "big.tar.gz");
    // Half of the compressed file still begins as a proper gzip stream, so the failure comes while
    // reading on, not when the format is recognised.
    writeFile(scratch / "damaged.tar.gz", whole.substr(0, whole.size() / 2));
    const auto error = failure<LibArchiveError>([&] { extractor().extractArchive(scratch / "damaged.tar.gz", dest, std::nullopt); });
    EXPECT_EQ(error.code(), LibArchiveError::Code::failed);
    EXPECT_EQ(error.problem().kind(), ArchiveProblem::Kind::damaged) << error.raw();
    // A ZIP by its first bytes, whatever its name, goes to our own reader.
    writeFile(scratch / "damaged.jar", "PK\x03\x04 this is not really a zip archive at all");
    EXPECT_THROW(extractor().extractArchive(scratch / "damaged.jar", dest, std::nullopt), ZipError);
    EXPECT_TRUE(namesIn(dest).empty());
    // One close for each of the two failed runs: the progress display must go away on failure too.
    EXPECT_EQ(interaction.count("close"), 2u);
}

// Opening a pipe for reading blocks until somebody writes to it, so the kind of file has to be
// checked before the archive is opened; otherwise this test would hang rather than fail.
TEST_F(ExtractorTest, APathThatIsNoRegularFileIsRefusedAtOnce)
{
    ASSERT_EQ(::mkfifo((scratch / "pipe.zip").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((scratch / "pipe.tar").c_str(), 0600), 0);
    std::filesystem::create_directory(scratch / "folder.7z");
    for (const char* name : {"pipe.zip", "pipe.tar", "folder.7z"}) {
        for (bool whole : {true, false}) {
            SCOPED_TRACE(std::string(name) + (whole ? " whole" : " items"));
            try {
                if (whole)
                    extractor().extractArchive(scratch / name, dest, std::nullopt);
                else
                    extractor().extractItems({"a"}, scratch / name, dest, std::nullopt);
                // Does not end the test, so the remaining combinations of the three names and two
                // ways of extracting still run.
                ADD_FAILURE() << "no failure";
            } catch (const NotRegularFileError& error) {
                EXPECT_EQ(std::string(error.what()), "\u201C" + (scratch / name).string() + "\u201D is not a regular file.");
            }
        }
    }
    // The refusal comes before any progress is shown, so there is no close to expect either.
    EXPECT_TRUE(interaction.events.empty());
    EXPECT_TRUE(namesIn(dest).empty());
}

TEST_F(ExtractorTest, MissingArchiveFailsBeforeAnythingIsShownOrWritten)
{
    for (bool whole : {true, false}) {
        const auto error = failure<ExtractorError>([&] {
            if (whole)
                extractor().extractArchive(scratch / "gone.zip", dest, std::nullopt);
            else
                extractor().extractItems({"a"}, scratch / "gone.zip", dest, std::nullopt);
        });
        // The error carries the path of the archive as its text, and both ways of extracting must
        // report it alike.
        EXPECT_EQ(error.code(), ExtractorError::Code::missingArchive);
        EXPECT_EQ(error.text(), (scratch / "gone.zip").string());
    }
    EXPECT_TRUE(interaction.events.empty());
    EXPECT_TRUE(namesIn(dest).empty());
}

TEST_F(ExtractorTest, LibArchiveFailuresDeleteOnlyWhatTheCallMade)
{
    if (!toolAvailable("zip"))
        GTEST_SKIP() << "zip missing";
    std::filesystem::create_directories(scratch / "src/docs");
    writeFile(scratch / "src/docs/a.txt", "secret text");
    writeFile(scratch / "src/top.txt", "top");
    ASSERT_EQ(runCommand("cd '" + (scratch / "src").string() + "' && zip -q -r -P pw ../Enc.zip docs top.txt"), 0);
    // The destination already holds both names that will be extracted. A clean-up that went by the
    // names in the archive, and not by what the call itself made, would delete these two.
    std::filesystem::create_directories(dest / "docs");
    writeFile(dest / "top.txt", "theirs");

    const auto whole = failure<LibArchiveError>([&] { extractor().extractArchive(scratch / "Enc.zip", dest, "wrong"); });
    EXPECT_EQ(whole.code(), LibArchiveError::Code::passwordRequired);
    const auto items = failure<LibArchiveError>([&] { extractor().extractItems({"docs", "top.txt"}, scratch / "Enc.zip", dest, "wrong"); });
    EXPECT_TRUE(items.wrong());
    // The same two entries as before both failed calls: no "Enc" folder, no numbered copies, and
    // the user's own file and folder still there.
    EXPECT_EQ(namesIn(dest), (std::vector<std::string>{"docs/", "top.txt"}));
    EXPECT_EQ(readFile(dest / "top.txt"), "theirs");

    // With the right password the items go beside the existing ones. The existing "docs" is empty,
    // yet it is not merged into: the new folder becomes "docs 2".
    extractor().extractItems({"docs", "top.txt"}, scratch / "Enc.zip", dest, "pw");
    EXPECT_EQ(readFile(dest / "docs 2/a.txt"), "secret text");
    EXPECT_EQ(readFile(dest / "top 2.txt"), "top");
}

// Which failures take what the call wrote: all of a whole archive; of selected items, what
// reading the archive failed for, while the items a full disk stopped after stay.
TEST_F(ExtractorTest, AFailureTakesTheWholeArchiveButOnlyThoseItemsTheArchiveFailedFor)
{
    // The sizes fit the limit of 20000 in the table: first.txt with 5000 bytes gets through,
    // second.txt with 400000 does not, and third.txt is never reached. That is why first.txt alone
    // stays when the disk fills during selected items.
    writeArchive(scratch / "three.tar.gz", ArchiveLayout::tarGz,
                 {Member::file("first.txt", std::string(5000, '1')), Member::file("second.txt", std::string(400000, '2')), Member::file("third.txt", "3")});
    const std::string whole = readFile(scratch / "three.tar.gz");
    writeFile(scratch / "cut.tar.gz", whole.substr(0, whole.size() / 2));
    const struct {
        const char* name;
        const char* archive;
        bool wholeArchive;
        rlim_t sizeLimit;
        const char* failure;
        std::vector<std::string> left;
    } rows[] = {
        {"whole archive, the disk fills", "three.tar.gz", true, 20000, "file", {}},
        {"whole archive, the archive breaks off", "cut.tar.gz", true, 0, "archive", {}},
        {"items, the disk fills", "three.tar.gz", false, 20000, "file", {"first.txt"}},
        {"items, the archive breaks off", "cut.tar.gz", false, 0, "archive", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new target for each row, so that what one row leaves cannot show up in the list of the
        // next.
        ScratchFolder target;
        std::string failure = "none";
        try {
            // Lives inside the try block, so it is destroyed before the handlers and the checks
            // after them run.
            const FileSizeLimit limit(row.sizeLimit);
            if (row.wholeArchive)
                extractor().extractArchive(scratch / row.archive, target.path(), std::nullopt);
            else
                extractor().extractItems({"first.txt", "second.txt", "third.txt"}, scratch / row.archive, target.path(), "");
        } catch (const LibArchiveError&) {
            failure = "archive";
        } catch (const std::system_error&) {
            failure = "file";
        }
        // Still "none" if the extraction threw nothing, which matches no row and so fails here.
        EXPECT_EQ(failure, row.failure);
        EXPECT_EQ(namesIn(target.path()), row.left);
    }
}

TEST_F(ExtractorTest, EntriesLeftOutMakeAPartialResultThatStays)
{
    ZipBuilder builder;
    builder.add("pack/ok.txt", "ok", 8);
    builder.add("pack/odd.bin", "x", 14);
    // The mode has the symbolic link type, 0120000, with permissions 0777; the content of such an
    // entry is the target of the link.
    builder.add("pack/link", "ok.txt", 0).unixMode(0120777);
    builder.write(scratch / "pack.zip");
    const auto zipError = failure<ExtractorError>([&] { extractor().extractItems({"pack"}, scratch / "pack.zip", dest, std::nullopt); });
    EXPECT_EQ(zipError.code(), ExtractorError::Code::partial);
    // The two are odd.bin and the link. The entries that could be extracted stay, unlike after a
    // damaged archive, and the error tells the caller how many are missing.
    EXPECT_EQ(zipError.skipped(), 2);

    writeArchive(scratch / "l.tar", ArchiveLayout::pax, {Member::file("a", "a"), Member::symlink("s", "a"), Member::symlink("t", "a")});
    const auto tarError = failure<ExtractorError>([&] { extractor().extractItems({"a", "s", "t"}, scratch / "l.tar", dest, ""); });
    // Both links of the tar are left out when items are selected, while a whole tar does get its
    // links, as the sandbox test below expects.
    EXPECT_EQ(tarError.skipped(), 2);
    EXPECT_EQ(namesIn(dest), (std::vector<std::string>{"a", "pack/", "pack/ok.txt"}));
    EXPECT_FALSE(interaction.progressOpen);
}

// Here the name alone makes it a ZIP, as the bytes are nothing but the letter z. In the
// damaged.jar test above the first bytes alone were enough.
TEST_F(ExtractorTest, ZipReaderFailuresReachTheCallerAndWriteNothing)
{
    writeFile(scratch / "fake.zip", std::string(4000, 'z'));
    const auto error = failure<ZipError>([&] { extractor().extractItems({"a"}, scratch / "fake.zip", dest, std::nullopt); });
    EXPECT_EQ(error.code(), ZipError::Code::notAZip);
    EXPECT_TRUE(namesIn(dest).empty());
}

TEST_F(ExtractorTest, AWholeArchiveWritesNothingOutsideItsFolder)
{
    // Two levels below scratch, so that a path climbing out still ends in a folder the test can
    // look into. From sandbox/evil, "../../escape" would arrive at dest/escape; from sandbox
    // itself, at scratch/escape. Both places are checked.
    const std::filesystem::path sandbox = dest / "sandbox";
    std::filesystem::create_directories(sandbox);
    writeArchive(scratch / "evil.tar", ArchiveLayout::pax,
                 {Member::file("../../escape", "1"), Member::file("/tmp/corvale-absolute-test", "2"), Member::symlink("link", sandbox.string()),
                  Member::file("link/planted", "3")});
    // The link is made as the archive has it; what would go through it is left out.
    const auto error = failure<ExtractorError>([&] { extractor().extractArchive(scratch / "evil.tar", sandbox, std::nullopt); });
    // Counts link/planted alone. The climbing path and the absolute one are not skipped: they lose
    // their leading parts and come out inside the folder, as evil/escape and
    // evil/tmp/corvale-absolute-test.
    EXPECT_EQ(error.skipped(), 1);
    EXPECT_FALSE(std::filesystem::exists("/tmp/corvale-absolute-test"));
    EXPECT_FALSE(std::filesystem::exists(dest / "escape"));
    EXPECT_FALSE(std::filesystem::exists(scratch / "escape"));
    // Where link/planted would have landed had the writer followed the link that the entry before
    // it made.
    EXPECT_FALSE(std::filesystem::exists(sandbox / "planted"));
    EXPECT_EQ(readFile(sandbox / "evil/escape"), "1");
    EXPECT_EQ(readFile(sandbox / "evil/tmp/corvale-absolute-test"), "2");
    EXPECT_EQ(std::filesystem::read_symlink(sandbox / "evil/link"), sandbox);
}

TEST_F(ExtractorTest, AnEncryptedZipUnderAnotherNameNeedsOurPassword)
{
    // By its first bytes it is a ZIP: our reader lists it, and the run asks for the password
    // instead of a tool asking at a terminal nobody watches.
    ZipBuilder builder;
    ZipMember& member = builder.add("secret.txt", "");
    // Bit 0 of the ZIP flags marks the entry as encrypted. The entry was added with empty content,
    // so the payload and the uncompressed size are set by hand below.
    member.flags = 1;
    member.payload = std::string(64, '\x5A');
    member.uncompressedSizeField = 40;
    builder.write(scratch / "Locked.jar");
    EXPECT_TRUE(ArchiveFormat::of(scratch / "Locked.jar").isZip());
    EXPECT_TRUE(ArchiveFormat::of(scratch / "Locked.jar").canHoldEncryptedEntries());
    const auto error = failure<ExtractorError>([&] { extractor().extractArchive(scratch / "Locked.jar", dest, std::nullopt); });
    EXPECT_EQ(error.code(), ExtractorError::Code::partial);
    // A partial result keeps its folder even when no entry came out of it; only a failure takes
    // the folder away.
    EXPECT_EQ(namesIn(dest), (std::vector<std::string>{"Locked/"}));
}

TEST_F(ExtractorTest, AFailureCleansUpTreesDeeperThanAPathCanName)
{
    // A path longer than PATH_MAX: the clean-up cannot name what lies at the bottom.
    std::string deep;
    // The piece has 23 characters, so 218 of them are joined and the path ends up at 5014, above
    // the 4096 that Linux allows in one path.
    while (deep.size() < 5000)
        deep += "folder-of-many-letters/";
    writeArchive(scratch / "deep.tar", ArchiveLayout::pax, {Member::file(deep + "bottom.txt", "down here"), Member::file("big", std::string(400000, 'b'))});
    const std::string whole = readFile(scratch / "deep.tar");
    // The tar is not compressed, so the cut of 200000 bytes falls inside "big", which has 400000.
    // The deep tree comes first in the archive and is therefore already written when reading
    // fails.
    writeFile(scratch / "deep.tar", whole.substr(0, whole.size() - 200000));
    EXPECT_ANY_THROW(extractor().extractArchive(scratch / "deep.tar", dest, std::nullopt));
    // Looks at the top level alone and needs no path to the bottom, unlike namesIn, which would
    // walk the whole tree if it were still there.
    EXPECT_TRUE(std::filesystem::is_empty(dest));
}

namespace {

// The bytes of a member as an archive stores it, with one of them flipped in the file.
void flipByteOf(const std::filesystem::path& archive, const std::string& content)
{
    std::string bytes = readFile(archive);
    // Finds the content only where the archive stores it uncompressed, so the callers must build
    // their archives that way.
    const std::size_t at = bytes.find(content.substr(0, 200));
    // A failed assertion leaves this helper but not the test that called it.
    ASSERT_NE(at, std::string::npos) << "the content is not stored as it is in " << archive;
    // Offset 150 lies within the 200 bytes just matched, so the changed byte belongs to the
    // content and not to a header. One bit changes and the length stays, so only a checksum can
    // notice.
    bytes[at + 150] ^= 0x01;
    writeFile(archive, bytes);
}

// Numbered lines, so the text does not simply repeat itself; 400 of them are far longer than the
// 200 bytes flipByteOf searches for.
std::string lines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "line " + std::to_string(i) + " of a document that must come out exactly as it went in\n";
    return text;
}

}  // namespace

TEST_F(ExtractorTest, CorruptDataIsDamageInEveryEngineAndLeavesNoFile)
{
    const std::string content = lines(400);
    ZipBuilder builder;
    builder.add("doc.txt", content, 0);
    builder.add("other.txt", "other", 0);
    builder.write(scratch / "flip.zip");
    flipByteOf(scratch / "flip.zip", content);
    std::filesystem::copy_file(scratch / "flip.zip", scratch / "flip.jar");  // the libarchive writer's
    std::vector<std::filesystem::path> archives{scratch / "flip.zip", scratch / "flip.jar"};
    // Without the 7zz tool the test goes on with the two ZIP files and is not skipped.
    if (toolAvailable("7zz")) {
        writeFile(scratch / "src-doc.txt", content);
        // Level 0 stores the file without compressing it, which flipByteOf needs to find the
        // content.
        ASSERT_EQ(runCommand("cd '" + scratch.path().string() + "' && LC_ALL=C.UTF-8 7zz a -bd -mx0 flip.7z src-doc.txt > /dev/null"), 0);
        flipByteOf(scratch / "flip.7z", content);
        archives.push_back(scratch / "flip.7z");
    }
    for (const std::filesystem::path& archive : archives) {
        SCOPED_TRACE(archive.filename().string());
        const std::string item = archive.extension() == ".7z" ? "src-doc.txt" : "doc.txt";
        // Stays false when the extraction succeeds or reports some other problem. Either error
        // type may come, as long as it says the data is damaged.
        bool damaged = false;
        try {
            extractor().extractItems({item}, archive, dest, std::nullopt);
        } catch (const ZipEntryError& error) {
            damaged = error.code() == ZipEntryError::Code::damaged;
        } catch (const LibArchiveError& error) {
            damaged = error.code() == LibArchiveError::Code::failed && error.problem().kind() == ArchiveProblem::Kind::damaged;
        }
        EXPECT_TRUE(damaged);
        EXPECT_TRUE(namesIn(dest).empty());
    }
}

TEST_F(ExtractorTest, WholeZipComesOutAsItsListingShowsIt)
{
    ZipBuilder builder;
    // In code page 437, 0x94 is ö and 0xE1 is ß, as the expected name below spells them. The
    // literal is split because an "e" directly after \xE1 would be read as another hex digit.
    builder.add("Gr\x94\xE1" "e.txt", "code page 437, no UTF-8 flag");
    // This entry and the .DS_Store after it must not appear in the extracted folder, nor be
    // reported as skipped.
    builder.add("__MACOSX/._Gr\x94\xE1" "e.txt", "resource fork");
    builder.add("d/.DS_Store", "finder junk");
    // The listing takes the extended timestamp, else the DOS date; an old Info-ZIP Unix
    // field beside them names another date, which the tool used to prefer.
    const std::string oldUnixField = extraBlock(0x5855, le32(1100000000) + le32(1200000000));
    builder.add("d/stamped.txt", "stamped").centralExtra = extendedTimestampExtra(1500000000) + oldUnixField;
    // The reference points into the builder's list, so no further entry may be added while it is
    // in use; this is the last one.
    ZipMember& dos = builder.add("d/dos.txt", "dos");
    dos.dosDate = dosDateWord(2019, 6, 30);
    dos.dosTime = dosTimeWord(12, 0, 0);
    dos.centralExtra = oldUnixField;
    dos.localExtra = oldUnixField;
    // Index 3 is d/stamped.txt, counting the two junk entries. Its local header gets the same
    // fields as the central directory got above.
    builder.members[3].localExtra = extendedTimestampExtra(1500000000) + oldUnixField;
    builder.write(scratch / "Listing.zip");
    const std::vector<ArchiveEntry> listed = readZipDirectory(scratch / "Listing.zip");

    extractor().extractArchive(scratch / "Listing.zip", dest, std::nullopt);
    EXPECT_EQ(namesIn(dest), (std::vector<std::string>{"Listing/", "Listing/Gr\u00F6\u00DF" "e.txt", "Listing/d/", "Listing/d/dos.txt", "Listing/d/stamped.txt"}));
    const FolderSnapshot whole = snapshotOf(dest / "Listing");
    EXPECT_EQ(whole.at("d/stamped.txt").mtime, 1500000000);
    // Compared with the listing and not with a fixed number, because a DOS date names no time
    // zone. Index 4 is d/dos.txt, so the listing must keep the order of the archive and include
    // the junk entries.
    EXPECT_EQ(whole.at("d/dos.txt").mtime, listed[4].modified.value().secondsSinceEpoch());

    // Selected items of the same archive come out the same.
    extractor().extractItems({"d"}, scratch / "Listing.zip", dest, std::nullopt);
    const FolderSnapshot selected = snapshotOf(dest / "d");
    // Equal means the same kind, content and modification date. The selected folder lands as
    // dest/d, without the "Listing" folder around it.
    EXPECT_EQ(selected.at("stamped.txt"), whole.at("d/stamped.txt"));
    EXPECT_EQ(selected.at("dos.txt"), whole.at("d/dos.txt"));
}

TEST_F(ExtractorTest, AWholeZipThatFailsLeavesNothing)
{
    ZipBuilder builder;
    builder.add("a.txt", "fine", 0);
    // The wrong checksum sits in the middle entry: a.txt is good and comes before it, yet it must
    // be gone as well in the end.
    builder.add("b.txt", "damaged", 0).crcField = 1;
    builder.add("c.txt", "after", 0);
    builder.write(scratch / "Broken.zip");
    const auto error = failure<ZipEntryError>([&] { extractor().extractArchive(scratch / "Broken.zip", dest, std::nullopt); });
    EXPECT_EQ(error.code(), ZipEntryError::Code::damaged);
    writeFile(scratch / "Fake.zip", std::string(4000, 'z'));
    EXPECT_THROW(extractor().extractArchive(scratch / "Fake.zip", dest, std::nullopt), ZipError);
    EXPECT_TRUE(namesIn(dest).empty());
    EXPECT_FALSE(interaction.progressOpen);
}

namespace {

// The umask can be read only by setting it, so it is replaced for a moment and put back. A file
// created by another thread in between would get the wrong mode, so call this while no extraction
// runs.
mode_t processUmask()
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// Uses lstat, so a link would be judged itself and not its target. The file type is masked off:
// 0100644 gives 0644. If the path is missing the result is 07777, which fails the checks below
// instead of passing by chance.
unsigned permissionsOf(const std::filesystem::path& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 07777;
}

}  // namespace

TEST_F(ExtractorTest, FilesKeepTheirRecordedPermissionsInEveryEngine)
{
    struct Row {
        const char* path;
        unsigned recorded;  // 0: none recorded
        unsigned expected;  // before the umask
    };
    // Set-user-ID, set-group-ID and sticky bits are expected to go: 04755 becomes 0755 and 03775
    // becomes 0775. The code below refers to "locked/inside.txt" and "locked/" by their places, 5
    // and 6, so a row put in before them shifts both.
    const Row rows[] = {
        {"bin/run", 0755, 0755},      {"bin/data", 0644, 0644},        {"bin/secret", 0600, 0600},
        {"bin/suid", 04755, 0755},    {"bin/sticky", 03775, 0775},     {"locked/inside.txt", 0644, 0644},
        {"locked/", 0555, 0555},      {"shared/", 0770, 0770},         {"shared/x", 0640, 0640},
        {"windows.txt", 0, 0666},
    };
    ZipBuilder zip;
    std::vector<Member> members;
    for (const Row& row : rows) {
        const std::string path = row.path;
        const bool folder = path.ends_with('/');
        ZipMember& member = folder ? zip.addDirectory(path) : zip.add(path, "content of " + path, 8);
        if (row.recorded == 0)
            member.hostSystem = 0;  // a ZIP from Windows: attributes, no mode
        else
            member.unixMode((folder ? 0040000 : 0100000) | row.recorded);
        // The tar leaves out windows.txt, the one row without a mode, which is why the tar engines
        // have hasWindowsFile false.
        if (row.recorded != 0)
            members.push_back((folder ? Member::directory(path) : Member::file(path, "content of " + path)).withPermissions(row.recorded));
    }
    // A read-only folder gets its mode only at the end, so it takes the files written into
    // it, whether its entry comes before them (as in the tar) or after (as in the ZIP).
    zip.members.push_back(zip.members[6]);
    // Together with the line before, moves "locked/" to the end of the ZIP. The swap does the
    // opposite for the tar, where it now comes before its file.
    zip.members.erase(zip.members.begin() + 6);
    std::swap(members[5], members[6]);
    zip.write(scratch / "modes.zip");
    writeArchive(scratch / "modes.tar", ArchiveLayout::pax, members);
    const mode_t mask = processUmask();

    const struct {
        const char* engine;
        std::function<void(const std::filesystem::path& into)> extract;
        // Empty for selected items, which land directly in the target; "modes" for whole archives,
        // which get a folder named after the archive.
        std::filesystem::path root;  // below `into`
        bool hasWindowsFile;
    } engines[] = {
        {"ZIP writer, selected items", [&](const auto& into) { extractor().extractItems({"bin", "locked", "shared", "windows.txt"}, scratch / "modes.zip", into, std::nullopt); }, "", true},
        {"ZIP writer, whole archive", [&](const auto& into) { extractor().extractArchive(scratch / "modes.zip", into, std::nullopt); }, "modes", true},
        {"libarchive writer, selected items", [&](const auto& into) { extractor().extractItems({"bin", "locked", "shared"}, scratch / "modes.tar", into, std::nullopt); }, "", false},
        {"libarchive writer, whole archive", [&](const auto& into) { extractor().extractArchive(scratch / "modes.tar", into, "unused"); }, "modes", false},
        {"libarchive writer, ZIP with a password", [&](const auto& into) { extractor().extractItems({"bin", "locked", "shared", "windows.txt"}, scratch / "modes.zip", into, "unused"); }, "", true},
        {"the tool, whole archive", [&](const auto& into) { extractor().extractArchive(scratch / "modes.tar", into, std::nullopt); }, "modes", false},
    };
    for (const auto& engine : engines) {
        SCOPED_TRACE(engine.engine);
        ScratchFolder into;
        engine.extract(into.path());
        for (const Row& row : rows) {
            if (row.recorded == 0 && !engine.hasWindowsFile)
                continue;
            std::string path = row.path;
            if (path.ends_with('/'))
                path.pop_back();
            // With a umask of 022, for example, windows.txt is expected as 0666 & ~022 = 0644, and
            // shared/ as 0750.
            EXPECT_EQ(permissionsOf(into.path() / engine.root / path), row.expected & ~mask) << std::oct << row.path;
        }
        // Shows that the file got into the folder although the folder ends up as 0555, without
        // write permission even for its owner.
        EXPECT_EQ(readFile(into.path() / engine.root / "locked/inside.txt"), "content of locked/inside.txt");
        // What a failed run leaves must still go, read-only folders and all.
        removeTree(into.path() / engine.root / "locked");
        EXPECT_FALSE(std::filesystem::exists(into.path() / engine.root / "locked"));
    }
}

TEST_F(ExtractorTest, ExtractedFoldersStayOpenToTheirOwnerWhateverTheArchiveRecords)
{
    // Recorded modes without the owner's read or search bit: honoured as they stand, the
    // folder would hold its extracted files out of reach of the user who asked for them.
    const struct {
        const char* folder;
        unsigned recorded;
    } rows[] = {{"plain", 0644}, {"private", 0600}, {"writeonly", 0200}};
    ZipBuilder zip;
    std::vector<Member> members;
    for (const auto& row : rows) {
        const std::string folder = std::string(row.folder) + "/";
        zip.addDirectory(folder).unixMode(0040000 | row.recorded);
        zip.add(folder + "inside.txt", "inside", 8);
        members.push_back(Member::directory(folder).withPermissions(row.recorded));
        members.push_back(Member::file(folder + "inside.txt", "inside"));
    }
    zip.write(scratch / "closed.zip");
    writeArchive(scratch / "closed.tar", ArchiveLayout::pax, members);
    std::vector<std::string> items;
    for (const auto& row : rows)
        items.emplace_back(row.folder);

    const struct {
        const char* engine;
        std::filesystem::path archive;
    } engines[] = {{"ZIP writer", scratch / "closed.zip"}, {"libarchive writer", scratch / "closed.tar"}};
    for (const auto& engine : engines) {
        SCOPED_TRACE(engine.engine);
        ScratchFolder into;
        extractor().extractItems(items, engine.archive, into.path(), std::nullopt);
        for (const auto& row : rows) {
            const unsigned mode = permissionsOf(into.path() / row.folder);
            // The owner must be able to list and enter the folder, whatever was recorded.
            EXPECT_EQ(mode & (S_IRUSR | S_IXUSR), unsigned(S_IRUSR | S_IXUSR)) << row.folder << " " << std::oct << mode;
            // Opening the folder to its owner must not open it to others. For a recorded 0644, a
            // result of 0755 would fail: 0755 & 0077 & ~0644 leaves 0011, the search bits for
            // group and others.
            EXPECT_EQ(mode & 0077 & ~row.recorded, 0u) << row.folder << " gained bits for others: " << std::oct << mode;
            EXPECT_EQ(readFile(into.path() / row.folder / "inside.txt"), "inside") << row.folder;
        }
    }
}

// An archive that names one path twice, as a file and as a folder: the later entry wins, as
// in bsdtar, and what lies below the folder comes out; nothing fails, nothing is lost silently.
TEST_F(ExtractorTest, APathNamedAsFileAndFolderComesOutAsTheLaterOne)
{
    ZipBuilder builder;
    builder.add("a/b", "file first");
    builder.addDirectory("a/b/");
    builder.add("a/b/c", "inside");
    builder.write(scratch / "twice.zip");
    // Has the same conflict as the ZIP and also the reverse one, where the file "x" comes after an
    // empty folder of that name and must replace it.
    writeArchive(scratch / "twice.tar", ArchiveLayout::pax,
                 {Member::file("a/b", "file first"), Member::directory("a/b"), Member::file("a/b/c", "inside"), Member::directory("x"),
                  Member::file("x", "a file over an empty folder")});
    // The order matters: both archives ask for the folder "twice", so the ZIP gets it and the tar
    // becomes "twice 2".
    for (const char* name : {"twice.zip", "twice.tar"}) {
        SCOPED_TRACE(name);
        extractor().extractArchive(scratch / name, dest, std::nullopt);
    }
    EXPECT_EQ(readFile(dest / "twice/a/b/c"), "inside");
    EXPECT_EQ(readFile(dest / "twice 2/a/b/c"), "inside");
    EXPECT_EQ(readFile(dest / "twice 2/x"), "a file over an empty folder");
    // Selected, the folder and what it holds come out as well.
    extractor().extractItems({"a"}, scratch / "twice.zip", dest, std::nullopt);
    EXPECT_EQ(readFile(dest / "a/b/c"), "inside");
}

// An empty file, whatever its name, is a damaged archive here as in the preview: nothing made.
TEST_F(ExtractorTest, AnEmptyFileIsADamagedArchiveWhateverItsName)
{
    for (const char* name : {"empty.tar.gz", "empty.gz", "empty.zip", "empty"}) {
        SCOPED_TRACE(name);
        writeFile(scratch / name, "");
        for (bool whole : {true, false}) {
            // Even empty.zip must give a LibArchiveError and not the ZipError that a non-empty
            // file with a false .zip name gives.
            const auto error = failure<LibArchiveError>([&] {
                if (whole)
                    extractor().extractArchive(scratch / name, dest, std::nullopt);
                else
                    extractor().extractItems({"a"}, scratch / name, dest, std::nullopt);
            });
            EXPECT_EQ(error.problem().kind(), ArchiveProblem::Kind::damaged);
        }
    }
    EXPECT_TRUE(namesIn(dest).empty());
    // The empty file is found out before progress is shown, unlike a damaged archive, which opens
    // and closes it.
    EXPECT_TRUE(interaction.events.empty());
}
