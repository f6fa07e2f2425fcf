/*
 * Runs extractWithLibArchive on archives built for the purpose and checks three results: the
 * returned count of entries left out, the paths the destination function was asked for, and the
 * files on disk. The fixture supplies a scratch folder, an existing output folder and a recorder
 * that serves as the destination function. Archives come from the shared writer, from a tar writer
 * for links and devices, from a zip builder for broken members, or from command-line tools, whose
 * tests skip when a tool is missing. Archive and password trouble arrives as LibArchiveError, file
 * trouble as std::system_error. Several tests extract repeatedly and switch to a new folder or
 * recorder in between, so that earlier output does not mix in.
 */
#include "ArchiveCore/ArchiveErrors.h"
#include "Extraction/LibArchiveExtraction.h"
#include "tests/Extraction/FolderSnapshot.h"
#include "tests/support/LibArchiveWriter.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ZipBuilder.h"

#include <gtest/gtest.h>

#include <set>

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace corvale;
using namespace corvale::test;

namespace {

using Member = ArchiveMember;

// Entries the shared fixture writer does not make: hard links, pipes, devices.
struct SpecialEntry {
    std::string path;
    // Goes unchanged to archive_entry_set_filetype; AE_IFCHR also makes the writer set a device
    // number.
    unsigned type;           // AE_IFIFO, AE_IFCHR, AE_IFREG with a hard link …
    // Empty means that the entry is no hard link; otherwise this is the path of the entry whose
    // data it shares.
    std::string hardlink;    // for hard links
};

// Writes the ordinary members first and the special entries after them, so a hard link can name a
// file that already stands earlier in the tar.
void writeTarWithSpecials(const std::filesystem::path& path, const std::vector<Member>& before, const std::vector<SpecialEntry>& specials)
{
    struct archive* a = archive_write_new();
    // Restricted pax adds an extended header where an entry does not fit plain ustar, and stays
    // with ustar otherwise.
    archive_write_set_format_pax_restricted(a);
    archive_write_open_filename(a, path.c_str());
    const auto header = [&](struct archive_entry* e) {
        // The status codes fall below zero as they get worse, so a warning still passes here while
        // ARCHIVE_FAILED and ARCHIVE_FATAL do not.
        ASSERT_GE(archive_write_header(a, e), ARCHIVE_WARN) << archive_error_string(a);
    };
    for (const Member& member : before) {
        struct archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, member.path.c_str());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        // Tar stores the size in the header, ahead of the data, so it has to be set before
        // header(e) runs.
        archive_entry_set_size(e, static_cast<la_int64_t>(member.data.size()));
        header(e);
        archive_write_data(a, member.data.data(), member.data.size());
        archive_entry_free(e);
    }
    for (const SpecialEntry& special : specials) {
        struct archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, special.path.c_str());
        archive_entry_set_filetype(e, special.type);
        archive_entry_set_perm(e, 0644);
        if (!special.hardlink.empty())
            archive_entry_set_hardlink(e, special.hardlink.c_str());
        if (special.type == AE_IFCHR)
            archive_entry_set_rdev(e, makedev(1, 3));
        // These entries bring no bytes of their own; for a hard link the data stays with the file
        // it names.
        archive_entry_set_size(e, 0);
        header(e);
        archive_entry_free(e);
    }
    // Closing writes the end of the archive and flushes it, so the file is complete when the
    // caller opens it for reading.
    archive_write_close(a);
    archive_write_free(a);
}

// One question put to the destination function. The defaulted comparison lets a test compare a
// whole list of calls with EXPECT_EQ.
struct DestinationCall {
    std::string name;
    bool isDirectory;
    friend bool operator==(const DestinationCall&, const DestinationCall&) = default;
};

