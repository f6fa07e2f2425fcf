/*
 * Checks that a name the reader had to decode does not take the path of a different stored name.
 * The first test feeds keepDecodedNamesApart made-up lists; the others write real ZIP and tar
 * files and compare what the readers list, decode in chunks and read back. The rule is the same
 * along each way: a name stored in readable form keeps its path, and a decoded one that would
 * collide yields by taking a number.
 */
#include "ArchiveCore/ArchiveTree.h"
#include "ArchiveCore/DecodedNames.h"
#include "ArchiveCore/LibArchiveReader.h"
#include "ArchiveCore/ZipDirectoryReader.h"
#include "tests/support/LibArchiveWriter.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ZipBuilder.h"

#include <gtest/gtest.h>

#include <optional>

using namespace corvale;
using namespace corvale::test;

namespace {

// A row with one string was stored as shown; a second string gives the raw bytes the shown name
// was decoded from.
struct Listed {
    Listed(std::string shownName, std::optional<std::string> storedName = std::nullopt) : shown(std::move(shownName)), stored(std::move(storedName)) {}
    std::string shown;
    std::optional<std::string> stored;  // when the reader had to decode it
};

std::vector<std::string> pathsAfterKeepingApart(const std::vector<Listed>& listed)
{
    std::vector<ArchiveEntry> entries;
    std::vector<DecodedName> decoded;
    for (const Listed& member : listed) {
        // The index is taken before the entry is appended, so it is the place the member is about
        // to get. The paths are read back only after keepDecodedNamesApart, which rewrites them
        // inside entries.
        if (member.stored)
            decoded.push_back({entries.size(), *member.stored});
        ArchiveEntry& entry = entries.emplace_back();
        entry.path = member.shown;
    }
    keepDecodedNamesApart(entries, decoded);
    std::vector<std::string> paths;
    for (const ArchiveEntry& entry : entries)
        paths.push_back(entry.path);
    return paths;
}

std::vector<std::string> pathsOf(const std::vector<ArchiveEntry>& entries)
{
    std::vector<std::string> paths;
    for (const ArchiveEntry& entry : entries)
        paths.push_back(entry.path);
    return paths;
}

std::size_t fileCountOf(std::vector<ArchiveEntry> entries)
{
    ArchiveTree tree(std::move(entries));
    return static_cast<std::size_t>(tree.root().fileCount());
}

std::string textOf(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

TEST(DecodedNames, ADecodedNameNeverLandsOnAnotherStoredName)
{
    // The byte 0x81 is ü in code page 437 and 0x82 is é. A file takes its number before the
    // extension, as in ü 2.txt, a folder at its very end, as in v1.ü 2, and what is stored below
    // the same folder bytes moves along with it. Bytes C3 A9 read as code page 437 give U+251C and
    // U+2310, though as UTF-8 they are é; that folder is put back under its UTF-8 name.
    const struct {
        const char* label;
        std::vector<Listed> listed;
        std::vector<std::string> expected;
    } cases[] = {
        {"beside its stored twin, which keeps its name even when it comes later",
         {{"\u00FC.txt", "\x81.txt"}, {"\u00FC.txt"}},
         {"\u00FC 2.txt", "\u00FC.txt"}},
        {"two bad names repaired alike", {{"a\uFFFD", "a\xFF"}, {"a\uFFFD", "a\xFE"}}, {"a\uFFFD", "a\uFFFD 2"}},
        {"a repaired name beside a stored replacement character", {{"a\uFFFD", "a\xFF"}, {"a\uFFFD"}}, {"a\uFFFD 2", "a\uFFFD"}},
        {"one stored name twice stays one member", {{"a\uFFFD", "a\xFF"}, {"a\uFFFD", "a\xFF"}}, {"a\uFFFD", "a\uFFFD"}},
        {"stored names equal once cleaned stay one", {{"d/a\uFFFD", "d/a\xFF"}, {"d\\a\uFFFD", "d\\a\xFF"}}, {"d/a\uFFFD", "d\\a\uFFFD"}},
        {"a folder is kept apart, not its files", {{"caf\u00E9/x.txt", "caf\x82/x.txt"}, {"caf\u00E9/x.txt"}}, {"caf\u00E9 2/x.txt", "caf\u00E9/x.txt"}},
        {"a folder that yields takes what is below it along",
         {{"caf\u00E9/\u00FC", "caf\x82/\x81"}, {"caf\u00E9/\u00FC"}, {"caf\u00E9/\u00FC 2", "caf\x82/\x81 2"}},
         {"caf\u00E9 2/\u00FC", "caf\u00E9/\u00FC", "caf\u00E9 2/\u00FC 2"}},
        {"a folder has no extension", {{"v1.\u00FC/x", "v1.\x81/x"}, {"v1.\u00FC/y"}}, {"v1.\u00FC 2/x", "v1.\u00FC/y"}},
        {"a number already taken is passed over",
         {{"\u00FC.txt", "\x81.txt"}, {"\u00FC.txt"}, {"\u00FC 2.txt"}},
         {"\u00FC 3.txt", "\u00FC.txt", "\u00FC 2.txt"}},
        {"separators and dots stay where they were",
         {{"/d\\caf\u00E9/./x", "/d\\caf\x82/./x"}, {"d/caf\u00E9/x"}},
         {"/d\\caf\u00E9 2/./x", "d/caf\u00E9/x"}},
        {"a stored UTF-8 folder of a name read as a whole joins its folder",
         {{"caf\u251C\u2310/\u00FC", "caf\xC3\xA9/\x81"}, {"caf\u00E9/y"}},
         {"caf\u00E9/\u00FC", "caf\u00E9/y"}},
        {"no twin, no change", {{"\u00FC.txt", "\x81.txt"}, {"u.txt"}}, {"\u00FC.txt", "u.txt"}},
        {"the same name in another folder is no twin", {{"a/\u00FC", "a/\x81"}, {"b/\u00FC"}}, {"a/\u00FC", "b/\u00FC"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(pathsAfterKeepingApart(row.listed), row.expected);
    }
}

namespace {

// Each kind of twin that decoding used to make, in one archive.
ZipBuilder zipOfTwins()
{
    // The 0x0800 flag marks a name as UTF-8. Flagged names with bad bytes are shown with U+FFFD,
    // while unflagged ones that are not UTF-8 are read as code page 437. The literal \x81 is split
    // from ber because b and e are hex digits and would join the escape.
    ZipBuilder zip;
    zip.add("\x81.txt", "flagged, not UTF-8").flags = 0x0800;
    zip.add("\u00FC.txt", "flagged UTF-8").flags = 0x0800;
    zip.add("\x81" "ber.txt", "code page 437");
    zip.add("\u00FC" "ber.txt", "plain UTF-8");
    zip.add("a\xFF", "first bad byte").flags = 0x0800;
    zip.add("a\xFE", "second bad byte").flags = 0x0800;
    zip.add("caf\x82/x.txt", "code page 437 folder");
    zip.add("caf\u00E9/x.txt", "UTF-8 folder");
    zip.add("\x81.txt", "the first member again").flags = 0x0800;
    return zip;
}

const std::vector<std::string> twinPaths = {
    "\uFFFD.txt", "\u00FC.txt", "\u00FC" "ber 2.txt", "\u00FC" "ber.txt", "a\uFFFD", "a\uFFFD 2", "caf\u00E9 2/x.txt", "caf\u00E9/x.txt", "\uFFFD.txt",
};

}  // namespace

TEST(DecodedNames, ZipTwinsAreListedApart)
{
    ScratchFolder scratch;
    const auto path = zipOfTwins().write(scratch / "twins.zip");
    const std::vector<ArchiveEntry> entries = readZipDirectory(path);
    EXPECT_EQ(pathsOf(entries), twinPaths);
    // The last member repeats the first one's stored name and replaces it, as ever.
    EXPECT_EQ(fileCountOf(entries), 8u);

    // The streamed reader has to give the same numbers as the whole listing; these nine headers
    // fit one chunk.
    const ZipDirectoryReader streamed(path);
    std::vector<ArchiveEntry> chunk;
    ASSERT_EQ(streamed.chunkCount(), 1u);
    streamed.decodeChunk(0, chunk);
    EXPECT_EQ(pathsOf(chunk), twinPaths);
}

TEST(DecodedNames, AStreamedZipListingKeepsTwinsApartAcrossChunks)
{
    // The twin is thousands of headers before the decoded name: chunks decoded one at a time,
    // in any order, must agree with the whole listing.
    ScratchFolder scratch;
    ZipBuilder zip;
    zip.add("\u00FC" "ber.txt", "UTF-8");
    // These fillers push the twin and the decoded name into different chunks.
    for (int i = 0; i < 20000; ++i)
        zip.add("f" + std::to_string(i));
    zip.add("\x81" "ber.txt", "code page 437");
    const auto path = zip.write(scratch / "many.zip");
    const std::vector<ArchiveEntry> whole = readZipDirectory(path);
    EXPECT_EQ(whole.front().path, "\u00FC" "ber.txt");
    EXPECT_EQ(whole.back().path, "\u00FC" "ber 2.txt");

    // Going backwards decodes the chunk with the yielding name before the chunk that holds its
    // twin has been asked for.
    for (const bool lastFirst : {false, true}) {
        const ZipDirectoryReader streamed(path);
        ASSERT_GT(streamed.chunkCount(), 1u);
        // One vector serves all chunks, so decodeChunk has to replace its contents: leftovers
        // would shift j against the position counted from firstEntryOf.
        std::vector<ArchiveEntry> chunk;
        const std::size_t last = streamed.chunkCount() - 1;
        for (std::size_t i = 0; i < streamed.chunkCount(); ++i) {
            const std::size_t which = lastFirst ? last - i : i;
            streamed.decodeChunk(which, chunk);
            for (std::size_t j = 0; j < chunk.size(); ++j)
                ASSERT_EQ(chunk[j].path, whole[streamed.firstEntryOf(which) + j].path) << "chunk " << which << ", entry " << j;
        }
    }
}

TEST(DecodedNames, ALatin1TarNameBesideItsUtf8TwinIsListedAndReadApart)
{
    ScratchFolder scratch;
    const auto path = scratch / "twins.tar";
    // 0xE9 is é in Latin-1, so all three names come to d/café.txt at first. The two stored alike
    // share d/café 2.txt and count as one file, and the UTF-8 one keeps the plain name.
    writeTarWithStoredNames(path, {{"d/caf\xE9.txt", "Latin-1"}, {"d/caf\xC3\xA9.txt", "UTF-8"}, {"d/caf\xE9.txt", "Latin-1 again"}});
    const std::vector<ArchiveEntry> entries = listArchive(path, ArchiveFormat::of(path));
    EXPECT_EQ(pathsOf(entries), (std::vector<std::string>{"d/caf\u00E9 2.txt", "d/caf\u00E9.txt", "d/caf\u00E9 2.txt"}));
    EXPECT_EQ(fileCountOf(entries), 2u);
    // What the preview reads for a listed name is that member, the first of its name.
    EXPECT_EQ(textOf(readArchiveEntry("d/caf\u00E9 2.txt", path, 1024)), "Latin-1");
    EXPECT_EQ(textOf(readArchiveEntry("d/caf\u00E9.txt", path, 1024)), "UTF-8");
}
