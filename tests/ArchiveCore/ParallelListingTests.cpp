// A large listing and its tree come out the same on one thread as on many: every parallel
// step puts its results in their own places, and building by groups of top-level folders
// keeps each folder's order of first appearance and the entry rules of the whole list.
#include "ArchiveCore/ArchiveNode.h"
#include "ArchiveCore/ParallelWork.h"
#include "ArchiveCore/PathComponents.h"
#include "ArchiveCore/ZipDirectoryReader.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ShapedZip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvale {
namespace {

using test::ScratchFolder;

// Sets the thread count for one scope.
class ThreadCount {
public:
    explicit ThreadCount(std::size_t count) { setParallelThreadCount(count); }
    // The count goes back to 0, not to the value it had before, so two of these must not be
    // nested: when the inner one ends, the outer count is gone as well.
    ~ThreadCount() { setParallelThreadCount(0); }
};

// Joins the fields of an entry into one string, so that a failed comparison prints all of them. A
// missing modification time becomes "-", which keeps it apart from a time of 0 seconds.
std::string describe(const ArchiveEntry& entry)
{
    return entry.path + "|" + std::to_string(entry.isDirectory) + std::to_string(entry.isSymlink) + std::to_string(entry.isEncrypted) + "|" +
           std::to_string(entry.method) + "|" + std::to_string(entry.permissions) + "|" + std::to_string(entry.crc32) + "|" +
           std::to_string(entry.compressedSize) + "|" + std::to_string(entry.uncompressedSize) + "|" +
           (entry.modified ? std::to_string((*entry.modified).secondsSinceEpoch()) : "-") + "|" + std::to_string(entry.localHeaderOffset);
}

// Every node depth first, children in their stored order, with what a view shows of it (the
// totals only when asked); one line each, so that a difference is reported by its first line
// instead of a diff of megabytes.
std::vector<std::string> describe(const ArchiveNode& root, bool withTotals = true)
{
    std::vector<std::string> lines;
    std::vector<std::pair<const ArchiveNode*, std::size_t>> stack{{&root, 0}};
    while (!stack.empty()) {
        // The pair is copied out, because pop_back destroys the element and a reference to it
        // would dangle.
        auto [node, depth] = stack.back();
        stack.pop_back();
        // The depth is written as leading spaces, so a node that hangs from the wrong level
        // changes its line even if its name and entry are right.
        std::string line = std::string(depth, ' ') + std::string(node->name()) + (node->isDirectory() ? "/" : "") + " " +
                           (node->entry() ? describe(*node->entry()) : "implied");
        if (withTotals)
            line += " " + std::to_string(node->totalSize()) + " " + std::to_string(node->fileCount()) + " " + std::to_string(node->folderCount()) + " " +
                    std::to_string(node->compressedSize());
        lines.push_back(std::move(line));
        const auto children = node->children();
        // Children are pushed last to first because the stack hands back the newest: for children
        // a and b, b goes on first, then a, and a with its whole subtree is listed before b.
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            stack.emplace_back(*child, depth + 1);
    }
    return lines;
}

void expectSameLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected, std::size_t threads)
{
    const auto differs = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    if (differs.first == actual.end() && differs.second == expected.end())
        return;
    // ADD_FAILURE doesn't end the test, so the callers' loops still try the remaining thread
    // counts.
    ADD_FAILURE() << threads << " threads: first difference at line " << (differs.first - actual.begin()) << ":\n  "
                  << (differs.first == actual.end() ? "(end)" : *differs.first) << "\ninstead of\n  "
                  << (differs.second == expected.end() ? "(end)" : *differs.second);
}

class ParallelListing : public ::testing::Test {
protected:
    // Runs once for the whole suite, so the archive is written a single time and each test only
    // reads it.
    static void SetUpTestSuite()
    {
        scratch_ = new ScratchFolder;
        // Enough members for several directory chunks and several tree groups.
        archive_ = new std::filesystem::path(test::shapedZip(120000).write(*scratch_ / "shaped.zip"));
    }
    static void TearDownTestSuite()
    {
        delete archive_;
        delete scratch_;
    }

    static std::vector<ArchiveEntry> listOn(std::size_t threads)
    {
        // The count covers just the reading. It's reset on return, so a test that builds a tree
        // afterwards has to set its own count.
        const ThreadCount count(threads);
        return readZipDirectory(*archive_);
    }

    static inline ScratchFolder* scratch_ = nullptr;
    static inline std::filesystem::path* archive_ = nullptr;
};

