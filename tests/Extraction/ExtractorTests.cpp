#include "ArchiveCore/ArchiveErrors.h"
#include "Extraction/Extractor.h"
#include "Extraction/ExtractorError.h"
#include "tests/Extraction/FolderSnapshot.h"
#include "tests/Extraction/ScriptedInteraction.h"
#include "tests/support/LibArchiveWriter.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ZipBuilder.h"

#include <gtest/gtest.h>

using namespace corvale;
using namespace corvale::test;

namespace {

using Member = ArchiveMember;

std::string trimmedForTest(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    const auto last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

struct ExtractorTest : ::testing::Test {
    ScratchFolder scratch;
    std::filesystem::path dest = scratch / "dest";
    ScriptedInteraction interaction;
    ExtractorSettings settings;
    void SetUp() override { std::filesystem::create_directory(dest); }

    Extractor extractor() { return Extractor(interaction, settings); }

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

    std::filesystem::path smallZip(const std::string& name)
    {
        ZipBuilder builder;
        builder.add("docs/a.txt", "alpha", 8);
        builder.add("top.txt", "top", 0);
        return builder.write(scratch / name);
    }
};

}  // namespace

TEST_F(ExtractorTest, WholeZipLandsInTheNextFreeFolderAndLeavesOthersAlone)
{
    const auto zip = smallZip("Docs.zip");
    std::filesystem::create_directories(dest / "Docs");
    std::filesystem::create_directories(dest / "Docs 2");
    writeFile(dest / "Docs" / "mine.txt", "mine");
    interaction.workOffThread = true;
    extractor().extractArchive(zip, dest, std::nullopt);
    EXPECT_EQ(namesIn(dest), (std::vector<std::string>{"Docs 2/", "Docs 3/", "Docs 3/docs/", "Docs 3/docs/a.txt", "Docs 3/top.txt", "Docs/", "Docs/mine.txt"}));
    EXPECT_EQ(interaction.events, (std::vector<std::string>{"progress Extracting \u201CDocs.zip\u201D\u2026", "close"}));
    ASSERT_EQ(interaction.workThreads.size(), 1u);
    EXPECT_NE(interaction.workThreads[0], std::this_thread::get_id());
}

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

TEST_F(ExtractorTest, ToolFailureDeletesTheTargetAndCarriesTheToolsMessage)
{
    writeArchive(scratch / "big.tar.gz", ArchiveLayout::tarGz, {Member::file("a", std::string(300000, 'a')), Member::file("b", std::string(300000, 'b'))});
    const std::string whole = readFile(scratch / "big.tar.gz");
    writeFile(scratch / "damaged.tar.gz", whole.substr(0, whole.size() / 2));
    writeFile(scratch / "damaged.zip", "PK\x03\x04 this is not really a zip archive at all");
    for (const char* name : {"damaged.tar.gz", "damaged.zip"}) {
        const auto error = failure<ExtractorError>([&] { extractor().extractArchive(scratch / name, dest, std::nullopt); });
        EXPECT_EQ(error.code(), ExtractorError::Code::toolFailed);
        EXPECT_NE(error.text(), "") << name;
        EXPECT_EQ(error.text(), trimmedForTest(error.text()));
    }
    EXPECT_TRUE(namesIn(dest).empty());
    EXPECT_EQ(interaction.count("close"), 2u);
}

TEST_F(ExtractorTest, ToolThatCannotStartLeavesWhatTheOriginalToolsWould)
{
    const auto zip = smallZip("Docs.zip");
    writeArchive(scratch / "t.tar", ArchiveLayout::pax, {Member::file("x", "x")});
    settings.dittoTool = scratch / "no-ditto";
    settings.tarTool = scratch / "no-tar";
    EXPECT_THROW(extractor().extractArchive(zip, dest, std::nullopt), std::system_error);
    EXPECT_TRUE(namesIn(dest).empty()) << "ditto makes its target itself, so nothing stays";
    EXPECT_THROW(extractor().extractArchive(scratch / "t.tar", dest, std::nullopt), std::system_error);
    EXPECT_EQ(namesIn(dest), (std::vector<std::string>{"t/"})) << "tar's target was made before it";
    EXPECT_EQ(interaction.count("close"), 2u);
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
    std::filesystem::create_directories(dest / "docs");
    writeFile(dest / "top.txt", "theirs");

    const auto whole = failure<LibArchiveError>([&] { extractor().extractArchive(scratch / "Enc.zip", dest, "wrong"); });
    EXPECT_EQ(whole.code(), LibArchiveError::Code::passwordRequired);
    const auto items = failure<LibArchiveError>([&] { extractor().extractItems({"docs", "top.txt"}, scratch / "Enc.zip", dest, "wrong"); });
    EXPECT_TRUE(items.wrong());
    EXPECT_EQ(namesIn(dest), (std::vector<std::string>{"docs/", "top.txt"}));
    EXPECT_EQ(readFile(dest / "top.txt"), "theirs");

    extractor().extractItems({"docs", "top.txt"}, scratch / "Enc.zip", dest, "pw");
    EXPECT_EQ(readFile(dest / "docs 2/a.txt"), "secret text");
    EXPECT_EQ(readFile(dest / "top 2.txt"), "top");
}

TEST_F(ExtractorTest, EntriesLeftOutMakeAPartialResultThatStays)
{
    ZipBuilder builder;
    builder.add("pack/ok.txt", "ok", 8);
    builder.add("pack/odd.bin", "x", 14);
    builder.add("pack/link", "ok.txt", 0).unixMode(0120777);
    builder.write(scratch / "pack.zip");
    const auto zipError = failure<ExtractorError>([&] { extractor().extractItems({"pack"}, scratch / "pack.zip", dest, std::nullopt); });
    EXPECT_EQ(zipError.code(), ExtractorError::Code::partial);
    EXPECT_EQ(zipError.skipped(), 2);

    writeArchive(scratch / "l.tar", ArchiveLayout::pax, {Member::file("a", "a"), Member::symlink("s", "a")});
    const auto tarError = failure<ExtractorError>([&] { extractor().extractArchive(scratch / "l.tar", dest, ""); });
    EXPECT_EQ(tarError.skipped(), 1);
    EXPECT_EQ(namesIn(dest), (std::vector<std::string>{"l/", "l/a", "pack/", "pack/ok.txt"}));
    EXPECT_FALSE(interaction.progressOpen);
}

TEST_F(ExtractorTest, ZipReaderFailuresReachTheCallerAndWriteNothing)
{
    writeFile(scratch / "fake.zip", std::string(4000, 'z'));
    const auto error = failure<ZipError>([&] { extractor().extractItems({"a"}, scratch / "fake.zip", dest, std::nullopt); });
    EXPECT_EQ(error.code(), ZipError::Code::notAZip);
    EXPECT_TRUE(namesIn(dest).empty());
}

TEST_F(ExtractorTest, TheToolWritesNothingOutsideTheTarget)
{
    const std::filesystem::path sandbox = dest / "sandbox";
    std::filesystem::create_directories(sandbox);
    writeArchive(scratch / "evil.tar", ArchiveLayout::pax,
                 {Member::file("../../escape", "1"), Member::file("/tmp/corvale-absolute-test", "2"), Member::symlink("link", sandbox.string()),
                  Member::file("link/planted", "3")});
    try {
        extractor().extractArchive(scratch / "evil.tar", sandbox, std::nullopt);
    } catch (const ExtractorError&) {
        // bsdtar refuses some entries and says so; what counts is where the rest went.
    }
    EXPECT_FALSE(std::filesystem::exists("/tmp/corvale-absolute-test"));
    EXPECT_FALSE(std::filesystem::exists(dest / "escape"));
    EXPECT_FALSE(std::filesystem::exists(scratch / "escape"));
    EXPECT_FALSE(std::filesystem::exists(sandbox / "planted"));
}

TEST_F(ExtractorTest, AToolThatWantsAPasswordFailsAtOnceWithAShortMessage)
{
    // An encrypted ZIP under another extension goes whole to the tool, which has no password
    // and no terminal to ask at: it must fail, not wait at a prompt nobody sees.
    ZipBuilder builder;
    ZipMember& member = builder.add("secret.txt", "");
    member.flags = 1;
    member.payload = std::string(64, '\x5A');
    member.uncompressedSizeField = 40;
    builder.write(scratch / "Locked.jar");
    const auto error = failure<ExtractorError>([&] { extractor().extractArchive(scratch / "Locked.jar", dest, std::nullopt); });
    EXPECT_EQ(error.code(), ExtractorError::Code::toolFailed);
    EXPECT_LE(error.text().size(), 4100u);
    EXPECT_TRUE(namesIn(dest).empty());
}

TEST_F(ExtractorTest, ToolFailureCleansUpTreesDeeperThanAPathCanName)
{
    // A path longer than PATH_MAX: the clean-up cannot name what lies at the bottom.
    std::string deep;
    while (deep.size() < 5000)
        deep += "folder-of-many-letters/";
    writeArchive(scratch / "deep.tar", ArchiveLayout::pax, {Member::file(deep + "bottom.txt", "down here"), Member::file("big", std::string(400000, 'b'))});
    const std::string whole = readFile(scratch / "deep.tar");
    writeFile(scratch / "deep.tar", whole.substr(0, whole.size() - 200000));
    const auto error = failure<ExtractorError>([&] { extractor().extractArchive(scratch / "deep.tar", dest, std::nullopt); });
    EXPECT_EQ(error.code(), ExtractorError::Code::toolFailed);
    EXPECT_TRUE(std::filesystem::is_empty(dest));
}

namespace {

// The bytes of a member as an archive stores it, with one of them flipped in the file.
void flipByteOf(const std::filesystem::path& archive, const std::string& content)
{
    std::string bytes = readFile(archive);
    const std::size_t at = bytes.find(content.substr(0, 200));
    ASSERT_NE(at, std::string::npos) << "the content is not stored as it is in " << archive;
    bytes[at + 150] ^= 0x01;
    writeFile(archive, bytes);
}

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
    if (toolAvailable("7zz")) {
        writeFile(scratch / "src-doc.txt", content);
        ASSERT_EQ(runCommand("cd '" + scratch.path().string() + "' && LC_ALL=C.UTF-8 7zz a -bd -mx0 flip.7z src-doc.txt > /dev/null"), 0);
        flipByteOf(scratch / "flip.7z", content);
        archives.push_back(scratch / "flip.7z");
    }
    for (const std::filesystem::path& archive : archives) {
        SCOPED_TRACE(archive.filename().string());
        const std::string item = archive.extension() == ".7z" ? "src-doc.txt" : "doc.txt";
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
