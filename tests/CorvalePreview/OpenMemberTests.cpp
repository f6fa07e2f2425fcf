/*
 * Checks that items taken out of an archive reach a private folder whole or not at all, and that a
 * member is launched only after that succeeds. One group of tests calls ScratchExtraction::run
 * directly and compares the outcome, the report and the files on disk. The other drives
 * MemberOpener, which answers through its finished signal, so those tests run the event loop and
 * swap the real launch for a lambda that records it. Both use the same sample ZIP and tar.gz,
 * built anew for each test.
 */
#include "CorvalePreview/ArchiveLoader.h"
#include "CorvalePreview/MemberOpener.h"
#include "CorvalePreview/ScratchExtraction.h"
#include "Extraction/ExtractionReport.h"
#include "Extraction/ScratchFolder.h"
#include "tests/CorvalePreview/MemberFixtures.h"
#include "tests/support/GuiFixtures.h"
#include "tests/support/LibArchiveWriter.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ZipBuilder.h"

#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>


namespace corvale::test {
namespace {

namespace fs = std::filesystem;

// Writes both samples in its constructor, so the two paths are ready as soon as the object exists.
// They point into the scratch folder passed in, which must outlive their use.
struct ScratchArchives {
    explicit ScratchArchives(const ScratchFolder& scratch)
    {
        ZipBuilder zip;
        zip.add("docs/read me.txt", "plain words", 8);
        // Method 0 stores bytes as they are and 8 deflates them. 70000 bytes is more than 64 KiB
        // (65536), so a copy that ended after one block of that size would come out short.
        zip.add("docs/stored.bin", std::string(70000, 's'), 0);
        zip.add("docs/sub/deep.txt", "deep", 8);
        // The two members that must not come out: one fails its check, the other is encrypted.
        // Only the ZIP has them, so the failure cases all use it.
        addUnopenableMembers(zip, "docs/damaged.txt", "secret.txt");
        // The local builder hides the member of the same name, hence the explicit this.
        this->zip = zip.write(scratch / "sample.zip");
        writeArchive(scratch / "sample.tar.gz", ArchiveLayout::tarGz,
                     {ArchiveMember::directory("docs"), ArchiveMember::file("docs/read me.txt", "plain words"),
                      ArchiveMember::file("docs/big.txt", std::string(3 << 20, 'b')), ArchiveMember::file("docs/sub/deep.txt", "deep")});
        tarGz = scratch / "sample.tar.gz";
    }
    fs::path zip;
    fs::path tarGz;
};

// Members are built in declaration order, and both the archives and the private folder need the
// scratch folder's path, so scratch has to stay first.
class ScratchExtractionTest : public ::testing::Test {
protected:
    ScratchFolder scratch;
    ScratchArchives archives{scratch};
    // The corvale:: prefix is needed because plain ScratchFolder means the test helper here. It is
    // held by shared_ptr because MemberOpener takes a share of it and a cancelled write may
    // outlast the open call.
    std::shared_ptr<corvale::ScratchFolder> privateFolder = std::make_shared<corvale::ScratchFolder>(scratch.path(), "preview-");
};

// Each item comes out whole under its own name, in a folder of its own; anything that does
// not come out whole leaves nothing, and the failure is told in the words of the alert that
// "Extract Selected…" shows.
TEST_F(ScratchExtractionTest, WritesWholeMembersUnderTheirOwnNamesOrNothing)
{
    using Outcome = ScratchExtraction::Outcome;
    struct Case {
        std::string label;
        fs::path archive;
        std::vector<std::string> items;
        Outcome outcome;
        // Keys are paths relative to that folder, and a directory appears with an empty value:
        // extracting docs/sub gives {"sub", ""} and {"sub/deep.txt", "deep"}, without the leading
        // docs. It is compared for written outcomes only.
        std::map<std::string, std::string> contents;  // in the new folder
    };
    const std::vector<Case> cases{
        {"deflated ZIP member", archives.zip, {"docs/read me.txt"}, Outcome::written, {{"read me.txt", "plain words"}}},
        {"stored ZIP member", archives.zip, {"docs/stored.bin"}, Outcome::written, {{"stored.bin", std::string(70000, 's')}}},
        {"ZIP folder", archives.zip, {"docs/sub"}, Outcome::written, {{"sub", ""}, {"sub/deep.txt", "deep"}}},
        {"several rows", archives.zip, {"docs/read me.txt", "docs/sub"}, Outcome::written,
         {{"read me.txt", "plain words"}, {"sub", ""}, {"sub/deep.txt", "deep"}}},
        {"tar.gz member", archives.tarGz, {"docs/read me.txt"}, Outcome::written, {{"read me.txt", "plain words"}}},
        {"tar.gz large member", archives.tarGz, {"docs/big.txt"}, Outcome::written, {{"big.txt", std::string(3 << 20, 'b')}}},
        {"tar.gz folder", archives.tarGz, {"docs/sub"}, Outcome::written, {{"sub", ""}, {"sub/deep.txt", "deep"}}},
        {"member failing its check", archives.zip, {"docs/damaged.txt"}, Outcome::failed, {}},
        {"a sound and a damaged member", archives.zip, {"docs/read me.txt", "docs/damaged.txt"}, Outcome::failed, {}},
        {"nothing of that name", archives.zip, {"docs/missing.txt"}, Outcome::failed, {}},
        // Without its password; the preview asks for "Extract Selected…" before it gets here.
        {"encrypted member", archives.zip, {"secret.txt"}, Outcome::failed, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ScratchExtraction::Result result =
            ScratchExtraction::run(c.archive, c.items, privateFolder->path(), std::make_shared<CancellationFlag>());
        EXPECT_EQ(result.outcome, c.outcome);
        if (c.outcome == Outcome::written) {
            ASSERT_FALSE(result.written.empty());
            // The new folder is found from the first written path, then every other path must have
            // the same parent. So result.written names just the top-level items: for docs/sub it
            // holds the folder sub, not deep.txt inside it.
            const fs::path folder = result.written.front().parent_path();
            EXPECT_EQ(folder.parent_path(), privateFolder->path());
            EXPECT_EQ(contentsOf(folder), c.contents);
            for (const fs::path& path : result.written)
                EXPECT_EQ(path.parent_path(), folder);
            // Clears the successful case by hand, so that the emptiness check below fits both
            // branches and the next case starts from an empty folder.
            fs::remove_all(folder);
        } else {
            EXPECT_TRUE(result.written.empty());
            EXPECT_FALSE(result.report.messageText.empty());
        }
        EXPECT_TRUE(fs::is_empty(privateFolder->path())) << "left behind";
    }
}

// The informative line is built from the archive's path, not from the member's, although only one
// member was asked for.
TEST_F(ScratchExtractionTest, AFailureIsReportedAsAnExtractionOfTheArchiveIs)
{
    const ScratchExtraction::Result result =
        ScratchExtraction::run(archives.zip, {"docs/damaged.txt"}, privateFolder->path(), std::make_shared<CancellationFlag>());
    ASSERT_EQ(result.outcome, ScratchExtraction::Outcome::failed);
    EXPECT_EQ(result.report.messageText, "Damaged archive");
    EXPECT_EQ(result.report.informativeText, couldNotExtractLine(archives.zip));
}

TEST_F(ScratchExtractionTest, ACancelledWriteLeavesNothing)
{
    for (const fs::path& archive : {archives.zip, archives.tarGz}) {
        auto flag = std::make_shared<CancellationFlag>();
        // The flag is set before the run starts, so the result doesn't depend on how fast the
        // write is.
        flag->cancel();
        const ScratchExtraction::Result cancelled = ScratchExtraction::run(archive, {"docs/read me.txt"}, privateFolder->path(), flag);
        EXPECT_EQ(cancelled.outcome, ScratchExtraction::Outcome::cancelled) << archive;
        EXPECT_TRUE(cancelled.written.empty());
    }
    EXPECT_TRUE(fs::is_empty(privateFolder->path()));
}

class MemberOpenerTest : public ScratchExtractionTest {
protected:
    // Reads the listing and looks the member up by its full path inside the archive. The check is
    // an EXPECT because ASSERT macros can't be used in a function that returns a value.
    NodeRef nodeAt(const fs::path& archive, std::string_view itemPath)
    {
        const NodeRef root = ArchiveLoader::loadArchive(archive, nullptr);
        const ArchiveNode* node = root->descendant(itemPath);
        EXPECT_NE(node, nullptr) << itemPath;
        return shareNode(root, node);
    }

    struct Ending {
        ScratchExtraction::Outcome outcome;
        QString name;
        ExtractionReport report;
        QString path;
    };
    // Connects before calling open, so that even an immediate ending is caught, and disconnects
    // before returning because the lambda writes to a local variable. If the wait runs out, the
    // result is an empty optional, which callers must test first.
    std::optional<Ending> openAndWait(MemberOpener& opener, const fs::path& archive, std::string_view itemPath)
    {
        std::optional<Ending> ending;
        const auto connection = QObject::connect(&opener, &MemberOpener::finished, [&](auto outcome, auto name, auto report, auto path) {
            ending = Ending{outcome, name, report, path};
        });
        opener.open(archive, nodeAt(archive, itemPath), privateFolder);
        EXPECT_TRUE(waitUntil([&] { return ending.has_value(); }));
        QObject::disconnect(connection);
        return ending;
    }
};

TEST_F(MemberOpenerTest, WhatCannotBeOpenedWholeIsNeverOpened)
{
    MemberOpener opener;
    int launches = 0;
    // Counts the call and reports success in one expression, as the count is above zero once
    // incremented.
    opener.setLaunch([&](const QUrl&) { return ++launches > 0; });
    struct Case {
        std::string item;
        ScratchExtraction::Outcome outcome;
        std::string message;
    };
    // The opener gives the encrypted member an outcome of its own with an empty message, whereas
    // ScratchExtraction::run reports plain failure for the same member.
    const std::vector<Case> cases{
        {"secret.txt", ScratchExtraction::Outcome::passwordRequired, ""},
        {"docs/damaged.txt", ScratchExtraction::Outcome::failed, "Damaged archive"},
    };
    for (const Case& c : cases) {
        const std::optional<Ending> ending = openAndWait(opener, archives.zip, c.item);
        ASSERT_TRUE(ending) << c.item;
        EXPECT_EQ(ending->outcome, c.outcome) << c.item;
        EXPECT_EQ(ending->report.messageText, c.message) << c.item;
        EXPECT_TRUE(ending->path.isEmpty());
    }
    EXPECT_EQ(launches, 0);
    EXPECT_TRUE(fs::is_empty(privateFolder->path()));
}

TEST_F(MemberOpenerTest, ACancelledOpenOpensNothingAndALaterOneReplacesIt)
{
    MemberOpener opener;
    std::vector<QUrl> launched;
    opener.setLaunch([&](const QUrl& url) {
        launched.push_back(url);
        return true;
    });
    QSignalSpy endings(&opener, &MemberOpener::finished);
    // The 3 MiB member gives the write some length. The spy must hold its one signal right after
    // cancel, with no wait between, so the ending is announced without waiting for the write to
    // stop.
    opener.open(archives.tarGz, nodeAt(archives.tarGz, "docs/big.txt"), privateFolder);
    EXPECT_TRUE(opener.isRunning());
    opener.cancel();
    EXPECT_FALSE(opener.isRunning());
    ASSERT_EQ(endings.count(), 1);
    EXPECT_EQ(endings.at(0).at(0).value<ScratchExtraction::Outcome>(), ScratchExtraction::Outcome::cancelled);

    // A second open while one runs: the first ends cancelled, only the second is launched.
    opener.open(archives.tarGz, nodeAt(archives.tarGz, "docs/big.txt"), privateFolder);
    opener.open(archives.zip, nodeAt(archives.zip, "docs/read me.txt"), privateFolder);
    // One launch in total covers both earlier opens: neither the explicitly cancelled one nor the
    // replaced one may reach the lambda.
    ASSERT_TRUE(waitUntil([&] { return !opener.isRunning(); }));
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(fs::path(launched.front().toLocalFile().toStdString()).filename(), "read me.txt");
    // The cancelled writes may still be ending on the pool; they hold the folder until then.
    ArchiveLoader::readerPool()->waitForDone();
}

}  // namespace
}  // namespace corvale::test