// A destination function that hands out folder/name and remembers what it was asked.
struct RecordingDestination {
    std::filesystem::path folder;
    std::vector<DestinationCall> calls;
    // The returned function holds a pointer to this recorder, so the recorder has to outlive it.
    // Folder and calls are looked up at the time of a call, so assigning a new value to the
    // recorder also redirects functions handed out before.
    DestinationFunction function()
    {
        return [this](const std::string& name, bool isDirectory) {
            calls.push_back({name, isDirectory});
            // The answer is given without looking at the disk, so asking twice for a name gives
            // the same path twice.
            return folder / name;
        };
    }
};

// Uses lstat, so a symbolic link gives its own date and not that of its target. The result is in
// whole seconds, the precision in which the tests state their dates.
std::int64_t mtimeOf(const std::filesystem::path& path)
{
    struct stat info;
    ::lstat(path.c_str(), &info);
    return info.st_mtime;
}

// The order of the members matters: out is built from scratch, and destination from out, and C++
// initialises them in the order they are declared.
struct ExtractLibArchive : ::testing::Test {
    ScratchFolder scratch;
    std::filesystem::path out = scratch / "out";
    RecordingDestination destination{out, {}};
    // Makes the folder up front, so that a test expecting no output still has something to list.
    void SetUp() override { std::filesystem::create_directory(out); }

    // Extracts below out with the fixture's recorder. An empty item list means the whole archive.
    // Tests that send the output elsewhere call extractWithLibArchive themselves.
    std::int64_t extract(const std::filesystem::path& archive, const std::vector<std::string>& items = {},
                         const std::optional<std::string>& password = std::nullopt)
    {
        return extractWithLibArchive(items, archive, out, password, destination.function());
    }
    // Gives the error back by value, so that a test can look at its code, problem and wrong flag.
    // Other exception types pass through to the caller. When nothing is thrown the test is marked
    // as failed, and the cancelled error is a filler that none of the callers expects.
    LibArchiveError extractFailure(const std::filesystem::path& archive, const std::vector<std::string>& items = {},
                                   const std::optional<std::string>& password = std::nullopt)
    {
        try {
            extract(archive, items, password);
        } catch (const LibArchiveError& error) {
            return error;
        }
        ADD_FAILURE() << "no LibArchiveError for " << archive;
        return LibArchiveError::cancelled();
    }
};

// The four dates differ, so a date on disk tells which entry it came from. There is no entry for
// docs/sub, which therefore has to be made from the path of docs/sub/b.txt, and other.txt lies
// outside docs to show what a selection leaves alone.
const std::vector<Member> docs{Member::directory("docs/", 1500000000), Member::file("docs/a.txt", "alpha", 1600000000),
                               Member::file("docs/sub/b.txt", "beta", 1700000000), Member::file("other.txt", "other", 1400000000)};

}  // namespace

// Selects one folder in four formats and expects the same from all of them. The destination is
// asked once, for docs, and what lies below follows that root, so docs/sub/b.txt ends up at
// docs/sub/b.txt under the target. Entries that were not selected, such as other.txt, do not count
// as left out, hence the 0.
TEST_F(ExtractLibArchive, SelectedFolderGetsOneRootAndKeepsItsInside)
{
    for (ArchiveLayout layout : {ArchiveLayout::sevenZip, ArchiveLayout::tarGz, ArchiveLayout::zip, ArchiveLayout::cpio}) {
        ScratchFolder here;
        writeArchive(here / "docs.archive", layout, docs);
        ScratchFolder target;
        // A new recorder for this layout; the calls of the previous round would otherwise still be
        // in the list.
        destination = {target.path(), {}};
        // The folder argument is out, yet the files are expected in target: a selected item goes
        // where the destination function sends it.
        EXPECT_EQ(extractWithLibArchive({"docs"}, here / "docs.archive", out, std::nullopt, destination.function()), 0);
        EXPECT_EQ(destination.calls, (std::vector<DestinationCall>{{"docs", true}}));
        EXPECT_EQ(namesIn(target.path()), (std::vector<std::string>{"docs/", "docs/a.txt", "docs/sub/", "docs/sub/b.txt"}));
        EXPECT_EQ(readFile(target / "docs/sub/b.txt"), "beta");
        EXPECT_EQ(mtimeOf(target / "docs/a.txt"), 1600000000);
        // Creating a child changes the date of its folder, so a date set on docs too early would
        // be replaced by the current time.
        EXPECT_EQ(mtimeOf(target / "docs"), 1500000000) << "the date comes after the children";
    }
}

