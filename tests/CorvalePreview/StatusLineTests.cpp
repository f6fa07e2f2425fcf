#include "tests/CorvalePreview/PreviewFixture.h"

#include "CorvalePreview/StatusLineText.h"
#include "Platform/Core/PercentFormatter.h"
#include "Platform/Core/SizeText.h"
#include "Platform/Gui/Colors.h"
#include "tests/support/LibArchiveWriter.h"

namespace corvale {
namespace {

using test::ArchiveLayout;
using test::ArchiveMember;
using test::ZipBuilder;

// One row of the summary table. A compressed size of 0 stands for nothing to compare with, and the
// text then stops after the total.
struct SummaryCase {
    std::int64_t files;
    std::int64_t folders;
    std::uint64_t total;
    std::uint64_t compressed;
    QString expected;
};

class SummaryTextTest : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(SummaryTextTest, CountsSizesAndSaving)
{
    const SummaryCase& c = GetParam();
    FolderTotals totals;
    totals.fileCount = c.files;
    totals.folderCount = c.folders;
    totals.totalSize = c.total;
    // The locale is fixed so that the percentage reads the same whatever the settings of the
    // machine running the test.
    const PercentFormatter percent(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(StatusLineText::summary(totals, c.compressed, percent), c.expected);
}

// Stands above the suite because the expected strings below are joined with it.
const QString dot = QStringLiteral(" \u00b7 ");

// The percentage is the saving against the total: 1 - 3100000 / 8400000 is about 0.631, shown as
// -63%. The last two rows sit on either side of the rounding edge: 0.4% would round to 0 and is
// left out, while 0.5% becomes 1. The folder part disappears at 0 folders, but the file part stays
// even at 0 files.
INSTANTIATE_TEST_SUITE_P(
    Texts, SummaryTextTest,
    ::testing::Values(
        SummaryCase{1, 0, 1000, 0, "1 file" + dot + sizeText(1000)},
        SummaryCase{0, 0, 0, 0, "0 files" + dot + sizeText(0)},
        SummaryCase{0, 1, 0, 0, "0 files, 1 folder" + dot + sizeText(0)},
        SummaryCase{12, 3, 8400000, 3100000, "12 files, 3 folders" + dot + "8.4 MB, 3.1 MB compressed (-63%)"},
        // Stored entries: compressed equals total, nothing to report.
        SummaryCase{2, 2, 5000, 5000, "2 files, 2 folders" + dot + sizeText(5000)},
        // An archive file larger than its contents (a plain tar).
        SummaryCase{2, 0, 5000, 10240, "2 files" + dot + sizeText(5000)},
        // A saving below half a per cent shows the size without a percentage.
        SummaryCase{3, 0, 1000000, 996000, "3 files" + dot + "1 MB, 996 KB compressed"},
        SummaryCase{3, 0, 1000000, 995000, "3 files" + dot + "1 MB, 995 KB compressed (-1%)"}));

TEST(SelectionTextTest, SingularPluralAndNothing)
{
    // With nothing selected the size of 123 is ignored. QString() compares equal to a null and to
    // an empty string, so either result passes.
    EXPECT_EQ(StatusLineText::selection(0, 123), QString());
    EXPECT_EQ(StatusLineText::selection(1, 4000), "1 selected, " + sizeText(4000));
    EXPECT_EQ(StatusLineText::selection(3, 1200000), "3 selected, " + sizeText(1200000));
}

TEST(CompressedSizeTest, ZipTotalsOrTheFileOnDisk)
{
    test::ScratchFolder scratch;
    test::writeFile(scratch / "a.tar", std::string(777, 'x'));
    // No a.ZIP is ever written, so 42 can only be the total passed in; the capitals show that the
    // extension is matched without regard to case.
    EXPECT_EQ(StatusLineText::compressedSize(42, scratch / "a.ZIP"), 42u);
    EXPECT_EQ(StatusLineText::compressedSize(42, scratch / "a.tar"), 777u);
    // A missing file and an absent path both give 0 instead of an error, which the summary then
    // treats as no compressed size.
    EXPECT_EQ(StatusLineText::compressedSize(42, scratch / "missing.tar"), 0u);
    EXPECT_EQ(StatusLineText::compressedSize(42, std::nullopt), 0u);
}

class StatusBarTest : public test::PreviewFixture {
protected:
    void SetUp() override
    {
        PreviewFixture::SetUp();
        makeController();
    }
};

TEST_F(StatusBarTest, SummarisesTheWholeArchiveInEveryFolder)
{
    ZipBuilder zip;
    // The folders docs and docs/deeper exist only through these paths, yet both are counted. The
    // total is 3000 + 3000 + 4000 = 10000.
    zip.add("docs/a.txt", std::string(3000, 'a'), 8);
    zip.add("docs/deeper/b.txt", std::string(3000, 'b'), 8);
    zip.add("c.txt", std::string(4000, 'c'), 8);
    open(writeZip("summary.zip", zip));
    const QString atRoot = controller->view().statusLabel()->text();
    // Only the start and the end are compared, because the compressed size between them depends on
    // how well the entries pack.
    EXPECT_TRUE(atRoot.startsWith("3 files, 2 folders" + dot + sizeText(10000) + ", ")) << atRoot.toStdString();
    EXPECT_TRUE(atRoot.endsWith("%)"));
    EXPECT_TRUE(controller->view().lockIcon()->isHidden());
    // Entering docs must not narrow the numbers to that folder, so the text has to stay exactly as
    // it was at the root.
    controller->navigateTo(shareNode(controller->root(), controller->root()->child("docs")));
    EXPECT_EQ(controller->view().statusLabel()->text(), atRoot);
}

TEST_F(StatusBarTest, NonZipArchivesCompareWithTheirFileSize)
{
    std::vector<ArchiveMember> members{ArchiveMember::file("a.txt", std::string(20000, 'a'))};
    // A ustar file holds the 20000 bytes unpacked, padded to 20480, plus a header, so there is no
    // saving to show.
    test::writeArchive(scratch / "plain.tar", ArchiveLayout::ustar, members);
    open(scratch / "plain.tar");
    EXPECT_EQ(controller->view().statusLabel()->text(), "1 file" + dot + sizeText(20000)) << "a tar is larger than its contents";

    test::writeArchive(scratch / "packed.tar.gz", ArchiveLayout::tarGz, members);
    // This archive is requested, confirmed at a prompt and then awaited. Without the wait the
    // label could still show the text for plain.tar.
    request(scratch / "packed.tar.gz");
    controller->promptConfirmed();
    ASSERT_TRUE(test::waitUntil([&] { return !isLoading(); }));
    const auto onDisk = std::filesystem::file_size(scratch / "packed.tar.gz");
    EXPECT_TRUE(controller->view().statusLabel()->text().contains(sizeText(onDisk) + " compressed (-"))
        << controller->view().statusLabel()->text().toStdString();
}

TEST_F(StatusBarTest, LockIconForEncryptedEntries)
{
    ZipBuilder zip;
    zip.add("open.txt", "x");
    // Bit 0 of the ZIP flags marks an entry as encrypted. One such entry is enough for the lock,
    // although open.txt is not marked.
    zip.add("secret.txt", "y").flags = 1;
    open(writeZip("locked.zip", zip));
    EXPECT_FALSE(controller->view().lockIcon()->isHidden());
    EXPECT_EQ(controller->view().lockIcon()->toolTip(), "Password-protected");
    // The same controller opens a second archive, which proves that the icon is hidden again and
    // not just shown once.
    ZipBuilder plain;
    plain.add("open.txt", "x");
    open(writeZip("plain.zip", plain));
    EXPECT_TRUE(controller->view().lockIcon()->isHidden());
}

TEST_F(StatusBarTest, SelectionLineAndExtractSelectedFollowTheSelection)
{
    ZipBuilder zip;
    zip.add("folder/a.bin", std::string(1500, 'a'));
    zip.add("folder/b.bin", std::string(2500, 'b'));
    zip.add("loose.bin", std::string(700, 'c'));
    open(writeZip("selection.zip", zip));
    EXPECT_TRUE(controller->view().selectionLabel()->text().isEmpty());
    EXPECT_TRUE(controller->view().extractSelectedButton()->isHidden());

    // A folder counts as one selected item but contributes the size of its contents: 1500 + 2500 =
    // 4000, and 4700 once loose.bin joins it.
    selectNamed({"folder"});
    EXPECT_EQ(controller->view().selectionLabel()->text(), "1 selected, " + sizeText(4000));
    EXPECT_FALSE(controller->view().extractSelectedButton()->isHidden());
    selectNamed({"folder", "loose.bin"});
    EXPECT_EQ(controller->view().selectionLabel()->text(), "2 selected, " + sizeText(4700));
    controller->view().tableView()->clearSelection();
    EXPECT_TRUE(controller->view().selectionLabel()->text().isEmpty());
    EXPECT_TRUE(controller->view().extractSelectedButton()->isHidden());
}

TEST_F(StatusBarTest, OrangeMessageLastsUntilTheNextFolder)
{
    ZipBuilder zip;
    zip.add("d/x.txt", "x");
    open(writeZip("orange.zip", zip));
    const QString summary = controller->view().statusLabel()->text();
    controller->showExtractionUnavailable(ExtractionRequester::Failure::agentUnreachable);
    EXPECT_EQ(controller->view().statusLabel()->text(), "Extraction unavailable: open the Corvale app once, then retry.");
    EXPECT_EQ(controller->view().statusLabel()->textColor(), Colors::systemOrange(controller->palette()));
    controller->navigateTo(shareNode(controller->root(), controller->root()->child("d")));
    EXPECT_EQ(controller->view().statusLabel()->text(), summary);
    EXPECT_EQ(controller->view().statusLabel()->textColor(), Colors::secondaryLabel(controller->palette()));
}

}  // namespace
}  // namespace corvale
