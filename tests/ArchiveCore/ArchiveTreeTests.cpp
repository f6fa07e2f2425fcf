/*
 * Builds archive trees from hand-made entry lists and checks their shape, totals, lookups and text
 * listing, along with the path cleaning and name rules beneath them. Typically the file and folder
 * helpers make ArchiveEntry values, buildTree turns the list into a shared root, and at walks from
 * that root to a node by its item path. The root must outlive the plain node pointers taken from
 * it; shareNode gives a NodeRef that keeps the tree alive instead. Entry order matters, since
 * children keep the order of first appearance and a later file replaces an earlier one of the same
 * path.
 */
#include "ArchiveCore/ArchiveNode.h"
#include "ArchiveCore/PathComponents.h"
#include "ArchiveCore/TreeListing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

using namespace corvale;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

ArchiveEntry file(std::string path, std::uint64_t size = 0, std::uint64_t compressed = 0, bool encrypted = false)
{
    ArchiveEntry entry;
    entry.path = std::move(path);
    entry.uncompressedSize = size;
    entry.compressedSize = compressed;
    entry.isEncrypted = encrypted;
    return entry;
}

ArchiveEntry folder(std::string path)
{
    ArchiveEntry entry;
    entry.path = std::move(path);
    entry.isDirectory = true;
    return entry;
}

std::vector<std::string> namesOf(const ArchiveNode& node)
{
    std::vector<std::string> names;
    for (const ArchiveNode* child : node.children())
        names.emplace_back(child->name());
    return names;
}

const ArchiveNode* at(const ArchiveNode& root, std::string_view itemPath)
{
    return root.descendant(itemPath);
}

}  // namespace