// A selected file loses its parent folders: docs/a.txt is asked for and written as a.txt. Items
// that match no entry are neither an error nor counted, not even docs/missing, whose parent is in
// the archive. If no item matches, the destination function is not called at all.
TEST_F(ExtractLibArchive, SelectedFileAndUnmatchedItems)
{
    writeArchive(scratch / "docs.7z", ArchiveLayout::sevenZip, docs);
    EXPECT_EQ(extract(scratch / "docs.7z", {"docs/a.txt", "nothing/here", "docs/missing"}), 0);
    EXPECT_EQ(destination.calls, (std::vector<DestinationCall>{{"a.txt", false}}));
    EXPECT_EQ(namesIn(out), (std::vector<std::string>{"a.txt"}));
    EXPECT_EQ(mtimeOf(out / "a.txt"), 1600000000);

    ScratchFolder other;
    destination = {other.path(), {}};
    EXPECT_EQ(extractWithLibArchive({"nothing", "docs/zzz"}, scratch / "docs.7z", other.path(), std::nullopt, destination.function()), 0);
    EXPECT_TRUE(destination.calls.empty());
    EXPECT_TRUE(namesIn(other.path()).empty());
}

// An empty item list asks for the whole archive, so a list whose items all clean to nothing must
// not be treated as an empty one. With {"."} nothing is written, whereas {} would unpack
// readme.txt over the file already there.
TEST_F(ExtractLibArchive, ItemsThatNameNothingAreSkippedAndNeverMeanTheWholeArchive)
{
    // "." and its kind clean to no names at all; once they made the whole archive land in
    // the chosen folder, over the user's own files.
    writeArchive(scratch / "a.tar", ArchiveLayout::pax, {Member::file("readme.txt", "from the archive"), Member::file("docs/a.txt", "alpha")});
    // Has the name of an archive member, so an unwanted whole extraction shows up as changed
    // content and not merely as an extra file.
    writeFile(out / "readme.txt", "the user's own");
    for (const std::vector<std::string>& items : std::vector<std::vector<std::string>>{{"."}, {"/"}, {""}, {".."}, {".", "/", "./.."}}) {
        EXPECT_EQ(extract(scratch / "a.tar", items), 0);
        EXPECT_TRUE(destination.calls.empty());
        // The rounds share out, which works because none of them is to write anything.
        EXPECT_EQ(namesIn(out), (std::vector<std::string>{"readme.txt"}));
        EXPECT_EQ(readFile(out / "readme.txt"), "the user's own");
    }
    // An item without names does not spoil the rest of the list: "." is dropped, and "./docs"
    // cleans to docs and is asked for once.
    EXPECT_EQ(extract(scratch / "a.tar", {".", "./docs"}), 0);
    EXPECT_EQ(destination.calls, (std::vector<DestinationCall>{{"docs", true}}));
    EXPECT_EQ(readFile(out / "readme.txt"), "the user's own");
}

// The __MACOSX tree and .DS_Store are dropped without adding to the count, so 0 still tells the
// caller that nothing of value is missing. Folder d appears because d/b needs it. The recorder
// stays empty, since a whole extraction writes below out without asking for destinations.
TEST_F(ExtractLibArchive, WholeArchiveLeavesOutMacMetadataWithoutCounting)
{
    writeArchive(scratch / "mac.tar", ArchiveLayout::pax,
                 {Member::file("__MACOSX/._a.txt", "fork"), Member::file("a.txt", "a"), Member::file("d/.DS_Store", "junk"), Member::file("d/b", "b")});
    EXPECT_EQ(extract(scratch / "mac.tar"), 0);
    EXPECT_EQ(namesIn(out), (std::vector<std::string>{"a.txt", "d/", "d/b"}));
    EXPECT_TRUE(destination.calls.empty());
}

