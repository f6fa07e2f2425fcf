// Answers of libarchive after which a member's data or name cannot be trusted, or after which
// the handle must be read no further: every walk (listing, member read, stream, the writer)
// ends them as a damaged archive, in a bounded time, and leaves nothing of the member behind.
// Walks that never end are caught by ctest's timeout.

#include "tests/Hardening/HostileFixtures.h"

#include "ArchiveCore/ArchiveFormat.h"
#include "ArchiveCore/FailureDescription.h"
#include "ArchiveCore/LibArchiveReader.h"
#include "ArchiveCore/XarTableCheck.h"
#include "ArchiveCore/ZipEntryReader.h"
#include "Extraction/LibArchiveExtraction.h"
#include "tests/support/LibArchiveWriter.h"
#include "tests/support/TarBlocks.h"
#include "tests/support/XarBuilder.h"
#include "tests/support/ZipBuilder.h"

#include <gmock/gmock.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace corvale::test {
namespace {

using ::testing::IsEmpty;

// "none" when the call returns, else the title and message of the problem behind its failure.
std::string outcome(const std::function<void()>& call)
{
    try {
        call();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (const std::optional<ArchiveProblem> problem = problemOf(error))
            return problem->title() + ": " + problem->message();
        return describe(error);
    }
    return "none";
}

const std::string damaged = "Damaged archive: The archive is incomplete or contains corrupted data.";

std::vector<std::string> filesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            names.push_back(entry.path().lexically_relative(folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::int64_t extractAll(const std::filesystem::path& archive, const std::filesystem::path& destination)
{
    return extractWithLibArchive({}, archive, destination, std::nullopt, [](const std::string&, bool) { return std::filesystem::path(); });
}

std::int64_t extractItems(const std::filesystem::path& archive, const std::vector<std::string>& items, const std::filesystem::path& destination)
{
    return extractWithLibArchive(items, archive, destination, std::nullopt, [&](const std::string& name, bool) { return destination / name; });
}

std::string streamed(const std::string& member, const std::filesystem::path& archive)
{
    std::string bytes;
    streamArchiveEntry(member, archive, [&](std::span<const std::uint8_t> chunk) { bytes.append(chunk.begin(), chunk.end()); });
    return bytes;
}

// A ZIP that libarchive reads (its name does not end in .zip): a sound member, one whose
// DEFLATE stream libarchive gives up on with ARCHIVE_FATAL, and a sound one after it, which
// libarchive would go on to if asked.
std::filesystem::path fatalMemberJar(const ScratchFolder& scratch)
{
    ZipBuilder builder;
    builder.add("good.txt", "good", 8);
    builder.add("bad.txt", std::string(2000, 'b'), 8).payload = std::string(100, '\xFF');
    builder.add("after.txt", "after", 0);
    const std::filesystem::path path = scratch / "fatal.jar";
    builder.write(path);
    return path;
}

TEST(FatalDataRead, EndsTheWriterAsDamagedBeforeAnotherHeader)
{
    ScratchFolder scratch;
    const std::filesystem::path archive = fatalMemberJar(scratch);
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "whole archive" : "selected items");
        const std::filesystem::path destination = scratch / "out";
        std::filesystem::create_directories(destination);
        EXPECT_EQ(outcome([&] {
                      if (whole)
                          extractAll(archive, destination);
                      else
                          extractItems(archive, {"good.txt", "bad.txt", "after.txt"}, destination);
                  }),
                  damaged);
        EXPECT_EQ(filesIn(destination), std::vector<std::string>{"good.txt"}) << "nothing after the failed member, nothing of it";
        std::filesystem::remove_all(destination);
    }
}

TEST(FatalDataRead, LeavesOtherMembersReadableByAWalkOfTheirOwn)
{
    ScratchFolder scratch;
    const std::filesystem::path archive = fatalMemberJar(scratch);
    EXPECT_EQ(outcome([&] { readArchiveEntry("bad.txt", archive, previewSizeLimit); }), damaged);
    // A walk that only passes the damaged member by reads the next one as it is.
    const std::vector<std::uint8_t> after = readArchiveEntry("after.txt", archive, previewSizeLimit);
    EXPECT_EQ(std::string(after.begin(), after.end()), "after");
}

// A tar whose second header has a wrong checksum: libarchive answers it with ARCHIVE_RETRY
// and an empty entry, and the member behind it is lost.
std::filesystem::path badChecksumTar(const ScratchFolder& scratch)
{
    const std::filesystem::path path = scratch / "checksum.tar";
    writeArchive(path, ArchiveLayout::ustar, {ArchiveMember::file("first.txt", "one"), ArchiveMember::file("second.txt", "two"),
                                              ArchiveMember::file("third.txt", "three")});
    std::string bytes = readFile(path);
    bytes[bytes.find("second.txt")] = 'S';
    writeFile(path, bytes);
    return path;
}

TEST(DamagedHeader, IsDamageInEveryWalk)
{
    ScratchFolder scratch;
    const std::filesystem::path archive = badChecksumTar(scratch);
    EXPECT_EQ(outcome([&] { listArchive(archive, ArchiveFormat::of(archive)); }), damaged);
    EXPECT_EQ(outcome([&] { readArchiveEntry("third.txt", archive, previewSizeLimit); }), damaged);
    const std::filesystem::path destination = scratch / "out";
    std::filesystem::create_directories(destination);
    EXPECT_EQ(outcome([&] { extractAll(archive, destination); }), damaged);
    EXPECT_EQ(filesIn(destination), std::vector<std::string>{"first.txt"});
}

// A pax record; `newline` false leaves out the newline that ends every record.
std::string paxRecord(const std::string& key, const std::string& value, bool newline = true)
{
    const std::string body = " " + key + "=" + value + (newline ? "\n" : "");
    std::size_t length = body.size() + 1;
    while (std::to_string(length).size() + body.size() != length)
        ++length;
    return std::to_string(length) + body;
}


// A pax tar whose extended header holds `pax` for a member stored as "ustar-name.txt".
std::string paxTar(const std::string& pax)
{
    const std::string data = "the member's data\n";
    return ustarHeader("PaxHeader/x", pax.size(), 'x', "14000000000") + paddedToBlock(pax) + ustarHeader("ustar-name.txt", data.size(), '0', "14000000000") + paddedToBlock(data) +
           std::string(1024, '\0');
}

TEST(MalformedPaxHeader, LosesTheNameAndIsDamage)
{
    // libarchive 3.6.2 drops every attribute of a pax header in which one is malformed (here:
    // an empty value without its newline), so the member would come out under its ustar name.
    const struct {
        const char* label;
        std::string pax;
    } rows[] = {
        {"an empty value without a newline after the path", paxRecord("path", "real-name.txt") + paxRecord("comment", "", false)},
        {"an empty value without a newline before the path", paxRecord("comment", "", false) + paxRecord("path", "real-name.txt")},
        {"a length that does not fit its record", "99 comment=x\n" + paxRecord("path", "real-name.txt")},
        {"a record longer than libarchive takes", paxRecord("path", "real-name.txt") + "1000000 comment=x\n"},
    };
    ScratchFolder scratch;
    const std::filesystem::path archive = scratch / "pax.tar";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        writeFile(archive, paxTar(row.pax));
        EXPECT_EQ(outcome([&] { listArchive(archive, ArchiveFormat::of(archive)); }), damaged);
        EXPECT_EQ(outcome([&] { readArchiveEntry("ustar-name.txt", archive, previewSizeLimit); }), damaged);
        const std::filesystem::path destination = scratch / "out";
        std::filesystem::create_directories(destination);
        EXPECT_EQ(outcome([&] { extractItems(archive, {"ustar-name.txt"}, destination); }), damaged);
        EXPECT_THAT(filesIn(destination), IsEmpty());
        std::filesystem::remove_all(destination);
    }
    // A sound pax header is read as before.
    writeFile(archive, paxTar(paxRecord("comment", "") + paxRecord("path", "real-name.txt")));
    const std::vector<ArchiveEntry> entries = listArchive(archive, ArchiveFormat::of(archive));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path, "real-name.txt");
}

