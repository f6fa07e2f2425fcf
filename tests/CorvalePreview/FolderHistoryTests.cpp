/*
 * Checks the current folder and the back and forward stacks that FolderHistory keeps while someone
 * moves through an archive tree. A table of walks replays steps on one history and compares the
 * whole state after each step, refused steps included. Separate tests cover the path to the
 * current folder, the ownership of the tree and a restart with another tree. All of them build the
 * same small tree from four file paths, and restart() hands its root to the history before any
 * walking begins.
 */
#include "CorvalePreview/FolderHistory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvale {
namespace {

// Only files are listed; the folders A, A/B, A/B/C and D follow from their paths. The root
// therefore has three children: A, D and top.txt.
NodeRef sampleTree()
{
    std::vector<ArchiveEntry> entries;
    for (const char* path : {"A/B/C/deepest.txt", "A/x.txt", "D/y.txt", "top.txt"}) {
        ArchiveEntry entry;
        entry.path = path;
        entries.push_back(entry);
    }
    return buildTree(std::move(entries));
}

// Turns a stack into item paths, oldest entry first, so the folder the next step takes is the last
// one. The root appears as an empty string.
std::vector<std::string> paths(const std::vector<NodeRef>& stack)
{
    std::vector<std::string> result;
    for (const NodeRef& node : stack)
        result.push_back(node->itemPath());
    return result;
}

enum class Move { navigate, back, forward, up, path };

struct Step {
    Move move;
    std::string argument;  // the folder to navigate to, or the path item's position
    bool moves;            // whether a folder is to be shown afterwards
    std::string current;
    std::vector<std::string> back;
    std::vector<std::string> forward;
};

struct Walk {
    // Becomes the last part of the test's name, so googletest accepts only letters, digits and
    // underscores here.
    const char* name;
    std::vector<Step> steps;
};

class FolderHistoryWalk : public ::testing::TestWithParam<Walk> {};

// Each step is taken on one history, from the root of a fresh tree; after each the current
// folder and both stacks are checked.
TEST_P(FolderHistoryWalk, KeepsCurrentAndBothStacks)
{
    const NodeRef root = sampleTree();
    FolderHistory history;
    history.restart(root);
    for (const Step& step : GetParam().steps) {
        // Stays null unless the step really moved, and is then compared with the moves column.
        NodeRef shown;
        switch (step.move) {
        case Move::navigate: {
            const NodeRef folder = shareNode(root, root->descendant(step.argument));
            if (history.navigate(folder))
                shown = folder;
            break;
        }
        case Move::back: shown = history.stepBack(); break;
        case Move::forward: shown = history.stepForward(); break;
        case Move::up:
            // Going up is an ordinary navigation: it adds the folder just left to the back stack
            // and empties the forward stack. At the root there is no parent and nothing changes.
            if (const NodeRef parent = history.enclosingFolder(); parent && history.navigate(parent))
                shown = parent;
            break;
        case Move::path:
            // A null target and a refused navigation both count as no move.
            if (const NodeRef target = history.pathTarget(std::stoi(step.argument)); target && history.navigate(target))
                shown = target;
            break;
        }
        const std::string where = "after " + std::to_string(int(step.move)) + " " + step.argument;
        EXPECT_EQ(bool(shown), step.moves) << where;
        if (shown) {
            EXPECT_EQ(shown.get(), history.current().get()) << where;
        }
        EXPECT_EQ(history.current()->itemPath(), step.current) << where;
        EXPECT_EQ(paths(history.backStack()), step.back) << where;
        EXPECT_EQ(paths(history.forwardStack()), step.forward) << where;
    }
}

// In the first walk two steps back from A/B leave forward as A/B, A; a third changes nothing, and
// forward then takes A from the end. In the last walk the path items at A/B/C are 0 for A, 1 for B
// and 2 for C, so 2 is the folder already shown, while 3 and -1 lie outside the path.
INSTANTIATE_TEST_SUITE_P(
    Walks, FolderHistoryWalk,
    ::testing::Values(
        Walk{"BackTwiceThenForward",
             {{Move::navigate, "A", true, "A", {""}, {}},
              {Move::navigate, "A/B", true, "A/B", {"", "A"}, {}},
              {Move::back, "", true, "A", {""}, {"A/B"}},
              {Move::back, "", true, "", {}, {"A/B", "A"}},
              {Move::back, "", false, "", {}, {"A/B", "A"}},
              {Move::forward, "", true, "A", {""}, {"A/B"}}}},
        Walk{"ANewStepEmptiesForward",
             {{Move::navigate, "A", true, "A", {""}, {}},
              {Move::back, "", true, "", {}, {"A"}},
              {Move::navigate, "D", true, "D", {""}, {}},
              {Move::forward, "", false, "D", {""}, {}}}},
        Walk{"TheSameFolderIsNoStep",
             {{Move::navigate, "", false, "", {}, {}},
              {Move::navigate, "A", true, "A", {""}, {}},
              {Move::navigate, "A", false, "A", {""}, {}}}},
        Walk{"UpStopsAtTheRoot",
             {{Move::up, "", false, "", {}, {}},
              {Move::navigate, "A/B/C", true, "A/B/C", {""}, {}},
              {Move::up, "", true, "A/B", {"", "A/B/C"}, {}}}},
        Walk{"PathItemsCountFromTheTopLevel",
             {{Move::path, "0", false, "", {}, {}},
              {Move::navigate, "A/B/C", true, "A/B/C", {""}, {}},
              {Move::path, "2", false, "A/B/C", {""}, {}},
              {Move::path, "3", false, "A/B/C", {""}, {}},
              {Move::path, "-1", false, "A/B/C", {""}, {}},
              {Move::path, "0", true, "A", {"", "A/B/C"}, {}}}}),
    [](const ::testing::TestParamInfo<Walk>& info) { return std::string(info.param.name); });

TEST(FolderHistory, PathRunsFromTheTopLevelToTheCurrentFolder)
{
    const NodeRef root = sampleTree();
    FolderHistory history;
    // A history that has not been given a tree must still answer, with an empty path and no step
    // back. The path is empty at the root as well, because the root is not one of its items.
    EXPECT_TRUE(history.path().empty());
    EXPECT_FALSE(history.stepBack());
    history.restart(root);
    EXPECT_TRUE(history.path().empty());
    history.navigate(shareNode(root, root->descendant("A/B/C")));
    std::vector<std::string> names;
    for (const ArchiveNode* node : history.path())
        names.emplace_back(node->name());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
}

TEST(FolderHistory, StacksKeepTheTreeAlive)
{
    FolderHistory history;
    {
        const NodeRef root = sampleTree();
        history.restart(root);
        history.navigate(shareNode(root, root->descendant("A/B")));
    }
    // The local root is gone by now, so only the references inside the history hold the tree.
    // Reading the children and the item path below relies on them.
    const NodeRef back = history.stepBack();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->children().size(), 3u);  // A, D, top.txt
    EXPECT_EQ(history.forwardStack().front()->itemPath(), "A/B");
}

TEST(FolderHistory, RestartForgetsTheOldTree)
{
    const NodeRef first = sampleTree();
    FolderHistory history;
    history.restart(first);
    history.navigate(shareNode(first, first->descendant("A")));
    // Stepping back leaves A on the forward stack, so the restart has an entry of the first tree
    // to drop.
    history.stepBack();
    const NodeRef second = sampleTree();
    history.restart(second);
    // Both trees have the same content, so only comparing the pointers tells them apart.
    EXPECT_EQ(history.current().get(), second.get());
    EXPECT_TRUE(history.backStack().empty());
    EXPECT_TRUE(history.forwardStack().empty());
}

}  // namespace
}  // namespace corvale