// Names that point outside are reduced to names inside the target. The ".." parts are dropped and
// not resolved: ../../etc/x becomes etc/x, and a\..\..\z, its backslashes read as separators,
// becomes a/z. The leading slash of /abs/y goes too. The pipe and the two devices are left out,
// which makes the count 3.
TEST_F(ExtractLibArchive, HostileEntriesStayInsideTheTarget)
{
    // The target lies one level below the sandbox, so a file that climbed a single level would
    // appear in the sandbox listing.
    const std::filesystem::path sandbox = scratch / "sandbox";
    // The recorder keeps the earlier folder, which does not matter here because a whole extraction
    // does not ask it.
    out = sandbox / "target";
    std::filesystem::create_directories(out);
    writeTarWithSpecials(scratch / "hostile.tar",
                         {Member::file("../../etc/x", "climb"), Member::file("/abs/y", "absolute"), Member::file("a\\..\\..\\z", "backslash")},
                         {{"pipe", AE_IFIFO, ""}, {"null", AE_IFCHR, ""}, {"block", AE_IFBLK, ""}});
    // A link to outside, then entries through it.
    writeArchive(scratch / "links.tar", ArchiveLayout::pax,
                 {Member::symlink("out", sandbox.string()), Member::file("out/planted", "through the link"), Member::symlink("rel", "../..")});
    EXPECT_EQ(extractWithLibArchive({}, scratch / "hostile.tar", out, std::nullopt, destination.function()), 3);
    // The links are made as the archive has them; nothing is written through one.
    EXPECT_EQ(extractWithLibArchive({}, scratch / "links.tar", out, std::nullopt, destination.function()), 1);
    // Comparing the entire sandbox also shows what is absent: out/planted is the one entry counted
    // above, and it appears neither beside target nor inside it.
    EXPECT_EQ(namesIn(sandbox), (std::vector<std::string>{"target/", "target/a/", "target/a/z", "target/abs/", "target/abs/y", "target/etc/",
                                                          "target/etc/x", "target/out", "target/rel"}));
    EXPECT_EQ(std::filesystem::read_symlink(out / "out"), sandbox);
}

// Symbolic links depend on the kind of run: in a selection d/link is left out and counted, giving
// 1, while a whole extraction makes it, giving 0. A hard link is made when this run wrote the file
// it names; the one naming not/in/archive is left out and counted.
TEST_F(ExtractLibArchive, SelectedLinksAreCountedAndHardLinksAreSecondNames)
{
    writeArchive(scratch / "links.tar", ArchiveLayout::pax, {Member::file("d/one", "1"), Member::symlink("d/link", "one"), Member::file("d/two", "2")});
    EXPECT_EQ(extract(scratch / "links.tar", {"d"}), 1);
    EXPECT_EQ(namesIn(out), (std::vector<std::string>{"d/", "d/one", "d/two"}));
    ScratchFolder whole;
    EXPECT_EQ(extractWithLibArchive({}, scratch / "links.tar", whole.path(), std::nullopt, destination.function()), 0);
    EXPECT_EQ(std::filesystem::read_symlink(whole / "d/link"), "one");

    ScratchFolder second;
    writeTarWithSpecials(scratch / "hard.tar", {Member::file("dir/original", "shared bytes")},
                         {{"dir/copy", AE_IFREG, "dir/original"}, {"dangling", AE_IFREG, "not/in/archive"}});
    EXPECT_EQ(extractWithLibArchive({}, scratch / "hard.tar", second.path(), std::nullopt, destination.function()), 1);
    EXPECT_EQ(readFile(second / "dir/copy"), "shared bytes");
    EXPECT_FALSE(std::filesystem::exists(second / "dangling"));
    // Equal content would also fit a plain copy, so the inode numbers are compared as well.
    struct stat copy, original;
    ::stat((second / "dir/copy").c_str(), &copy);
    ::stat((second / "dir/original").c_str(), &original);
    EXPECT_EQ(copy.st_ino, original.st_ino) << "a second name of the file this run wrote";
}