// A ZIP for libarchive whose stored member holds fewer bytes than its size says, with the
// CRC-32 of those bytes: libarchive hands them out as the whole member with a warning, as it
// hands out the part of a RAR5 member that goes on in a volume it was not given.
std::filesystem::path shortMemberJar(const ScratchFolder& scratch)
{
    ZipBuilder builder;
    ZipMember& member = builder.add("short.txt", "hello, world", 0);
    member.payload = "hello";
    member.crcField = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>("hello"), 5));
    builder.add("after.txt", "after", 0);
    const std::filesystem::path path = scratch / "short.jar";
    builder.write(path);
    return path;
}

TEST(MemberShorterThanItsSize, IsDamagedWithTheMissingCount)
{
    ScratchFolder scratch;
    const std::filesystem::path archive = shortMemberJar(scratch);
    const std::string missing = "Damaged archive: At least 7 bytes of data is missing.";
    EXPECT_EQ(outcome([&] { readArchiveEntry("short.txt", archive, previewSizeLimit); }), missing);
    EXPECT_EQ(outcome([&] { streamed("short.txt", archive); }), missing);
    // A stream's name makes the listing read every member to its end.
    const std::filesystem::path stream = scratch / "short.tar.gz";
    std::filesystem::copy_file(archive, stream);
    EXPECT_EQ(outcome([&] { listArchive(stream, ArchiveFormat::of(stream)); }), missing);
    const std::filesystem::path destination = scratch / "out";
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "whole archive" : "selected item");
        std::filesystem::create_directories(destination);
        EXPECT_EQ(outcome([&] {
                      if (whole)
                          extractAll(archive, destination);
                      else
                          extractItems(archive, {"short.txt"}, destination);
                  }),
                  missing);
        EXPECT_THAT(filesIn(destination), IsEmpty());
        std::filesystem::remove_all(destination);
    }
}

