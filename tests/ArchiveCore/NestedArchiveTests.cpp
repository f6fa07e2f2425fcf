/*
 * Exercises the opening of archives that lie inside other archives, and the file windows this
 * rests on. A ZIP stored uncompressed in a ZIP is read in place through a window onto the outer
 * file; other nested archives are copied into a private folder. The nested tests list an outer
 * archive, build a tree from the listing, pick a node and pass it to openNestedArchive with the
 * chain of archives already open, outermost first. That chain is what the nesting limit and the
 * check for self-containment are judged against. A copy lives as long as the objects that hold it,
 * so the tests close a block or clear the chain before they count what is left on disk.
 */
#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/ArchiveLister.h"
#include "ArchiveCore/FileHandle.h"
#include "ArchiveCore/NestedArchive.h"
#include "ArchiveCore/ZipDirectoryReader.h"
#include "ArchiveCore/ZipEntryReader.h"
#include "tests/support/LibArchiveWriter.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ZipBuilder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace corvale;
using namespace corvale::test;

namespace {

// Mixes a folder, deflated members (method 8) and a stored one, so a listing or read that handles
// one kind alone shows up. The 13-byte archive comment puts the end record 35 bytes before the end
// of the data instead of the usual 22, so a reader has to search for it inside the member's own
// bytes.
std::string innerZipBytes()
{
    ZipBuilder zip;
    zip.addDirectory("docs/");
    zip.add("docs/readme.txt", std::string(3000, 'r'), 8);
    zip.add("docs/plain.txt", "stored as it is");
    zip.add("logo.png", std::string(500, 'p'), 8);
    zip.archiveComment = "inner comment";
    return zip.build();
}

// Keeps the listing's order, so comparing two results checks the order of the entries as well as
// their names.
std::vector<std::string> pathsOf(const std::vector<ArchiveEntry>& entries)
{
    std::vector<std::string> paths;
    for (const ArchiveEntry& entry : entries)
        paths.push_back(entry.path);
    return paths;
}

// Counts folders as well as files, at any depth. A result of 0 therefore also rules out an empty
// subfolder left behind by a deleted copy.
std::size_t entriesIn(const std::filesystem::path& folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& item : std::filesystem::recursive_directory_iterator(folder))
        ++count;
    return count;
}

// Throws instead of returning null, so a wrong path fails the test with its name rather than
// crashing. The reference points into the tree, so the caller must keep the root alive while it
// uses the node.
const ArchiveNode& nodeAt(const NodeRef& root, std::string_view path)
{
    const ArchiveNode* node = root->descendant(path);
    if (!node)
        throw std::runtime_error("no such node: " + std::string(path));
    return *node;
}

}  // namespace

// Checks that sizes, positional reads and sequential reads are all measured from the window's
// start and cut at whichever comes first, the window's end or the file's.
TEST(FileWindowTest, ReadsOnlyItsOwnBytesAndEndsWhereTheFileDoes)
{
    ScratchFolder folder;
    const auto file = folder / "bytes";
    writeFile(file, "0123456789");
    struct Case {
        std::uint64_t offset, length;
        std::uint64_t size;
        std::string all;  // what a read of everything from 0 gives
    };
    // The file has 10 bytes. A window of 100 from offset 7 has 3 bytes left and gives "789"; one
    // that starts at 12, past the end, opens as an empty file and is no error.
    for (const Case& c : std::vector<Case>{{0, FileWindow::toTheEnd, 10, "0123456789"},
                                           {2, 5, 5, "23456"},
                                           {7, 100, 3, "789"},
                                           {12, 4, 0, ""}}) {
        FileHandle handle = FileHandle::openOrThrow(FileWindow(file, c.offset, c.length));
        EXPECT_EQ(handle.size(), c.size) << c.offset;
        // The buffer is larger than any of the windows, so the count that readAt returns is what
        // limits the text, and resize trims the unused zeros before the comparison.
        std::string read(16, '\0');
        read.resize(handle.readAt(0, read.data(), read.size()));
        EXPECT_EQ(read, c.all) << c.offset;
        // Sequential reads stop at the window's end too.
        handle.seek(1);
        std::string rest(16, '\0');
        rest.resize(handle.read(rest.data(), rest.size()));
        // The position 1 counts from the window's start, so the window "23456" goes on with
        // "3456". The empty case is spelled out because substr(1) on an empty string throws.
        EXPECT_EQ(rest, c.all.empty() ? "" : c.all.substr(1)) << c.offset;
    }
    // A window of a window is cut at the outer one's end.
    const FileWindow inner = FileWindow(file, 2, 5).inner(3, 10);
    // The outer window covers bytes 2 to 6. Going 3 further in starts at 2 + 3 = 5, and of the 10
    // bytes asked for 5 - 3 = 2 remain.
    EXPECT_EQ(inner.offset, 5u);
    EXPECT_EQ(inner.length, 2u);
}