// Hard links as tar and cpio store them: tar gives the data to the first name and makes the
// others links to it; cpio's newc gives the data to the last name only, and the first ones
// come as empty files. Every name that is written has the group's bytes, or it is left out and
// counted; none is an empty or wrong file.
TEST_F(ExtractLibArchive, HardLinksGetTheirGroupsBytesOrAreCounted)
{
    if (!toolAvailable("cpio") || !toolAvailable("tar"))
        GTEST_SKIP() << "cpio or tar missing";
    std::filesystem::create_directories(scratch / "src");
    writeFile(scratch / "src/a", "hello\n");
    // Three names for one inode, which is how both tools recognise a, b and c as links to one
    // file.
    std::filesystem::create_hard_link(scratch / "src/a", scratch / "src/b");
    std::filesystem::create_hard_link(scratch / "src/a", scratch / "src/c");
    const std::string src = "'" + (scratch / "src").string() + "'";
    // The printf fixes the order a, b, c in the stream, so c comes last and carries the six bytes,
    // while a and b have size 0.
    ASSERT_EQ(runCommand("cd " + src + " && printf 'a\\nb\\nc\\n' | cpio -o -H newc --quiet > ../links.cpio"), 0);
    ASSERT_EQ(runCommand("cd " + src + " && tar -cf ../links.tar a b c"), 0);
    struct Row {
        const char* archive;
        std::vector<std::string> items;
        std::vector<std::string> written;  // each with the bytes "hello\n", all one file
        std::int64_t skipped;
    };
    // The third row names its items in another order than the archive holds them, which must make
    // no difference. In the fifth, b is missing by choice and so is not counted.
    const Row rows[] = {
        {"links.cpio", {}, {"a", "b", "c"}, 0},
        {"links.tar", {}, {"a", "b", "c"}, 0},
        {"links.cpio", {"b", "a", "c"}, {"a", "b", "c"}, 0},
        // The first name alone: its data comes later, with a name that was not selected.
        {"links.cpio", {"a"}, {"a"}, 0},
        {"links.tar", {"a", "c"}, {"a", "c"}, 0},
        // A link alone: the file it names was not written, so its bytes are not here.
        {"links.tar", {"b"}, {}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.archive) + " " + std::to_string(row.items.size()) + " items");
        ScratchFolder target;
        RecordingDestination rowDestination{target.path(), {}};
        const std::int64_t skipped = extractWithLibArchive(row.items, scratch / row.archive, target.path(), std::nullopt, rowDestination.function());
        EXPECT_EQ(skipped, row.skipped);
        EXPECT_EQ(namesIn(target.path()), row.written);
        // Collects inode numbers, so one element means that all written names are one file. The
        // last row writes nothing and leaves the set empty, which is why the check asks for at
        // most 1 and not exactly 1.
        std::set<ino_t> files;
        for (const std::string& name : row.written) {
            EXPECT_EQ(readFile(target / name), "hello\n") << name;
            struct stat info;
            ::stat((target / name).c_str(), &info);
            files.insert(info.st_ino);
        }
        EXPECT_LE(files.size(), 1u) << "the names of one file stay one file";
    }
}

// The file has 3145728 bytes, and data is recorded just for the 4096 bytes at offset 1048576. The
// last 2093056 bytes are a hole with no data to write, so the extraction has to set the full
// length by itself or the file would end too early.
TEST_F(ExtractLibArchive, SparseFilesKeepTheirLength)
{
    std::string data(3 * 1048576, '\0');
    data.replace(1048576, 5, "hello");
    Member sparse = Member::file("sparse.bin", data);
    // The region must cover whatever is not zero: hello occupies bytes 1048576 to 1048580, and
    // everything outside the region reads back as zeros.
    sparse.sparseRegions = {{1048576, 4096}};
    writeArchive(scratch / "sparse.tar", ArchiveLayout::pax, {sparse});
    EXPECT_EQ(extract(scratch / "sparse.tar"), 0);
    EXPECT_EQ(readFile(out / "sparse.bin"), data);
}

