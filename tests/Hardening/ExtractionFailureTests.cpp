// Extraction that fails part of the way, with every engine: a member whose data breaks off
// leaves no file at all (not even a temporary one), what the engine's rules keep stays, and
// nothing the user already had is replaced or touched.

#include "tests/Hardening/HostileFixtures.h"

#include "Extraction/LibArchiveExtraction.h"
#include "Extraction/UniqueDestination.h"
#include "tests/support/LibArchiveWriter.h"
#include "tests/support/ZipBuilder.h"

#include <gmock/gmock.h>

namespace corvale::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

std::string text(std::size_t size, int seed)
{
    std::string out;
    for (int i = 0; out.size() < size; ++i)
        out += std::to_string((i * 2654435761u + seed) % 100000) + (i % 9 == 0 ? "\n" : " ");
    out.resize(size);
    return out;
}

// good1.txt, then bad.bin whose DEFLATE data stops half-way (after some output), then
// good2.txt; all three at the top level and again inside dir/.
std::filesystem::path damagedZip(const std::filesystem::path& folder)
{
    ZipBuilder builder;
    for (const std::string prefix : {"", "dir/"}) {
        builder.add(prefix + "good1.txt", text(2000, 1));
        ZipMember& bad = builder.add(prefix + "bad.bin", text(600000, 2), 8);
        const std::string deflated = deflateRaw(bad.data);
        bad.payload = deflated.substr(0, deflated.size() / 2);
        builder.add(prefix + "good2.txt", text(3000, 3), 8);
    }
    return builder.write(folder / "damaged.zip");
}

std::vector<std::string> names(const std::map<std::string, std::string>& added)
{
    std::vector<std::string> out;
    for (const auto& [name, state] : added)
        out.push_back(name);
    return out;
}

struct FailureCase {
    std::string name;
    Engine engine;
    unsigned zipThreads;
};

class DamagedMember : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DamagedMember, LeavesNoPartialFile)
{
    const FailureCase& failure = GetParam();
    ScratchFolder work;
    GuardedFolders folders;
    const std::filesystem::path archive = damagedZip(work.path());

    SilentInteraction interaction;
    ExtractorSettings settings;
    settings.zipWriterThreads = failure.zipThreads;
    Extractor extractor(interaction, settings);
    std::exception_ptr error;
    try {
        const std::vector<std::string> items = {"good1.txt", "bad.bin", "good2.txt", "dir"};
        if (failure.engine == Engine::whole)
            extractor.extractArchive(archive, folders.chosen(), std::nullopt);
        else
            extractor.extractItems(items, archive, folders.chosen(),
                                   failure.engine == Engine::libArchiveWriter ? std::optional<std::string>("unused") : std::nullopt);
    } catch (...) {
        error = std::current_exception();
    }
    ASSERT_TRUE(error) << "a damaged member went unnoticed";
    folders.expectNothingElseTouched();
    const std::map<std::string, std::string> added = folders.added();
    for (const auto& [name, state] : added)
        EXPECT_EQ(name.find("bad.bin"), std::string::npos) << name << " was left behind; failure: " << describe(error);

    switch (failure.engine) {
    case Engine::whole:
        // A failed whole-archive extraction takes its new folder with it.
        EXPECT_THAT(added, IsEmpty()) << describe(error);
        break;
    case Engine::zipWriter:
        folders.expectOnlyFilesAndFolders();
        EXPECT_THAT(describe(error), ::testing::StartsWith("ZipEntryError")) << describe(error);
        if (failure.zipThreads == 1)
            EXPECT_THAT(names(added), ElementsAre("good1.txt"));  // written before the failure; nothing after it
        else
            EXPECT_TRUE(added.count("good1.txt"));
        break;
    case Engine::libArchiveWriter:
        folders.expectOnlyFilesAndFolders();
        // libarchive either reports the member's data as unreadable (the entry is left out and
        // the rest written) or stops reading the archive (everything this run made goes).
        if (describe(error).rfind("ExtractorError", 0) == 0)
            EXPECT_THAT(names(added), UnorderedElementsAre("dir", "dir/good1.txt", "dir/good2.txt", "good1.txt", "good2.txt"));
        else
            EXPECT_THAT(added, IsEmpty()) << describe(error);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryEngine, DamagedMember,
                         ::testing::Values(FailureCase{"WholeArchive", Engine::whole, 0}, FailureCase{"ZipWriterOneThread", Engine::zipWriter, 1},
                                           FailureCase{"ZipWriterFourThreads", Engine::zipWriter, 4},
                                           FailureCase{"LibArchiveWriter", Engine::libArchiveWriter, 0}),
                         [](const auto& info) { return info.param.name; });

// A compressed tar that breaks off inside its second member: the libarchive writer deletes
// the member it was writing, keeps the one before, and reports the failure.
TEST(DamagedStream, LibArchiveWriterKeepsWhatCameBefore)
{
    ScratchFolder work;
    const std::filesystem::path whole = work / "whole.tar.gz";
    writeArchive(whole, ArchiveLayout::tarGz,
                 {ArchiveMember::file("first.txt", text(5000, 4)), ArchiveMember::file("second.txt", text(400000, 5)), ArchiveMember::file("third.txt", "3")});
    const std::string bytes = readFile(whole);
    const std::filesystem::path cut = work / "cut.tar.gz";
    writeFile(cut, bytes.substr(0, bytes.size() / 2));

    GuardedFolders folders;
    const DestinationFunction fresh = [&](const std::string& name, bool isDirectory) { return uniqueDestination(name, folders.chosen(), isDirectory); };
    EXPECT_THROW(extractWithLibArchive({}, cut, folders.chosen(), std::nullopt, fresh), LibArchiveError);
    folders.expectNothingElseTouched();
    folders.expectOnlyFilesAndFolders();
    const std::map<std::string, std::string> added = folders.added();
    EXPECT_THAT(names(added), ElementsAre("first.txt"));
}

// Members named like what the user already has get new names; the user's stay as they were.
class ExistingItems : public ::testing::TestWithParam<Engine> {};

TEST_P(ExistingItems, AreNeverReplaced)
{
    ScratchFolder work;
    GuardedFolders folders;
    ZipBuilder builder;
    builder.add("existing.txt", "from the archive");
    builder.add("mine/notes.txt", "from the archive");
    const std::filesystem::path archive = builder.write(work / "mine.zip");

    const std::exception_ptr error = extractWith(GetParam(), archive, folders.chosen(), {"existing.txt", "mine"});
    ASSERT_FALSE(error) << describe(error);
    folders.expectNothingElseTouched();
    const std::map<std::string, std::string> added = folders.added();
    if (GetParam() == Engine::whole)
        EXPECT_THAT(names(added), UnorderedElementsAre("mine 2", "mine 2/existing.txt", "mine 2/mine", "mine 2/mine/notes.txt"));
    else
        EXPECT_THAT(names(added), UnorderedElementsAre("existing 2.txt", "mine 2", "mine 2/notes.txt"));
}

INSTANTIATE_TEST_SUITE_P(EveryEngine, ExistingItems, ::testing::Values(Engine::whole, Engine::zipWriter, Engine::libArchiveWriter),
                         [](const auto& info) { return engineName(info.param); });

}  // namespace
}  // namespace corvale::test
