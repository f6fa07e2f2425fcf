/*
 * Checks how the children of an archive folder are ordered, first on ChildSorter alone and then
 * through the table and its header. Small trees are built in memory from file() entries, sorted
 * and compared with the expected order of names. A second group holds the shortcut for folders of
 * numbered names against the real collation, and repeats it for large folders on one thread and on
 * seven. The table tests open ZIP files in the preview fixture, where the sort order and the
 * selection have to stay in step.
 */
#include "tests/CorvalePreview/PreviewFixture.h"

#include "ArchiveCore/ParallelWork.h"
#include "CorvalePreview/ChildSorter.h"
#include "CorvalePreview/FinderHeaderCell.h"

#include <QHeaderView>
#include <QTest>

namespace corvale {
namespace {

// Sets the thread count for one scope, also when a failed ASSERT leaves it early. The destructor
// passes 0, not the former count, so these guards must not be nested.
struct ThreadCountForTest {
    explicit ThreadCountForTest(std::size_t count) { setParallelThreadCount(count); }
    ~ThreadCountForTest() { setParallelThreadCount(0); }
};

ArchiveEntry file(std::string path, std::uint64_t size, std::optional<std::int64_t> date)
{
    ArchiveEntry entry;
    entry.path = std::move(path);
    entry.uncompressedSize = size;
    entry.compressedSize = size;
    if (date)
        entry.modified = ArchiveTime(*date);
    return entry;
}

// Names, sizes and dates chosen so that every rule of every key decides somewhere.
NodeRef sampleFolder()
{
    // file2 and file10 tie on size 5, so the name decides, and by number: 2 before 10. a.txt and
    // B.txt tie on date 300. docs comes into being through the path docs/in.bin and has the size
    // of that one file, which puts it between the 5s and a.txt with 9.
    return buildTree({
        file("file10.txt", 5, 200),
        file("file2.txt", 5, 100),
        file("B.txt", 1, 300),
        file("a.txt", 9, 300),
        file("docs/in.bin", 7, 50),  // "docs" has no entry of its own: undated, size 7
        file("Undated.bin", 0, std::nullopt),
    });
}

// The sorter gets its kind texts from here, so the kind order under test does not hang on the type
// descriptions of the machine.
QString fakeKind(const ArchiveNode& node)
{
    if (node.isDirectory())
        return QStringLiteral("Folder");
    return node.name().ends_with(".txt") ? QStringLiteral("text") : QStringLiteral("Binary");
}

struct SortCase {
    const char* key;
    bool ascending;
    std::vector<std::string> order;
};

class SortedChildrenTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortedChildrenTest, OrdersByTheKeyAndReversesWholeForDescending)
{
    const SortCase& c = GetParam();
    ChildSorter sorter(fakeKind, QLocale(QLocale::English, QLocale::UnitedStates));
    const NodeRef root = sampleFolder();
    std::vector<std::string> names;
    for (const ArchiveNode* node : sorter.sorted(root, {QString::fromLatin1(c.key), c.ascending}))
        names.emplace_back(node->name());
    EXPECT_EQ(names, c.order) << c.key << (c.ascending ? " ascending" : " descending");
}

// Descending is expected to be the ascending list read backwards, ties included: by size,
// file10.txt then comes before file2.txt although both have size 5. The list is taken by value, so
// the shared ones stay as they are.
std::vector<std::string> reversed(std::vector<std::string> order)
{
    std::reverse(order.begin(), order.end());
    return order;
}

const std::vector<std::string> byName{"a.txt", "B.txt", "docs", "file2.txt", "file10.txt", "Undated.bin"};
const std::vector<std::string> bySize{"Undated.bin", "B.txt", "file2.txt", "file10.txt", "docs", "a.txt"};
// Undated first; equal dates by code point, so "B.txt" before "a.txt" and "Undated.bin" before "docs".
const std::vector<std::string> byDate{"Undated.bin", "docs", "file2.txt", "file10.txt", "B.txt", "a.txt"};
// Kinds collated case-insensitively ("Binary" < "Folder" < "text"), names within a kind.
const std::vector<std::string> byKind{"Undated.bin", "docs", "a.txt", "B.txt", "file2.txt", "file10.txt"};

// "bogus" is no key the sorter knows: such a key is expected to fall back to the order by name,
// not to fail or to leave the folder unsorted.
INSTANTIATE_TEST_SUITE_P(Keys, SortedChildrenTest,
                         ::testing::Values(SortCase{"name", true, byName}, SortCase{"name", false, reversed(byName)},
                                           SortCase{"size", true, bySize}, SortCase{"size", false, reversed(bySize)},
                                           SortCase{"date", true, byDate}, SortCase{"date", false, reversed(byDate)},
                                           SortCase{"kind", true, byKind}, SortCase{"kind", false, reversed(byKind)},
                                           SortCase{"bogus", true, byName}, SortCase{"", false, reversed(byName)}),
                         [](const ::testing::TestParamInfo<SortCase>& info) {
                             return std::string(*info.param.key ? info.param.key : "none") + (info.param.ascending ? "Ascending" : "Descending");
                         });

TEST(ChildSorterTest, NamesCompareNumericallyEvenInTheCLocale)
{
    // By code units File2 would come first, as F is below f, and file10 would precede file2. The
    // expected list follows neither rule: case is ignored, and 1, 2 and 10 compare by value.
    ChildSorter sorter(fakeKind, QLocale::c());
    const NodeRef root = buildTree({file("file10", 1, 1), file("File2", 1, 1), file("file1", 1, 1)});
    std::vector<std::string> names;
    for (const ArchiveNode* node : sorter.sorted(root, {}))
        names.emplace_back(node->name());
    EXPECT_EQ(names, (std::vector<std::string>{"file1", "File2", "file10"}));
}

TEST(ChildSorterTest, KeysAreNotTakenFromAnotherFolder)
{
    ChildSorter sorter(fakeKind);
    const NodeRef first = buildTree({file("b", 1, 1), file("a", 1, 1)});
    ASSERT_EQ(sorter.sorted(first, {}).front()->name(), "a");
    const NodeRef second = buildTree({file("z", 1, 1), file("y", 1, 1), file("x", 1, 1)});
    std::vector<std::string> names;
    for (const ArchiveNode* node : sorter.sorted(second, {}))
        names.emplace_back(node->name());
    EXPECT_EQ(names, (std::vector<std::string>{"x", "y", "z"}));
}

TEST(ChildSorterTest, LargeFoldersAreKeyedInChunksWithTheSameOrder)
{
    std::vector<ArchiveEntry> entries;
    // 7919 and 10000 share no factor, so the formula gives each number from 0 to 9999 once, in
    // scattered order: i = 9999 gives item2081, i = 9998 gives item4162. The sorted place of a
    // name therefore equals its number, which the loop at the end relies on.
    for (int i = 9999; i >= 0; --i)
        entries.push_back(file("item" + std::to_string((i * 7919) % 10000), 1, 1));
    const NodeRef root = buildTree(std::move(entries));
    ChildSorter sorter(fakeKind);
    const auto sorted = sorter.sorted(root, {});
    ASSERT_EQ(sorted.size(), 10000u);
    for (std::size_t i = 0; i < sorted.size(); ++i)
        ASSERT_EQ(sorted[i]->name(), "item" + std::to_string(i));
}

class TableSortTest : public test::PreviewFixture {
protected:
    void SetUp() override
    {
        PreviewFixture::SetUp();
        test::ZipBuilder zip;
        zip.add("file10.txt", std::string(10, 'x'));
        zip.add("file2.txt", std::string(20, 'x'));
        zip.add("alpha.txt", std::string(30, 'x'));
        makeController();
        controller->show();
        open(writeZip("sort.zip", zip));
    }
    void clickHeader(int column)
    {
        // QHeaderView gets its mouse events through the viewport, and sectionViewportPosition() is
        // in those coordinates. The middle of the section is clicked because a press near its
        // edges starts a resize instead of a sort.
        auto* header = controller->view().headerView();
        const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    }
};

TEST_F(TableSortTest, HeaderClicksSortAndKeepTheSelection)
{
    EXPECT_EQ(controller->sortDescriptor(), (SortDescriptor{"name", true}));
    EXPECT_EQ(names(), (std::vector<std::string>{"alpha.txt", "file2.txt", "file10.txt"}));
    selectNamed({"file2.txt"});
    const QString selectionText = controller->view().selectionLabel()->text();

    clickHeader(BrowserTableModel::nameColumn);
    EXPECT_EQ(controller->sortDescriptor(), (SortDescriptor{"name", false}));
    EXPECT_EQ(names(), (std::vector<std::string>{"file10.txt", "file2.txt", "alpha.txt"}));

    clickHeader(BrowserTableModel::sizeColumn);
    EXPECT_EQ(controller->sortDescriptor(), (SortDescriptor{"size", true})) << "another column starts ascending";
    // The same rows as after the click before, since the sizes rise where the names fall. The
    // descriptor and the header's active key tell that the size column now decides.
    EXPECT_EQ(names(), (std::vector<std::string>{"file10.txt", "file2.txt", "alpha.txt"}));
    EXPECT_EQ(controller->view().headerView()->activeSortKey(), "size");

    // Rows are positions in the current order, so the row is looked up in items() to see that the
    // selection went with the file.
    const auto rows = controller->view().tableView()->selectedRowsAscending();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(controller->items()[std::size_t(rows[0])]->name(), "file2.txt");
    EXPECT_EQ(controller->view().selectionLabel()->text(), selectionText);
}

TEST_F(TableSortTest, SortOrderOutlivesFoldersAndArchives)
{
    controller->setSortDescriptor({"size", false});
    test::ZipBuilder zip;
    zip.add("small", "1");
    zip.add("large", "12345");
    open(writeZip("other.zip", zip));
    EXPECT_EQ(names(), (std::vector<std::string>{"large", "small"}));
}


// Folders of numbered names are taken as sorted without collating; whenever that shortcut
// says so, the collation must agree, in locales that order letters differently too.
struct NumberedCase {
    std::vector<std::string> names;
    bool rises;
};

class NumberedNamesTest : public ::testing::TestWithParam<NumberedCase> {};

NodeRef folderOf(const std::vector<std::string>& names)
{
    std::vector<ArchiveEntry> entries;
    for (const std::string& name : names)
        entries.push_back(file(name, 1, 1));
    return buildTree(std::move(entries));
}

TEST_P(NumberedNamesTest, TheShortcutTakesOnlyWhatTheCollationAgreesWith)
{
    const NumberedCase& c = GetParam();
    const NodeRef root = folderOf(c.names);
    EXPECT_EQ(ChildSorter::risesByNumbersAlone(root->children()), c.rises);
    // The promise runs one way. The shortcut may decline a folder that is in order after all, such
    // as a.txt and b.txt, so nothing is asked of the collation here.
    if (!c.rises)
        return;
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Swedish), QLocale(QLocale::Lithuanian),
                                  QLocale(QLocale::Czech), QLocale(QLocale::Japanese), QLocale::c()}) {
        const QCollator collator = ChildSorter::makeCollator(locale);
        for (std::size_t i = 1; i < c.names.size(); ++i)
            EXPECT_LT(collator.compare(QString::fromStdString(c.names[i - 1]), QString::fromStdString(c.names[i])), 0)
                << c.names[i - 1] << " / " << c.names[i] << " in " << locale.name().toStdString();
    }
}