// A bare gzip file has no list of entries, so its one member is named after the archive:
// notes.txt.gz gives notes.txt, not the name handed to the writer. An item has to use that derived
// name.
TEST_F(ExtractLibArchive, SingleCompressedFileBecomesItsOneMember)
{
    writeArchive(scratch / "notes.txt.gz", ArchiveLayout::rawGz, {Member::file("ignored", "the notes")});
    EXPECT_EQ(extract(scratch / "notes.txt.gz", {"notes.txt"}), 0);
    EXPECT_EQ(destination.calls, (std::vector<DestinationCall>{{"notes.txt", false}}));
    EXPECT_EQ(readFile(out / "notes.txt"), "the notes");
}

// Three failures share the code failed but differ in kind: 5000 bytes of g fit no format, a gzip
// stream cut in half ends too early, and a file that does not exist cannot be opened.
TEST_F(ExtractLibArchive, ReadFailuresAreLibArchiveErrors)
{
    writeFile(scratch / "garbage.tar", std::string(5000, 'g'));
    writeArchive(scratch / "whole.tar.gz", ArchiveLayout::tarGz, {Member::file("a", std::string(200000, 'a')), Member::file("b", std::string(200000, 'b'))});
    const std::string whole = readFile(scratch / "whole.tar.gz");
    // The first half still begins with a proper gzip header, so the archive is recognised first
    // and found damaged later.
    writeFile(scratch / "cut.tar.gz", whole.substr(0, whole.size() / 2));
    struct Row {
        const char* name;
        ArchiveProblem::Kind kind;
    };
    for (const Row row : {Row{"garbage.tar", ArchiveProblem::Kind::unrecognized}, Row{"cut.tar.gz", ArchiveProblem::Kind::damaged},
                          Row{"absent.tar", ArchiveProblem::Kind::unreadable}}) {
        const LibArchiveError error = extractFailure(scratch / row.name);
        EXPECT_EQ(error.code(), LibArchiveError::Code::failed) << row.name;
        EXPECT_EQ(error.problem().kind(), row.kind) << row.name << ": " << error.raw();
    }
    // Ordinary files in out are tolerated after a failure; names that contain .corvale- are not.
    for (const std::string& name : namesIn(out))
        EXPECT_EQ(name.find(".corvale-"), std::string::npos) << name;
}

// One unreadable member does not end the run: bad.txt is dropped and counted, and after.txt behind
// it still comes out. The cut gzip stream above is different, as there the whole call fails.
TEST_F(ExtractLibArchive, UnreadableDataOfAPlainMemberIsLeftOutAndCounted)
{
    ZipBuilder builder;
    // The last argument is the zip compression method: 8 is deflate and 0 is stored, while bad.txt
    // claims method 6 and gets 100 bytes that are replaced by hand.
    builder.add("good.txt", "good", 8);
    // libarchive leaves the next member readable after a method it does not know.
    builder.add("bad.txt", "bad", 6).payload = std::string(100, '\xFF');
    builder.add("after.txt", "after", 0);
    builder.write(scratch / "damaged.zip");
    EXPECT_EQ(extract(scratch / "damaged.zip"), 1);
    EXPECT_EQ(namesIn(out), (std::vector<std::string>{"after.txt", "good.txt"}));
}