// Lists and reads the same inner ZIP twice, once through a window onto the outer file and once as
// a file of its own, and expects no difference, with or without bytes in front of it.
TEST(NestedArchiveTest, StoredZipInsideZipListsAndReadsInPlaceAsOnItsOwnDisk)
{
    ScratchFolder folder;
    const std::string inner = innerZipBytes();
    writeFile(folder / "alone.zip", inner);
    struct Case {
        std::string name;
        std::string prefix;  // bytes in front of the inner ZIP, as a self-extracting stub has
    };
    for (const Case& c : std::vector<Case>{{"plain", ""}, {"with stub", std::string(77, 'S')}}) {
        ZipBuilder outer;
        outer.add("before.txt", "something first", 8);
        // No method is given, so the member is stored and its bytes stand unchanged in the outer
        // file. That is the condition for reading it in place.
        outer.add("dist/Inner.zip", c.prefix + inner);
        outer.add("after.txt", "something last");
        // The prefix length makes the names differ, outer-0.zip and outer-77.zip, so the second
        // pass adds a file instead of replacing one. The count at the end of the loop depends on
        // this.
        const auto outerPath = folder / ("outer-" + std::to_string(c.prefix.size()) + ".zip");
        outer.write(outerPath);
        if (!c.prefix.empty())
            writeFile(folder / "alone-stub.zip", c.prefix + inner);
        const auto alonePath = c.prefix.empty() ? folder / "alone.zip" : folder / "alone-stub.zip";

        const NestedArchive file = NestedArchive::ofFile(outerPath);
        const NodeRef outerRoot = buildTree(listArchiveEntries(file.bytes));
        const std::vector<NestedArchive> chain{file};
        // The scratch folder itself is given as the place for copies, so a copy made by mistake
        // would raise the count below.
        const NestedArchive opened = openNestedArchive(chain, nodeAt(outerRoot, "dist/Inner.zip"), folder.path());
        EXPECT_TRUE(opened.isReadInPlace()) << c.name;
        EXPECT_TRUE(opened.writtenFile().empty()) << c.name;
        EXPECT_EQ(opened.name, "Inner.zip");
        EXPECT_TRUE(opened.format.isZip());

        const std::vector<ArchiveEntry> inPlace = listArchiveEntries(opened.bytes);
        const std::vector<ArchiveEntry> alone = readZipDirectory(alonePath);
        // An assertion that stops the test, because the loop indexes both lists with the same i.
        ASSERT_EQ(pathsOf(inPlace), pathsOf(alone)) << c.name;
        for (std::size_t i = 0; i < alone.size(); ++i) {
            // Equal offsets show that they count from the start of the inner archive and not from
            // the start of the outer file.
            EXPECT_EQ(inPlace[i].localHeaderOffset, alone[i].localHeaderOffset) << c.name << " " << alone[i].path;
            EXPECT_EQ(inPlace[i].crc32, alone[i].crc32);
            if (!alone[i].isDirectory) {
                EXPECT_EQ(readZipEntry(inPlace[i], opened.bytes, previewSizeLimit), readZipEntry(alone[i], alonePath, previewSizeLimit)) << c.name;
            }
        }
        // Nothing was written for it.
        EXPECT_EQ(entriesIn(folder.path()), c.prefix.empty() ? 2u : 4u) << c.name;
    }
}