std::vector<std::string> numbered(const std::string& prefix, int count, const std::string& suffix)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(prefix + std::to_string(i) + suffix);
    return names;
}

// The first number that differs decides, whatever follows it: ch1y comes before ch2a. Leading
// zeros do not count, so 0099, 0100 and 101 rise. The last pair rises as well, from 250 nines to
// the number one greater, yet the shortcut is expected to decline runs of digits that long.
INSTANTIATE_TEST_SUITE_P(
    ChildSorterTest, NumberedNamesTest,
    ::testing::Values(NumberedCase{numbered("file", 120, ".txt"), true},
                      NumberedCase{numbered("", 30, ""), true},
                      NumberedCase{{"IMG_0099.jpg", "IMG_0100.JPG", "IMG_101.jpeg"}, true},
                      NumberedCase{{"ch1y", "ch2a", "ch10", "ch11a1", "ch11a2"}, true},
                      NumberedCase{{"ch10", "ch10a1"}, false},     // one ends where the other goes on
                      NumberedCase{{"café 9 – é", "café 10 – a"}, true},
                      NumberedCase{{"file10.txt", "file9.txt"}, false},
                      NumberedCase{{"a1", "a01"}, false},          // equal values: the collation decides
                      NumberedCase{{"a.txt", "b.txt"}, false},     // letters: the locale decides
                      NumberedCase{{"file1", "File2"}, false},     // the text before differs
                      NumberedCase{{"v1", "v1.5"}, false},         // no digit where they differ
                      NumberedCase{{std::string("n") + std::string(250, '9'), std::string("n1") + std::string(250, '0')}, false}),
    [](const ::testing::TestParamInfo<NumberedCase>& info) { return "Case" + std::to_string(info.index); });