// Trouble with the file system throws, where an unreadable member would just be counted. In the
// first case the target folder is an ordinary file, so x/y has nowhere to go.
TEST_F(ExtractLibArchive, FileErrorsEndTheCall)
{
    writeArchive(scratch / "a.tar", ArchiveLayout::pax, {Member::file("x/y", "1")});
    writeFile(scratch / "blocker", "");
    EXPECT_THROW(extractWithLibArchive({}, scratch / "a.tar", scratch / "blocker", std::nullopt, destination.function()), std::system_error);
    // An empty folder where a file should go gives way, as the later entry does in bsdtar; a
    // file where a folder should hold something ends the call.
    writeArchive(scratch / "clash.tar", ArchiveLayout::pax, {Member::directory("same/"), Member::file("same", "file")});
    EXPECT_EQ(extract(scratch / "clash.tar"), 0);
    EXPECT_EQ(readFile(out / "same"), "file");
    ScratchFolder other;
    writeArchive(scratch / "clash2.tar", ArchiveLayout::pax, {Member::file("same", "file"), Member::file("same/inner", "x")});
    EXPECT_THROW(extractWithLibArchive({}, scratch / "clash2.tar", other.path(), std::nullopt, destination.function()), std::system_error);
    // The file was finished before same/inner failed, and it stays: the call does not undo what it
    // has already written.
    EXPECT_EQ(readFile(other / "same"), "file");
}

// Encrypted archives made by the packaged tools.
struct ExtractLibArchivePasswords : ExtractLibArchive {
    // The base class is initialised first, so scratch is ready to be used here.
    std::filesystem::path source = scratch / "source";
    // This override replaces the base version, which has to be called by hand; without it out
    // would not exist.
    void SetUp() override
    {
        ExtractLibArchive::SetUp();
        std::filesystem::create_directories(source / "docs");
        writeFile(source / "docs/a.txt", std::string(300000, 'a'));
        writeFile(source / "docs/b.txt", "bee");
    }
    // Runs the command inside source with the archive path and docs appended, so the command must
    // stop where its tool expects the archive name. The tool looked for is the text before the
    // first space, zip in "zip -q -r -P secret". An empty path tells the caller that the tool is
    // missing and the test should skip.
    std::filesystem::path make(const std::string& name, const std::string& command)
    {
        if (!toolAvailable(command.substr(0, command.find(' '))))
            return {};
        EXPECT_EQ(runCommand("cd '" + source.string() + "' && " + command + " '" + (scratch / name).string() + "' docs >/dev/null"), 0);
        return scratch / name;
    }
};

// Covers traditional zip encryption and AES-256 with three passwords. A wrong one and a missing
// one both give passwordRequired, and the wrong flag tells them apart, so a caller knows whether
// it is asking again or for the first time.
TEST_F(ExtractLibArchivePasswords, ZipPasswordsRightWrongAndMissing)
{
    for (const auto& archive : {make("crypto.zip", "zip -q -r -P secret"), make("aes.zip", "7zz a -bd -tzip -mem=AES256 -psecret")}) {
        if (archive.empty())
            GTEST_SKIP() << "zip or 7zz missing";
        SCOPED_TRACE(archive.filename().string());
        ScratchFolder right, wrong, missing;
        EXPECT_EQ(extractWithLibArchive({}, archive, right.path(), "secret", destination.function()), 0);
        EXPECT_EQ(readFile(right / "docs/a.txt"), std::string(300000, 'a'));
        EXPECT_EQ(readFile(right / "docs/b.txt"), "bee");

        // Both tuples spell out std::optional<std::string>, because the elements of the braced
        // list must have one common type.
        for (const auto& [folder, password, wrongFlag] :
             {std::tuple{wrong.path(), std::optional<std::string>("nope"), true}, std::tuple{missing.path(), std::optional<std::string>(), false}}) {
            try {
                extractWithLibArchive({}, archive, folder, password, destination.function());
                ADD_FAILURE() << "extracted without the password";
            } catch (const LibArchiveError& error) {
                EXPECT_EQ(error.code(), LibArchiveError::Code::passwordRequired);
                EXPECT_EQ(error.wrong(), wrongFlag);
            }
            // Folders may already exist when decryption fails, so names with a slash at the end
            // are accepted, but no file is.
            for (const std::string& name : namesIn(folder))
                EXPECT_TRUE(name.ends_with("/")) << "a file of a failed entry: " << name;
        }
    }
}