TEST_F(ParallelListing, TheEntriesAreTheSameOnOneThreadAsOnMany)
{
    const auto ordered = listOn(1);
    // Without this, listings that all came back empty or cut short would agree with each other and
    // pass.
    ASSERT_EQ(ordered.size(), 120000u);
    for (const std::size_t threads : {2u, 7u, 16u}) {
        const auto parallel = listOn(threads);
        // Has to stop the test on a mismatch, since the loop below indexes both vectors with the
        // same i.
        ASSERT_EQ(parallel.size(), ordered.size()) << threads << " threads";
        for (std::size_t i = 0; i < ordered.size(); ++i)
            ASSERT_EQ(describe(parallel[i]), describe(ordered[i])) << "entry " << i << ", " << threads << " threads";
    }
}

TEST_F(ParallelListing, TheTreeIsTheSameOnOneThreadAsOnMany)
{
    // The entries are read once and shared by all the builds, so a difference between trees can
    // only come from buildTree.
    const auto entries = listOn(1);
    const auto treeOn = [&](std::size_t threads) {
        const ThreadCount count(threads);
        // The temporary tree lives until the end of this statement, and the lines are strings of
        // their own, so nothing points into the tree after it is gone.
        return describe(*buildTree(entries));
    };
    const auto ordered = treeOn(1);
    for (const std::string& line : ordered) {
        ASSERT_EQ(line.find("__MACOSX"), std::string::npos) << line;
        ASSERT_EQ(line.find(".DS_Store"), std::string::npos) << line;
    }
    for (const std::size_t threads : {2u, 3u, 16u})
        expectSameLines(treeOn(threads), ordered, threads);
}

// The tree the rules describe, built the plain way: every path cleaned on its own and walked
// from the top through ordered maps. Only what a view shows is kept: kinds, entries, order of
// first appearance.
std::vector<std::string> referenceTree(const std::vector<ArchiveEntry>& entries)
{
    struct Node {
        std::string name;
        bool isDirectory = true;
        const ArchiveEntry* entry = nullptr;
        // Owns the nodes and keeps their order of first appearance, which the map below can't give
        // as it sorts by name. The map holds plain pointers to the same nodes.
        std::vector<std::unique_ptr<Node>> children;
        std::map<std::string, Node*, std::less<>> byName;
    };
    Node root;
    for (const ArchiveEntry& entry : entries) {
        const std::vector<std::string> components = pathComponents(entry.path);
        // The empty check must come first, as front() and back() are undefined on an empty vector.
        // It also means the root never receives an entry and is always listed as "implied".
        if (components.empty() || isMacMetadataPath(components.front(), components.back()))
            continue;
        Node* current = &root;
        for (std::size_t i = 0; i < components.size(); ++i) {
            auto found = current->byName.find(components[i]);
            if (found == current->byName.end()) {
                auto child = std::make_unique<Node>();
                child->name = components[i];
                // A component with another after it must be a folder; the last one takes the
                // entry's own kind. For a file "a/b.txt", a is a folder (1 < 2) and b.txt is not.
                // The kind is set only here, so later entries for the same path don't change it.
                child->isDirectory = i + 1 < components.size() || entry.isDirectory;
                // The raw pointer is taken before the unique_ptr moves into children. It stays
                // valid, since growing that vector moves the owners and not the nodes.
                found = current->byName.emplace(components[i], child.get()).first;
                current->children.push_back(std::move(child));
            }
            current = found->second;
        }
        // Repeated paths: a file entry always replaces what is there, while a folder entry is
        // taken only if the node has none. So the last of several files wins, but the first of
        // several folders.
        if (!(entry.isDirectory && current->entry))
            current->entry = &entry;
    }
    std::vector<std::string> lines;
    std::vector<std::pair<const Node*, std::size_t>> stack{{&root, 0}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        // Must keep the same layout as describe() without totals, because the two lists are
        // compared as text.
        lines.push_back(std::string(depth, ' ') + node->name + (node->isDirectory ? "/" : "") + " " + (node->entry ? describe(*node->entry) : "implied"));
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
            stack.emplace_back(child->get(), depth + 1);
    }
    return lines;
}

TEST_F(ParallelListing, TheTreeIsTheOneThePlainRulesDescribe)
{
    const auto entries = listOn(1);
    const auto expected = referenceTree(entries);
    for (const std::size_t threads : {1u, 8u}) {
        const ThreadCount count(threads);
        // Totals are left out because the reference nodes don't compute any.
        expectSameLines(describe(*buildTree(entries), false), expected, threads);
    }
}

