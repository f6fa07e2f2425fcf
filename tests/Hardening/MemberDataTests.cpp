// Member data that stops moving forward, goes back, or runs far past its size ends every walk
// over it (reads, streams, listings that read data, the libarchive writer) as a damaged
// archive, and leaves nothing of the member on disk; sparse members that keep the rules come
// out whole. A read that never ends is caught by ctest's timeout.

#include "tests/Hardening/HostileFixtures.h"

#include "ArchiveCore/ArchiveFormat.h"
#include "ArchiveCore/FailureDescription.h"
#include "ArchiveCore/LibArchiveReader.h"
#include "ArchiveCore/ZipEntryReader.h"
#include "Extraction/LibArchiveExtraction.h"
#include "tests/support/LibArchiveWriter.h"
#include "tests/support/TarBlocks.h"
#include "tests/support/XarBuilder.h"

#include <gmock/gmock.h>

#include <cstring>
#include <functional>

namespace corvale::test {
namespace {

using ::testing::IsEmpty;

std::string asString(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// "none" when the call returns, else the title of the problem behind its failure.
std::string outcome(const std::function<void()>& call)
{
    try {
        call();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (const std::optional<ArchiveProblem> problem = problemOf(error))
            return problem->title();
        return describe(error);
    }
    return "none";
}

// What a walk left in its destination, apart from the sound member of the stalled XAR.
std::vector<std::string> leftovers(const std::filesystem::path& destination)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(destination)) {
        if (entry.path().filename() != "good.txt")
            names.push_back(entry.path().lexically_relative(destination).string());
    }
    return names;
}

std::string streamed(const std::string& member, const std::filesystem::path& archive)
{
    std::string bytes;
    streamArchiveEntry(member, archive, [&](std::span<const std::uint8_t> chunk) { bytes.append(chunk.begin(), chunk.end()); });
    return bytes;
}

// Every walk over one member's data, each as its caller makes it.
struct Walk {
    const char* name;
    std::function<void(const std::filesystem::path& archive, const std::string& member, const std::filesystem::path& destination)> run;
};

const std::vector<Walk>& everyWalk()
{
    static const std::vector<Walk> walks = {
        {"member read", [](const auto& archive, const auto& member, const auto&) { readArchiveEntry(member, archive, previewSizeLimit); }},
        {"stream", [](const auto& archive, const auto& member, const auto&) { streamed(member, archive); }},
        {"writer, selected item",
         [](const auto& archive, const auto& member, const auto& destination) {
             extractWithLibArchive({member}, archive, destination, std::nullopt, [&](const std::string& name, bool) { return destination / name; });
         }},
        {"writer, whole archive",
         [](const auto& archive, const auto&, const auto& destination) {
             extractWithLibArchive({}, archive, destination, std::nullopt, [](const std::string&, bool) { return std::filesystem::path(); });
         }},
    };
    return walks;
}

// A XAR whose second member libarchive answers with its text and then with empty blocks for
// ever, as the fuzzer's find did.
std::filesystem::path stalledXar(const ScratchFolder& scratch, const std::string& name = "stalled.xar")
{
    const std::filesystem::path path = scratch / name;
    writeFile(path, xarArchive({XarMember::compressed("good.txt", "fine"), XarMember::stalled("stalled.txt", "euro")}));
    return path;
}

TEST(StalledMemberData, EveryWalkEndsAsDamaged)
{
    ScratchFolder scratch;
    const std::filesystem::path archive = stalledXar(scratch);
    for (const Walk& walk : everyWalk()) {
        SCOPED_TRACE(walk.name);
        const std::filesystem::path destination = scratch / "out";
        std::filesystem::create_directories(destination);
        EXPECT_EQ(outcome([&] { walk.run(archive, "stalled.txt", destination); }), "Damaged archive");
        EXPECT_THAT(leftovers(destination), IsEmpty());
        std::filesystem::remove_all(destination);
    }
    // The archive around it is sound.
    EXPECT_EQ(asString(readArchiveEntry("good.txt", archive, previewSizeLimit)), "fine");
}

TEST(StalledMemberData, AListingThatReadsDataEndsAsDamaged)
{
    ScratchFolder scratch;
    // A stream's name makes the listing read every member's data to its end.
    const std::filesystem::path archive = stalledXar(scratch, "stalled.tar.gz");
    EXPECT_EQ(outcome([&] { listArchive(archive, ArchiveFormat::of(archive)); }), "Damaged archive");
    EXPECT_EQ(outcome([&] { listArchive(stalledXar(scratch), ArchiveFormat::of("stalled.xar")); }), "none") << "a listing that reads only headers";
}

TEST(StalledMemberData, ExtractionLeavesNothingOfIt)
{
    ScratchFolder scratch;
    const std::filesystem::path archive = stalledXar(scratch);
    for (const std::vector<std::string>& items : {std::vector<std::string>{"stalled.txt"}, std::vector<std::string>{"good.txt", "stalled.txt"}}) {
        SCOPED_TRACE(items.size());
        GuardedFolders folders;
        const std::exception_ptr error = extractWith(Engine::libArchiveWriter, archive, folders.chosen(), items);
        ASSERT_TRUE(error) << "the extraction finished";
        EXPECT_EQ(problemOf(error)->title(), "Damaged archive") << describe(error);
        EXPECT_THAT(folders.added(), IsEmpty());
        folders.expectNothingElseTouched();
    }
}

TEST(StalledMemberData, AWholeArchiveEndsWhenItsDataStopsMovingAndLeavesNothing)
{
    // The whole archive goes through the same walk over member data as selected items do,
    // and the same rule ends it.
    ScratchFolder scratch;
    const std::filesystem::path archive = stalledXar(scratch);
    GuardedFolders folders;
    const std::exception_ptr error = extractWith(Engine::whole, archive, folders.chosen(), {});
    ASSERT_TRUE(error) << "the extraction finished";
    EXPECT_EQ(describeFailure(error).title, "Damaged archive") << describe(error);
    EXPECT_THAT(folders.added(), IsEmpty());
    folders.expectNothingElseTouched();
}

TEST(StalledMemberData, TheEncryptionProbeReadsHeadersOnly)
{
    ScratchFolder scratch;
    for (const char* name : {"stalled.zip", "stalled.7z", "stalled.rar"})
        EXPECT_FALSE(hasEncryptedEntries(stalledXar(scratch, name))) << name;
}

// A pax tar whose one member holds the given data regions of a file of `size` bytes, in the
// order given, whatever they are: libarchive's own writer refuses maps out of order, so the
// headers are written by hand (GNU sparse format 0.1).
std::string handMadeSparseTar(std::uint64_t size, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& regions)
{
    const auto record = [](const std::string& key, const std::string& value) {
        const std::string body = " " + key + "=" + value + "\n";
        std::size_t length = body.size() + 1;
        while (std::to_string(length).size() + body.size() != length)
            ++length;
        return std::to_string(length) + body;
    };
    std::string map;
    std::string stored;
    char letter = 'A';  // one per region
    for (const auto& [offset, length] : regions) {
        map += (map.empty() ? "" : ",") + std::to_string(offset) + "," + std::to_string(length);
        stored += std::string(length, letter++);
    }
    const std::string pax = record("GNU.sparse.numblocks", std::to_string(regions.size())) + record("GNU.sparse.map", map) +
                            record("GNU.sparse.size", std::to_string(size));
    return ustarHeader("PaxHeader/holes.bin", pax.size(), 'x') + paddedToBlock(pax) + ustarHeader("holes.bin", stored.size(), '0') + paddedToBlock(stored) +
           std::string(1024, '\0');
}

TEST(ForgedSparseMaps, ThatGoBackOrOutAreDamaged)
{
    constexpr std::uint64_t mebibyte = 1 << 20;
    struct Row {
        const char* name;
        std::uint64_t size;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> regions;
    };
    const Row rows[] = {
        {"the same region twice", 5000, {{0, 100}, {0, 100}}},
        {"a region inside the one before", 5000, {{0, 100}, {50, 100}}},
        {"a region before the one before", 5000, {{1000, 100}, {0, 100}}},
        {"a hole past the size", 1000, {{0, 100}, {2000, 100}}},
        {"data far past the size", 100, {{0, 100}, {100, mebibyte + 1}}},
    };
    ScratchFolder scratch;
    for (const Row& row : rows) {
        const std::filesystem::path archive = scratch / "forged.tar";
        writeFile(archive, handMadeSparseTar(row.size, row.regions));
        for (const Walk& walk : everyWalk()) {
            SCOPED_TRACE(std::string(row.name) + ", " + walk.name);
            const std::filesystem::path destination = scratch / "out";
            std::filesystem::create_directories(destination);
            EXPECT_EQ(outcome([&] { walk.run(archive, "holes.bin", destination); }), "Damaged archive");
            EXPECT_THAT(leftovers(destination), IsEmpty());
            std::filesystem::remove_all(destination);
        }
    }
}

TEST(ForgedSparseMaps, AHeaderThatUndercountsALittleIsReadAsBefore)
{
    ScratchFolder scratch;
    const std::filesystem::path archive = scratch / "undercount.tar";
    writeFile(archive, handMadeSparseTar(100, {{0, 100}, {100, 1000}}));
    const std::string stored = std::string(100, 'A') + std::string(1000, 'B');
    EXPECT_TRUE(asString(readArchiveEntry("holes.bin", archive, previewSizeLimit)) == stored);
    EXPECT_TRUE(streamed("holes.bin", archive) == stored);
}

TEST(SoundSparseMembers, ComeOutWholeThroughEveryWalk)
{
    struct Row {
        const char* name;
        std::vector<std::pair<std::int64_t, std::int64_t>> regions;
        std::size_t size;
    };
    const Row rows[] = {
        {"holes between regions", {{0, 100}, {300000, 100}, {1000000, 100}}, 1000100},
        {"a leading hole", {{700000, 50}}, 700050},
        {"a trailing hole", {{0, 100}, {5000, 100}}, 900000},
        {"nothing but a hole", {}, 600000},
    };
    ScratchFolder scratch;
    for (const ArchiveLayout layout : {ArchiveLayout::pax, ArchiveLayout::tarGz}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (layout == ArchiveLayout::pax ? " (tar)" : " (tar.gz)"));
            std::string logical(row.size, '\0');
            for (const auto& [offset, length] : row.regions)
                std::memset(logical.data() + offset, 'a' + static_cast<int>(offset % 26), static_cast<std::size_t>(length));
            const std::filesystem::path archive = scratch / (layout == ArchiveLayout::pax ? "holes.tar" : "holes.tar.gz");
            ArchiveMember member = ArchiveMember::file("holes.bin", logical);
            member.sparseRegions = row.regions;
            // A file that is one hole still needs a map, or the writer stores its zeros.
            if (member.sparseRegions.empty())
                member.sparseRegions = {{static_cast<std::int64_t>(row.size), 0}};
            writeArchive(archive, layout, {member, ArchiveMember::file("after.txt", "after")});
            ASSERT_LT(std::filesystem::file_size(archive), 100000u) << "the writer did not keep the holes";

            EXPECT_TRUE(asString(readArchiveEntry("holes.bin", archive, row.size)) == logical);
            EXPECT_TRUE(streamed("holes.bin", archive) == logical);
            const std::vector<ArchiveEntry> listed = listArchive(archive, ArchiveFormat::of(archive));
            ASSERT_EQ(listed.size(), 2u);
            EXPECT_EQ(listed[0].uncompressedSize, row.size);

            const std::filesystem::path destination = scratch / "out";
            std::filesystem::create_directories(destination);
            extractWithLibArchive({}, archive, destination, std::nullopt, [](const std::string&, bool) { return std::filesystem::path(); });
            EXPECT_TRUE(readFile(destination / "holes.bin") == logical);
            EXPECT_EQ(readFile(destination / "after.txt"), "after");
            std::filesystem::remove_all(destination);
        }
    }
}

}  // namespace
}  // namespace corvale::test