// Covers three reasons for a copy: the member is deflated, the outer archive is a tar.gz, or the
// inner one is not a ZIP even though it is stored.
TEST(NestedArchiveTest, EverythingElseIsCopiedOutOnceAndGoesWithItsLastHolder)
{
    const std::string inner = innerZipBytes();
    ScratchFolder work;
    writeFile(work / "Inner.zip", inner);
    writeArchive(work / "Inner.tar.gz", ArchiveLayout::tarGz,
                 {ArchiveMember::file("docs/readme.txt", "tar text"), ArchiveMember::file("top.txt", "top")});
    const std::string tarGz = readFile(work / "Inner.tar.gz");

    struct Case {
        std::string name;
        // Receives the path to write, so each row can choose the format of its outer archive. The
        // lambdas refer to inner and tarGz, which outlive the table.
        std::function<void(const std::filesystem::path&)> writeOuter;
        std::string member;
        std::vector<std::string> innerPaths;
    };
    const std::vector<std::string> zipPaths = pathsOf(readZipDirectory(work / "Inner.zip"));
    const std::vector<Case> cases{
        {"deflated ZIP in ZIP",
         [&](const auto& path) {
             ZipBuilder outer;
             outer.add("dist/Inner.zip", inner, 8);
             outer.write(path);
         },
         "dist/Inner.zip", zipPaths},
        {"ZIP in tar.gz",
         [&](const auto& path) { writeArchive(path, ArchiveLayout::tarGz, {ArchiveMember::file("dist/Inner.zip", inner)}); }, "dist/Inner.zip",
         zipPaths},
        {"tar.gz stored in ZIP",
         [&](const auto& path) {
             ZipBuilder outer;
             outer.add("Inner.tar.gz", tarGz);
             outer.write(path);
         },
         "Inner.tar.gz", {"docs/readme.txt", "top.txt"}},
    };
    for (const Case& c : cases) {
        // The row's name ends with the outer format, so "ZIP in tar.gz" gets .tar.gz while "tar.gz
        // stored in ZIP" gets .zip, and the extension agrees with the contents.
        const auto outerFile = work / ("outer " + c.name + (c.name.ends_with("tar.gz") ? ".tar.gz" : ".zip"));
        c.writeOuter(outerFile);
        // New for each row, so the final count of 0 speaks for that row alone.
        ScratchFolder privateFolder;
        const std::vector<NestedArchive> chain{NestedArchive::ofFile(outerFile)};
        const NodeRef outerRoot = buildTree(listArchiveEntries(chain[0].bytes));
        // Declared outside the block so that the path can still be tested after the archive that
        // owns the copy is gone.
        std::filesystem::path written;
        {
            // This is the sole holder of the copy; the chain holds the outer file alone. Leaving
            // the block must therefore delete what was written.
            const NestedArchive opened = openNestedArchive(chain, nodeAt(outerRoot, c.member), privateFolder.path());
            EXPECT_FALSE(opened.isReadInPlace()) << c.name;
            written = opened.writtenFile();
            ASSERT_FALSE(written.empty()) << c.name;
            EXPECT_EQ(written.filename(), std::filesystem::path(c.member).filename()) << c.name;
            EXPECT_TRUE(written.string().starts_with(privateFolder.path().string())) << c.name;
            std::vector<std::string> paths = pathsOf(listArchiveEntries(opened.bytes));
            // Folders are dropped from both sides: the ZIP has a member "docs/" of its own, while
            // the list expected for the tar.gz names files alone. The order of the files still
            // counts.
            std::erase_if(paths, [](const std::string& path) { return path.ends_with('/'); });
            EXPECT_EQ(paths, [&] {
                std::vector<std::string> files = c.innerPaths;
                std::erase_if(files, [](const std::string& path) { return path.ends_with('/'); });
                return files;
            }()) << c.name;
        }
        EXPECT_FALSE(std::filesystem::exists(written)) << c.name;
        EXPECT_EQ(entriesIn(privateFolder.path()), 0u) << c.name;
    }
}