// A folder of numbered names needs no collation keys: its own order breaks ties, here in a
// folder large enough to be sorted in pieces, whose sizes tie in runs.
TEST(ChildSorterTest, TiesInANumberedFolderFollowTheNumbers)
{
    // Size i % 3 gives 13334 files of size 0 and 13333 each of sizes 1 and 2. The expected rows
    // are images 0, 3, 6 and so on, then 1, 4, 7, then 2, 5, 8; reversed as a whole they start
    // with IMG_39998.jpg.
    constexpr int count = 40000;
    std::vector<ArchiveEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back(file("IMG_" + std::to_string(i) + ".jpg", std::uint64_t(i % 3), 1));
    const NodeRef root = buildTree(std::move(entries));
    ChildSorter sorter(fakeKind, QLocale(QLocale::English, QLocale::UnitedStates));
    const ThreadCountForTest threads(7);
    for (const bool ascending : {true, false}) {
        const std::vector<const ArchiveNode*> rows = sorter.sorted(root, {QStringLiteral("size"), ascending});
        ASSERT_EQ(rows.size(), std::size_t(count));
        std::vector<const ArchiveNode*> expected;
        for (const std::uint64_t size : {0, 1, 2})
            for (int i = 0; i < count; ++i)
                if (std::uint64_t(i % 3) == size)
                    expected.push_back(root->children()[std::size_t(i)]);
        if (!ascending)
            std::reverse(expected.begin(), expected.end());
        EXPECT_TRUE(rows == expected) << (ascending ? "ascending" : "descending");
    }
}