TEST_F(ParallelListing, LookUpsFindEveryNodeOfAParallelTree)
{
    const auto entries = listOn(1);
    const ThreadCount count(8);
    // Keeps the tree alive while the walk below uses plain pointers to its nodes.
    const NodeRef root = buildTree(entries);
    std::size_t checked = 0;
    std::vector<const ArchiveNode*> stack{root.get()};
    while (!stack.empty()) {
        const ArchiveNode* node = stack.back();
        stack.pop_back();
        for (const ArchiveNode* child : node->children()) {
            // Compares addresses, not names, so a lookup that returned another node of the same
            // name would fail too.
            ASSERT_EQ(node->child(child->name()), child) << child->itemPath();
            stack.push_back(child);
            ++checked;
        }
    }
    // Shows that the walk really covered a large tree; with an empty one the loop would check
    // nothing and pass.
    EXPECT_GT(checked, 50000u);
    EXPECT_EQ(root->child("no such name"), nullptr);
}

TEST(ParallelWork, ChunksAreConsumedInOrderWhateverFinishesFirst)
{
    const ThreadCount count(8);
    std::string consumed;
    // The chunk number is the text, so the joined string records the order of consumption. The
    // consumer appends without a lock, which relies on its calls never overlapping.
    forEachChunkInOrder(
        500, [](std::size_t chunk, std::string& text) { text = std::to_string(chunk) + ","; },
        [&](std::string& text) { consumed += text; });
    std::string expected;
    for (int chunk = 0; chunk < 500; ++chunk)
        expected += std::to_string(chunk) + ",";
    EXPECT_EQ(consumed, expected);
}

TEST(ParallelWork, AFailureEndsTheStepAndReachesTheCaller)
{
    const ThreadCount count(8);
    // Atomic because chunks may be running on several threads at once.
    std::atomic<int> done{0};
    EXPECT_THROW(parallelForChunks(1000,
                                   [&](std::size_t chunk) {
                                       // Throws before the increment, so the failed chunk is never
                                       // counted and done can reach 999 at most.
                                       if (chunk == 10)
                                           throw std::runtime_error("chunk 10");
                                       ++done;
                                   }),
                 std::runtime_error);
    EXPECT_LT(done.load(), 1000);

    std::size_t consumed = 0;
    EXPECT_THROW(forEachChunkInOrder(
                     100,
                     [](std::size_t chunk, std::string& text) {
                         if (chunk == 40)
                             throw std::runtime_error("chunk 40");
                         text = "x";
                     },
                     [&](std::string&) { ++consumed; }),
                 std::runtime_error);
    // Chunks 0 to 39 come before the failure, which makes 40 the upper limit; fewer is also
    // accepted.
    EXPECT_LE(consumed, 40u);  // nothing of or after the failed chunk

    // Here the chunks all succeed and the consumer throws, which must reach the caller in the same
    // way.
    EXPECT_THROW(forEachChunkInOrder(
                     100, [](std::size_t, std::string& text) { text = "x"; }, [](std::string&) { throw std::runtime_error("write failed"); }),
                 std::runtime_error);
}

// Sorting in pieces must give std::stable_sort's order exactly: equal keys keep their order,
// whatever the number of threads and wherever the pieces meet.
TEST(ParallelWork, AParallelStableSortKeepsTheOrderOfEqualKeys)
{
    // None of these sizes divides evenly by 3 or 16, so the pieces can't all be of equal length.
    for (const std::size_t size : {std::size_t{100}, std::size_t{16384 * 2 - 1}, std::size_t{200003}}) {
        std::vector<std::pair<int, std::size_t>> values;  // (key, original place)
        // 7919 leaves 2 when divided by 13, so the keys run 0, 2, 4 up to 12, then 1, 3 and so on,
        // repeating every 13 values. Places 0 and 13 both get key 0 and must come out in that
        // order.
        for (std::size_t i = 0; i < size; ++i)
            values.emplace_back(int((i * 7919) % 13), i);  // few keys, so ties everywhere
        // Looks at the key alone. If it compared the original place as well there would be no
        // ties, and an unstable sort would pass.
        const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
        auto expected = values;
        std::stable_sort(expected.begin(), expected.end(), byKey);
        for (const std::size_t threads : {std::size_t{1}, std::size_t{3}, std::size_t{16}}) {
            const ThreadCount count(threads);
            auto sorted = values;
            parallelStableSort(sorted, byKey);
            // Pair equality includes the original place, so two equal keys that swapped places
            // make this fail.
            EXPECT_TRUE(sorted == expected) << size << " values, " << threads << " threads";
        }
    }
}

}  // namespace
}  // namespace corvale