// Opens a chain down to the limit and expects the next step to be refused, then offers a member
// whose bytes equal those of an archive already in the chain.
TEST(NestedArchiveTest, StopsBelowTheNestingLimitAndAtAMemberThatRepeatsAnArchiveAroundIt)
{
    ScratchFolder folder;
    // Six ZIPs inside one another, each the only member "next.zip" of the one above.
    std::string level = [] {
        ZipBuilder zip;
        zip.add("leaf.txt", "the bottom");
        return zip.build();
    }();
    // Six wrappings must stay more than nestingLimit. Otherwise the last archive opened would hold
    // leaf.txt and no next.zip, and nodeAt would throw before the limit is tested.
    for (int depth = 0; depth < 6; ++depth) {
        ZipBuilder zip;
        // The last pass has depth 5 and deflates, so the first step down from top.zip makes a copy
        // and the next one is read in place inside that copy.
        zip.add("next.zip", level, depth % 2 == 0 ? 0 : 8);  // read in place and copied in turn
        level = zip.build();
    }
    writeFile(folder / "top.zip", level);
    ScratchFolder privateFolder;
    std::vector<NestedArchive> chain{NestedArchive::ofFile(folder / "top.zip")};
    // The file on disk does not count as a nesting step: after nestingLimit openings the chain
    // holds nestingLimit + 1 archives, and one more opening must fail.
    for (std::size_t opened = 0; opened < nestingLimit; ++opened) {
        const NodeRef root = buildTree(listArchiveEntries(chain.back().bytes));
        chain.push_back(openNestedArchive(chain, nodeAt(root, "next.zip"), privateFolder.path()));
    }
    const NodeRef deepest = buildTree(listArchiveEntries(chain.back().bytes));
    try {
        openNestedArchive(chain, nodeAt(deepest, "next.zip"), privateFolder.path());
        FAIL() << "opened below the limit";
    } catch (const NestedArchiveError& error) {
        EXPECT_EQ(error.code(), NestedArchiveError::Code::tooDeep);
        EXPECT_EQ(error.member(), "next.zip");
    }

    // A member with the bytes of an archive above it, stored or not: the file itself, which
    // has no CRC-32 of its own until a member matches its length, and a member between.
    const std::string self = readFile(folder / "top.zip");
    // Equality has to be found on the unpacked bytes, since the deflated member looks nothing like
    // top.zip inside holder.zip.
    for (const std::uint16_t method : {std::uint16_t{0}, std::uint16_t{8}}) {
        ZipBuilder holder;
        holder.add("again.zip", self, method);
        writeFile(folder / "holder.zip", holder.build());
        // The chain is put together by hand, as if holder.zip had been opened from within top.zip.
        // Its member again.zip then repeats the first link.
        const std::vector<NestedArchive> loop{NestedArchive::ofFile(folder / "top.zip"), NestedArchive::ofFile(folder / "holder.zip")};
        const NodeRef root = buildTree(listArchiveEntries(loop.back().bytes));
        try {
            openNestedArchive(loop, nodeAt(root, "again.zip"), privateFolder.path());
            FAIL() << "opened an archive inside itself, method " << method;
        } catch (const NestedArchiveError& error) {
            EXPECT_EQ(error.code(), NestedArchiveError::Code::containsItself) << method;
        }
    }
    // The copies made on the way down belong to the archives in the chain, so they stay on disk
    // until it is emptied.
    chain.clear();
    EXPECT_EQ(entriesIn(privateFolder.path()), 0u);
}