// Even the right password has to end in an error here. Two endings are accepted with a password:
// passwordRequired marked as wrong, or failed with the unsupported encryption problem.
TEST_F(ExtractLibArchivePasswords, EncryptedSevenZipEndsInAFailureNotALoop)
{
    const auto archive = make("enc.7z", "7zz a -bd -psecret");
    if (archive.empty())
        GTEST_SKIP() << "7zz missing";
    const LibArchiveError missing = extractFailure(archive);
    EXPECT_EQ(missing.code(), LibArchiveError::Code::passwordRequired);
    EXPECT_FALSE(missing.wrong());
    // libarchive lists these members but cannot decrypt them, whatever the password.
    for (const char* password : {"secret", "wrong"}) {
        const LibArchiveError error = extractFailure(archive, {}, password);
        if (error.code() == LibArchiveError::Code::passwordRequired)
            EXPECT_TRUE(error.wrong()) << password;
        else {
            EXPECT_EQ(error.code(), LibArchiveError::Code::failed);
            // Not the password's fault: say so rather than ask for another.
            EXPECT_EQ(error.problem(), ArchiveProblem::unsupportedEncryption()) << error.raw();
        }
        for (const std::string& name : namesIn(out))
            EXPECT_TRUE(name.ends_with("/")) << "a partial file: " << name;
    }
}

// Bytes that are not valid UTF-8 are read as Latin-1 here: E9 becomes U+00E9 and E8 becomes
// U+00E8, so the two names stay two files.
TEST_F(ExtractLibArchive, NamesThatAreNotUtf8StayApartAndMatchTheListing)
{
    // A Latin-1 tar: once both names became "caf\uFFFD" and one file overwrote the other.
    writeTarWithSpecials(scratch / "latin1.tar", {Member::file("d/caf\xE9", "acute"), Member::file("d/caf\xE8", "grave")}, {});
    EXPECT_EQ(extract(scratch / "latin1.tar", {"d"}), 0);
    EXPECT_EQ(readFile(out / "d/caf\u00E9"), "acute");
    EXPECT_EQ(readFile(out / "d/caf\u00E8"), "grave");
    EXPECT_EQ(extract(scratch / "latin1.tar", {"d/caf\u00E8"}), 0) << "the listed name is the one an item path matches";
    // A file selected by itself lands directly in out, while the run before put the same entry
    // under out/d.
    EXPECT_EQ(readFile(out / "caf\u00E8"), "grave");
}

TEST_F(ExtractLibArchivePasswords, ZipNamesInCodePage437ComeOutAsTheListingShowsThem)
{
    if (!toolAvailable("zip"))
        GTEST_SKIP() << "zip missing";
    // Stored as the bytes of the IBM PC character set, without the UTF-8 flag: what the
    // listing shows as Größe.txt and Grüße.txt.
    ScratchFolder source;
    // The literal is split because e is a hexadecimal digit and would otherwise be read as part of
    // the E1 escape. In code page 437, 94 is ö, 81 is ü and E1 is ß.
    writeFile(source / "Gr\x94\xE1" "e.txt", "oe");
    writeFile(source / "Gr\x81\xE1" "e.txt", "ue");
    // The local source hides the fixture's folder of that name, so Gr* is matched in a folder that
    // holds just these two files.
    ASSERT_EQ(runCommand("cd '" + source.path().string() + "' && LC_ALL=C zip -q -P secret '" + (scratch / "cp437.zip").string() + "' Gr*"), 0);
    EXPECT_EQ(extract(scratch / "cp437.zip", {}, "secret"), 0);
    EXPECT_EQ(readFile(out / "Gr\u00F6\u00DF" "e.txt"), "oe");
    EXPECT_EQ(readFile(out / "Gr\u00FC\u00DF" "e.txt"), "ue");
    ScratchFolder picked;
    destination = {picked.path(), {}};
    // The decoded name must also work as an item, since the stored bytes are not what a user sees
    // in the listing.
    EXPECT_EQ(extractWithLibArchive({"Gr\u00F6\u00DF" "e.txt"}, scratch / "cp437.zip", picked.path(), "secret", destination.function()), 0);
    EXPECT_EQ(namesIn(picked.path()), (std::vector<std::string>{"Gr\u00F6\u00DF" "e.txt"}));
}