TEST(MemberShorterThanItsSize, ASparseTailIsWhole)
{
    ScratchFolder scratch;
    // A sparse file that ends in a hole: its data stops early, its end does not.
    const std::filesystem::path sparse = scratch / "sparse.tar";
    const std::string data = std::string(100, 'a') + std::string(200000, '\0');
    ArchiveMember member = ArchiveMember::file("holes.bin", data);
    member.sparseRegions = {{0, 100}};
    writeArchive(sparse, ArchiveLayout::pax, {member});
    const std::vector<std::uint8_t> bytes = readArchiveEntry("holes.bin", sparse, previewSizeLimit);
    EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == data);
}

TEST(XarDoubledLink, EndsEveryWalkAtOnce)
{
    // libarchive 3.6.2 would walk its chain of links for ever inside the first header read.
    const std::string doubled = "<type link=\"original\">hardlink</type><type link=\"original\">hardlink</type>";
    ScratchFolder scratch;
    const std::filesystem::path archive = scratch / "doubled.xar";
    XarMember member = XarMember::compressed("file1", "data");
    member.type = doubled;
    writeFile(archive, xarArchive({member, XarMember::compressed("file2", "more")}));
    const std::string failure = "Damaged archive: The archive is incomplete or contains corrupted data.";
    EXPECT_EQ(outcome([&] { listArchive(archive, ArchiveFormat::of(archive)); }), failure);
    EXPECT_EQ(outcome([&] { readArchiveEntry("file2", archive, previewSizeLimit); }), failure);
    EXPECT_FALSE(hasEncryptedEntries(scratch / "doubled.xar"));
    const std::filesystem::path destination = scratch / "out";
    std::filesystem::create_directories(destination);
    EXPECT_EQ(outcome([&] { extractAll(archive, destination); }), failure);
    EXPECT_THAT(filesIn(destination), IsEmpty());
}

TEST(XarDoubledLink, IsToldFromSoundLinksInTheTable)
{
    const struct {
        const char* label;
        const char* toc;
        bool loops;
    } rows[] = {
        {"no links", "<xar><toc><file id=\"1\"><type>file</type></file></toc></xar>", false},
        {"an original and its link",
         "<xar><toc><file id=\"1\"><type link=\"original\">hardlink</type></file><file id=\"2\"><type link=\"1\">hardlink</type></file></toc></xar>",
         false},
        {"one file, two originals", "<file id=\"1\"><type link=\"original\">hardlink</type><type link='original'>hardlink</type></file>", true},
        {"one file, a link twice", "<file id=\"2\"><type link=\"1\">hardlink</type>\n<type  link = \"1\" >hardlink</type></file>", true},
        {"one file, an original and a link", "<file id=\"2\"><type link=\"original\">hardlink</type><type link=\"1\">hardlink</type></file>", true},
        {"a folder's link and its child's", "<file id=\"1\"><type link=\"original\">x</type><file id=\"2\"><type link=\"1\">x</type></file></file>", false},
        {"the second after a child file closed",
         "<file id=\"1\"><file id=\"2\"><type link=\"original\">x</type></file><type link=\"original\">x</type></file>", false},
        {"another attribute ending in link", "<file id=\"1\"><type hardlink=\"a\">x</type><type xlink=\"b\">x</type></file>", false},
        {"a second type in a comment", "<file id=\"1\"><type link=\"original\">x</type><!-- <type link=\"original\"> --></file>", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(xarTableTextLinksLoop(row.toc), row.loops) << row.label;
}

}  // namespace
}  // namespace corvale::test