TEST(NestedArchiveTest, ACopyThatIsCancelledOrCannotFitLeavesNothing)
{
    ScratchFolder folder;
    ZipBuilder outer;
    outer.add("Inner.zip", innerZipBytes(), 8);
    // A directory that claims far more than any disk holds.
    outer.add("Huge.zip", "small", 8).centralExtra = zip64Extra({std::uint64_t{1} << 60});
    // This value marks the size as held in the ZIP64 extra field; without the mark the 2^60 bytes
    // claimed there would not be used.
    outer.members.back().uncompressedSizeField = 0xFFFFFFFF;
    outer.write(folder / "outer.zip");
    writeArchive(folder / "outer.tar.gz", ArchiveLayout::tarGz, {ArchiveMember::file("Inner.zip", innerZipBytes())});

    ScratchFolder privateFolder;
    // Cancelled before the call, so the result does not depend on how far a copy gets.
    CancellationFlag cancelled;
    cancelled.cancel();
    // Both outer formats have to report a cancelled copy with the same error type and code, so
    // callers need one handler.
    for (const char* outerName : {"outer.zip", "outer.tar.gz"}) {
        const std::vector<NestedArchive> chain{NestedArchive::ofFile(folder / outerName)};
        const NodeRef root = buildTree(listArchiveEntries(chain[0].bytes));
        try {
            openNestedArchive(chain, nodeAt(root, "Inner.zip"), privateFolder.path(), &cancelled);
            FAIL() << outerName;
        } catch (const LibArchiveError& error) {
            EXPECT_EQ(error.code(), LibArchiveError::Code::cancelled) << outerName;
        }
        EXPECT_EQ(entriesIn(privateFolder.path()), 0u) << outerName;
    }
    const std::vector<NestedArchive> chain{NestedArchive::ofFile(folder / "outer.zip")};
    const NodeRef root = buildTree(listArchiveEntries(chain[0].bytes));
    try {
        // The member really holds five bytes, so it is the claimed size that makes this fail for
        // lack of space.
        openNestedArchive(chain, nodeAt(root, "Huge.zip"), privateFolder.path());
        FAIL() << "a copy larger than the disk";
    } catch (const NestedArchiveError& error) {
        EXPECT_EQ(error.code(), NestedArchiveError::Code::noSpace);
        EXPECT_EQ(error.member(), "Huge.zip");
    }
    EXPECT_EQ(entriesIn(privateFolder.path()), 0u);
}

// Checks that an archive without a file of its own can be given one, with the same rules of
// ownership as any other copy.
TEST(NestedArchiveTest, AnArchiveReadInPlaceIsWrittenOutWhole)
{
    ScratchFolder folder;
    const std::string inner = innerZipBytes();
    ZipBuilder outer;
    outer.add("Inner.zip", inner);
    outer.write(folder / "outer.zip");
    ScratchFolder privateFolder;
    const std::vector<NestedArchive> chain{NestedArchive::ofFile(folder / "outer.zip")};
    const NodeRef root = buildTree(listArchiveEntries(chain[0].bytes));
    const NestedArchive opened = openNestedArchive(chain, nodeAt(root, "Inner.zip"), privateFolder.path());
    ASSERT_TRUE(opened.isReadInPlace());
    std::filesystem::path written;
    {
        const NestedArchive copy = writtenOut(opened, privateFolder.path());
        written = copy.writtenFile();
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(written.filename(), "Inner.zip");
        // Byte equality, including the comment at the very end, shows that the window was copied
        // exactly.
        EXPECT_EQ(readFile(written), inner);
        // A copy of a copy is a file of its own, which may go without taking the first.
        std::filesystem::path second;
        {
            // Source and copy share a name and a private folder, so the second must get another
            // path or it would overwrite the file it is reading.
            const NestedArchive again = writtenOut(copy, privateFolder.path());
            second = again.writtenFile();
            EXPECT_NE(second, written);
            EXPECT_EQ(readFile(second), inner);
        }
        EXPECT_FALSE(std::filesystem::exists(second));
        // Deleting the second copy must leave the first, which its own holder still keeps.
        EXPECT_EQ(readFile(written), inner);
    }
    EXPECT_FALSE(std::filesystem::exists(written));
    EXPECT_EQ(entriesIn(privateFolder.path()), 0u);
}