TEST(PathComponents, CleansSeparatorsAndDots)
{
    // Dot-dot is dropped, not resolved: dir/x/../sub keeps x, and ../../etc/passwd cannot climb
    // above the root. Names that merely begin with dots, such as ... or .x, are kept, and so is
    // upper case.
    const struct {
        const char* path;
        std::vector<std::string> components;
    } cases[] = {
        {"dir\\sub\\file.txt", {"dir", "sub", "file.txt"}},
        {"/dir/sub/file.txt", {"dir", "sub", "file.txt"}},
        {"dir//sub/./file.txt", {"dir", "sub", "file.txt"}},
        {"dir/x/../sub/file.txt", {"dir", "x", "sub", "file.txt"}},
        {"../../etc/passwd", {"etc", "passwd"}},
        {"a/", {"a"}},
        {"/", {}},
        {".", {}},
        {"", {}},
        {".../.x/Case", {"...", ".x", "Case"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pathComponents(c.path), c.components) << c.path;
}

TEST(BuildTree, EquivalentPathsMeetInOneNode)
{
    auto root = buildTree({file("dir\\sub\\file.txt"), file("/dir/sub/file.txt"), file("dir//sub/./file.txt"),
                           file("dir/x/../sub/file.txt", 7)});
    EXPECT_THAT(namesOf(*root), ElementsAre("dir"));
    EXPECT_THAT(namesOf(*at(*root, "dir")), ElementsAre("sub", "x"));
    const ArchiveNode* leaf = at(*root, "dir/sub/file.txt");
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->entry()->uncompressedSize, 0u) << "the last of several entries with one path names the node";
    EXPECT_EQ(at(*root, "dir/x/sub/file.txt")->entry()->uncompressedSize, 7u);
    EXPECT_EQ(leaf->itemPath(), "dir/sub/file.txt");
    EXPECT_EQ(leaf->parent()->parent()->parent(), root.get());
    EXPECT_EQ(root->itemPath(), "");
}

TEST(BuildTree, LeavesOutResourceForksAndEmptyPaths)
{
    // The __MACOSX folder at the top is left out, but one below docs is kept, and so is __macosx
    // because the match heeds case. docs/.DS_Store as a file is left out too; the node of that
    // name exists only because readme lies below it, which is why it must report itself as a
    // folder.
    auto root = buildTree({file("/"), file("."), file(""), file("__MACOSX/._photo.jpg"), file("docs/__MACOSX/x"),
                           file("docs/.DS_Store"), file("docs/.DS_Store/readme"), file("__macosx/kept")});
    EXPECT_THAT(namesOf(*root), ElementsAre("docs", "__macosx"));
    EXPECT_THAT(namesOf(*at(*root, "docs")), ElementsAre("__MACOSX", ".DS_Store"));
    EXPECT_TRUE(at(*root, "docs/.DS_Store")->isDirectory());
}

TEST(BuildTree, FolderEntriesAndDuplicates)
{
    // a/b.txt first makes a as an implied folder, then a/ gives it an entry, which the later a
    // does not replace. Files go the other way: the second x.txt, of size 2, takes the place of
    // the first without adding a child.
    auto root = buildTree({file("a/b.txt"), folder("a/"), folder("a"), file("x.txt", 1), file("x.txt", 2)});
    const ArchiveNode* a = at(*root, "a");
    ASSERT_NE(a->entry(), nullptr);
    EXPECT_EQ(a->entry()->path, "a/") << "a second folder entry keeps the first";
    EXPECT_EQ(root->children().size(), 2u);
    EXPECT_EQ(at(*root, "x.txt")->entry()->uncompressedSize, 2u);
    EXPECT_EQ(at(*root, "a/b.txt")->child("anything"), nullptr);
}

TEST(BuildTree, ImpliedFolderHasNoEntry)
{
    auto root = buildTree({file("a/b.txt")});
    EXPECT_EQ(at(*root, "a")->entry(), nullptr);
    EXPECT_TRUE(at(*root, "a")->isDirectory());
    EXPECT_EQ(root->entry(), nullptr);
}

TEST(BuildTree, TotalsPerFolder)
{
    auto root = buildTree({file("a/b.txt", 100, 40), file("a/c/d.txt", 50, 10)});
    // The root counts the folders a and a/c but not itself, and sums 100 + 50 and 40 + 10. The
    // last row asks a file, whose totals stay zero because only folders carry them.
    const struct {
        const char* path;
        std::int64_t files, folders;
        std::uint64_t size, compressed;
    } cases[] = {{"", 2, 2, 150, 50}, {"a", 2, 1, 150, 50}, {"a/c", 1, 0, 50, 10}, {"a/b.txt", 0, 0, 0, 0}};
    for (const auto& c : cases) {
        const ArchiveNode* node = at(*root, c.path);
        EXPECT_EQ(node->fileCount(), c.files) << c.path;
        EXPECT_EQ(node->folderCount(), c.folders) << c.path;
        EXPECT_EQ(node->totalSize(), c.size) << c.path;
        EXPECT_EQ(node->compressedSize(), c.compressed) << c.path;
    }
}

TEST(BuildTree, EncryptionAndLinksPropagate)
{
    ArchiveEntry link = file("top/link", 5);
    link.isSymlink = true;
    // The flag has to climb from secret through er and deep to the root without reaching the
    // sibling other. In top, the file count of 2 is secret, three levels down, plus the link.
    auto root = buildTree({file("top/deep/er/secret", 1, 1, true), link, file("other/plain")});
    EXPECT_TRUE(root->containsEncrypted());
    EXPECT_TRUE(at(*root, "top")->containsEncrypted());
    EXPECT_TRUE(at(*root, "top/deep/er")->containsEncrypted());
    EXPECT_FALSE(at(*root, "other")->containsEncrypted());
    EXPECT_FALSE(at(*root, "top/deep/er/secret")->containsEncrypted()) << "files carry no totals";
    EXPECT_EQ(at(*root, "top")->fileCount(), 2) << "a link counts as a file";
}

TEST(BuildTree, ChildrenUnderAFileExistButAreNotCounted)
{
    // Both f/g and f/h/i hang below an entry that is a file. Lookups reach them, but the root's
    // totals take only f itself: one file of 3 bytes, not 3 + 4 + 5.
    auto root = buildTree({file("f", 3), file("f/g", 4), file("f/h/i", 5)});
    const ArchiveNode* f = at(*root, "f");
    EXPECT_FALSE(f->isDirectory());
    EXPECT_THAT(namesOf(*f), ElementsAre("g", "h"));
    EXPECT_EQ(f->child("g")->parent(), f);
    EXPECT_EQ(root->fileCount(), 1);
    EXPECT_EQ(root->totalSize(), 3u);
    // Nor do folders below the file count what they hold.
    const ArchiveNode* h = at(*root, "f/h");
    EXPECT_TRUE(h->isDirectory());
    EXPECT_EQ(h->fileCount(), 0);
    EXPECT_EQ(h->totalSize(), 0u);
}

TEST(BuildTree, EmptyListAndSaturatingSums)
{
    auto empty = buildTree({});
    EXPECT_TRUE(empty->children().empty());
    EXPECT_EQ(empty->fileCount(), 0);
    EXPECT_EQ(empty->totalSize(), 0u);

    const auto huge = std::numeric_limits<std::uint64_t>::max() - 1;
    // A wrapping sum of huge and 5 would come out as 3, so a plain addition shows up at once. The
    // compressed sizes pass the limit at the second entry and must stay at the maximum when the
    // third adds 1.
    auto root = buildTree({file("a", huge, huge), file("b", 5, 5), file("d/c", huge, 1)});
    EXPECT_EQ(root->totalSize(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(root->compressedSize(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(root->fileCount(), 3);
}

TEST(BuildTree, ASelectionsTotalCountsFoldersWholeAndStopsAtTheLargestSize)
{
    const auto huge = std::numeric_limits<std::uint64_t>::max() - 1;
    auto root = buildTree({file("d/a", 7), file("d/b", 3), folder("e/"), file("f", 11), file("g", huge)});
    const ArchiveNode* d = root->child("d");
    const ArchiveNode* e = root->child("e");
    const ArchiveNode* f = root->child("f");
    const ArchiveNode* g = root->child("g");
    ASSERT_TRUE(d && e && f && g);
    EXPECT_EQ(d->contentSize(), 10u) << "a folder holds its files";
    EXPECT_EQ(e->contentSize(), 0u);
    EXPECT_EQ(f->contentSize(), 11u);

    // The overflowing sum is tried with the largest file last and first: 11 + huge and huge + 10 +
    // 11 both end at the maximum, whichever addition passes it.
    const struct {
        std::vector<const ArchiveNode*> selection;
        std::uint64_t total;
    } cases[] = {
        {{}, 0},
        {{d, f}, 21},
        {{e}, 0},
        {{f, g}, std::numeric_limits<std::uint64_t>::max()},
        {{g, d, f}, std::numeric_limits<std::uint64_t>::max()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(totalContentSize(c.selection), c.total) << c.selection.size();
        std::vector<NodeRef> handles;
        for (const ArchiveNode* node : c.selection)
            handles.push_back(shareNode(root, node));
        EXPECT_EQ(totalContentSize(handles), c.total) << "the same through handles";
    }
}

TEST(PathComponents, NameExtension)
{
    // The extension follows the last dot, unless that dot is the first character: .hidden has
    // none, while ..x has x. Case and non-ASCII bytes come back unchanged.
    const struct {
        const char* name;
        const char* extension;
    } rows[] = {{"a.txt", "txt"}, {"a.tar.gz", "gz"}, {"noext", ""}, {".hidden", ""}, {"..x", "x"},
                {"trailing.", ""}, {"Mixed.JPG", "JPG"}, {"caf\xc3\xa9.\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"}};
    for (const auto& row : rows)
        EXPECT_EQ(nameExtension(row.name), row.extension) << row.name;
}

TEST(BuildTree, KeepsFirstAppearanceOrderAndFindsChildrenInWideAndDeepTrees)
{
    std::vector<ArchiveEntry> entries;
    for (int i = 4999; i >= 0; --i)
        entries.push_back(file("wide/n" + std::to_string(i)));
    // A hundred thousand nested folders could exhaust the stack if building, summing, lookup or
    // tear-down recursed once per level.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "d/";
    entries.push_back(file(deep + "bottom", 9));
    auto root = buildTree(std::move(entries));
    const ArchiveNode* wide = at(*root, "wide");
    ASSERT_EQ(wide->children().size(), 5000u);
    EXPECT_EQ(wide->children().front()->name(), "n4999");
    EXPECT_EQ(wide->child("n1234")->name(), "n1234");
    EXPECT_EQ(root->folderCount(), 100001);
    EXPECT_EQ(root->totalSize(), 9u);
}

TEST(BuildTree, NamesOutOfOrderStillMeetTheirEarlierNodes)
{
    // Sorted listings are built without probing for duplicates; the first name below its
    // folder's last child must still find the node made for it long before.
    const struct {
        const char* label;
        std::vector<std::string> paths;
        std::vector<std::string> rootNames;
    } cases[] = {
        {"sorted", {"a/1", "a/2", "b/1", "c"}, {"a", "b", "c"}},
        {"repeat of an earlier sibling", {"a", "b", "c", "a"}, {"a", "b", "c"}},
        {"earlier folder comes back", {"a/1", "b/1", "a/2", "b/0"}, {"a", "b"}},
        {"descending", {"c", "b", "a", "b"}, {"c", "b", "a"}},
    };
    for (const auto& c : cases) {
        std::vector<ArchiveEntry> entries;
        for (const std::string& path : c.paths)
            entries.push_back(file(path, 1));
        auto root = buildTree(std::move(entries));
        EXPECT_EQ(namesOf(*root), c.rootNames) << c.label;
        std::size_t leaves = 0;
        for (const std::string& path : c.paths) {
            const ArchiveNode* node = at(*root, path);
            ASSERT_NE(node, nullptr) << c.label << " " << path;
            EXPECT_EQ(node->itemPath(), path) << c.label;
        }
        // No path here is deeper than two names, so the files are the childless children of the
        // root plus the children of the others. For a/1, b/1, a/2, b/0 that is 2 + 2 = 4.
        for (const ArchiveNode* child : root->children())
            leaves += child->children().empty() ? 1 : child->children().size();
        EXPECT_EQ(root->fileCount(), static_cast<std::int64_t>(leaves)) << c.label;
    }
}

TEST(BuildTree, FirstLookupsFromSeveralThreadsAgree)
{
    std::vector<ArchiveEntry> entries;
    for (int folder = 0; folder < 50; ++folder)
        for (int item = 0; item < 200; ++item)
            entries.push_back(file("d" + std::to_string(1000 + folder) + "/f" + std::to_string(1000 + item)));
    // Nothing has looked up a child before the threads start, so the first lookups in this tree
    // really do run side by side.
    auto root = buildTree(std::move(entries));
    std::vector<std::thread> threads;
    std::atomic<int> found{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // Each thread asks every folder for a different item: folder 49 in thread 7 wants (343
            // + 7) % 200 = 150, which is f1150. All 400 lookups must succeed.
            for (int folder = 0; folder < 50; ++folder)
                if (at(*root, "d" + std::to_string(1000 + folder) + "/f" + std::to_string(1000 + (folder * 7 + t) % 200)))
                    ++found;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(found.load(), 8 * 50);
    EXPECT_EQ(root->child("missing"), nullptr);
}

TEST(BuildTree, NodeRefKeepsTheTreeAlive)
{
    NodeRef child;
    {
        // The root handle dies at the end of this block, so only child holds the tree when its
        // parent is asked for.
        auto root = buildTree({file("a/b.txt", 12)});
        child = shareNode(root, at(*root, "a/b.txt"));
    }
    EXPECT_EQ(child->entry()->uncompressedSize, 12u);
    EXPECT_EQ(child->parent()->name(), "a");
}

TEST(TreeListing, NaturalNameOrder)
{
    std::vector<std::string> names{"file10", "File2", "file2", "a", "B", "file02", "z9", "z10"};
    // Letters compare without case and digit runs by value, so 2 comes before 10. The order File2,
    // file02, file2 is how names that tie on that are told apart.
    std::sort(names.begin(), names.end(), [](const std::string& x, const std::string& y) { return naturalLess(x, y); });
    EXPECT_THAT(names, ElementsAreArray({"a", "B", "File2", "file02", "file2", "file10", "z9", "z10"}));
}

TEST(TreeListing, IndentsSortedChildrenAndSums)
{
    auto root = buildTree({file("b/x10", 2000), file("b/x9", 5), file("a.txt", 1)});
    // Siblings are sorted by natural order, x9 before x10, though they were added the other way
    // round. The sums of 2005 and 2006 bytes both print as 2 KB.
    EXPECT_EQ(treeListingText(*root),
              "a.txt  1 byte\n"
              "b/  (2 files, 2 KB)\n"
              "  x9  5 bytes\n"
              "  x10  2 KB\n"
              "3 files, 1 folder, 2 KB\n");
}

TEST(ArchiveTree, DescendantFindsNodesByExactNames)
{
    std::vector<ArchiveEntry> entries;
    for (const char* path : {"docs/", "docs/readme.txt", "docs/sub/deep.txt", "Top.txt"}) {
        ArchiveEntry entry;
        entry.path = path;
        entry.isDirectory = entry.path.ends_with('/');
        entries.push_back(entry);
    }
    NodeRef root = buildTree(entries);
    struct Row {
        const char* path;
        const char* found;  // item path of the result; null for none
    };
    // Lookup is exact about case and does not go on below a file, yet an empty path, a lone slash
    // and dot names all lead to the root.
    const Row rows[] = {
        {"", ""},       {"/", ""},          {"docs", "docs"}, {"docs/", "docs"}, {"/docs//sub/deep.txt", "docs/sub/deep.txt"},
        {"Docs", nullptr}, {"top.txt", nullptr}, {"docs/missing", nullptr}, {"docs/readme.txt/x", nullptr},
        // Cleaned as entry paths are, so the path that works for one engine works for all.
        {"./docs/readme.txt", "docs/readme.txt"}, {"docs\\sub\\deep.txt", "docs/sub/deep.txt"}, {"docs/./sub/deep.txt", "docs/sub/deep.txt"}, {"docs/../sub", "docs/sub"},
        {".", ""}, {"..", ""},
    };
    for (const Row& row : rows) {
        const ArchiveNode* node = root->descendant(row.path);
        if (!row.found)
            EXPECT_EQ(node, nullptr) << row.path;
        else
            EXPECT_TRUE(node && node->itemPath() == row.found) << row.path;
    }
}