// A large folder is checked in pieces on several threads: one pair out of order anywhere,
// at the ends or where one piece meets the next, must still be seen.
TEST(ChildSorterTest, OnePairOutOfOrderInALargeFolderIsSeenWherever)
{
    // Swapping two neighbours leaves a single falling pair: with 8191 the names run 8190, 8192,
    // 8191, 8193. The positions put that pair at the start, beside and across multiples of 8192,
    // and at the end, where count - 2 is the last index that still has a neighbour.
    constexpr std::size_t count = 30000;
    for (const std::size_t threads : {std::size_t{1}, std::size_t{7}}) {
        const ThreadCountForTest threadCount(threads);
        EXPECT_TRUE(ChildSorter::risesByNumbersAlone(folderOf(numbered("file", int(count), ".txt"))->children())) << threads << " threads";
        for (const std::size_t swapped : {std::size_t{0}, std::size_t{8190}, std::size_t{8191}, std::size_t{8192}, std::size_t{16383}, count - 2}) {
            std::vector<std::string> names = numbered("file", int(count), ".txt");
            std::swap(names[swapped], names[swapped + 1]);
            EXPECT_FALSE(ChildSorter::risesByNumbersAlone(folderOf(names)->children())) << "pair " << swapped << " swapped, " << threads << " threads";
        }
    }
}

}  // namespace
}  // namespace corvale
