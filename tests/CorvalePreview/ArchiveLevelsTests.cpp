/*
 * Walks from a tar.gz into a zip inside it and on into a zip inside that, checking the path
 * reported for a folder, the folder above it, and how long a copied-out archive stays on disk.
 * Each test starts a fresh ArchiveLevels with restart(), because open() looks up the level its
 * member belongs to and so needs one to exist. open() reads the nested archive, builds its tree
 * and enters it as a new level, whose root then serves as the start for child(). The second test
 * adds a FolderHistory, whose entries keep levels alive.
 */
#include "ArchiveCore/ArchiveLister.h"
#include "CorvalePreview/ArchiveLevels.h"
#include "CorvalePreview/FolderHistory.h"
#include "tests/support/LibArchiveWriter.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ZipBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvale {
namespace {

using test::ArchiveLayout;
using test::ArchiveMember;
using test::ZipBuilder;

std::vector<std::string> namesOf(const std::vector<ArchiveLevels::PathStep>& steps)
{
    std::vector<std::string> names;
    for (const auto& step : steps)
        names.push_back(step.name);
    return names;
}

// Outer.tar.gz › dist › Inner.zip (deflated, so copied out) › docs › Deep.zip (stored, read
// in place inside the copy) › notes.
class ArchiveLevelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Built from the inside out, since the finished bytes of one zip become a member of the
        // next.
        ZipBuilder deep;
        deep.add("notes/a.txt", "a");
        ZipBuilder inner;
        inner.add("docs/readme.txt", "read me", 8);
        inner.add("docs/Deep.zip", deep.build());
        test::writeArchive(folder / "Outer.tar.gz", ArchiveLayout::tarGz,
                           {ArchiveMember::file("dist/Inner.zip", inner.build()), ArchiveMember::file("top.txt", "top")});
    }

    NodeRef open(const NodeRef& member)
    {
        // The chain holds the archives from the outermost file down to the one containing the
        // member, which is what openNestedArchive() needs to reach the bytes. The entries are
        // listed before the archive is moved into enter(), as its bytes are not to be used after
        // that.
        const auto chain = levels.chainTo(levels.levelOf(member.get()));
        NestedArchive archive = openNestedArchive(chain, *member, privateFolder.path());
        const NodeRef tree = buildTree(listArchiveEntries(archive.bytes));
        return levels.enter(std::move(archive), tree, member);
    }
    static NodeRef child(const NodeRef& folder, std::string_view path) { return shareNode(folder, folder->descendant(path)); }

    test::ScratchFolder folder;
    // Copies go here and the sample goes to the other folder, so an empty private folder proves
    // that no copy was left behind.
    test::ScratchFolder privateFolder;
    ArchiveLevels levels;
};

TEST_F(ArchiveLevelsTest, ThePathCrossesEveryArchiveOnTheWayAndUpLeadsOutOfEach)
{
    const NodeRef root = levels.restart(NestedArchive::ofFile(folder / "Outer.tar.gz"),
                                        buildTree(listArchiveEntries(std::filesystem::path(folder / "Outer.tar.gz"))));
    const NodeRef dist = child(root, "dist");
    EXPECT_EQ(namesOf(levels.pathTo(dist)), (std::vector<std::string>{"dist"})) << "inside the file, as before: its folders only";
    EXPECT_TRUE(levels.pathTo(root).empty());

    const NodeRef innerRoot = open(child(root, "dist/Inner.zip"));
    const NodeRef docs = child(innerRoot, "docs");
    const NodeRef deepRoot = open(child(docs, "Deep.zip"));
    EXPECT_TRUE(levels.levelOf(deepRoot.get())->archive.isReadInPlace());
    // Depth counts from zero: Outer.tar.gz is 0, Inner.zip 1 and Deep.zip 2.
    EXPECT_EQ(levels.levelOf(deepRoot.get())->depth, 2u);
    const NodeRef notes = child(deepRoot, "notes");

    struct Case {
        NodeRef folder;
        std::vector<std::string> names;
        std::vector<const ArchiveNode*> targets;
        const ArchiveNode* up;
    };
    // Inside a nested archive the path starts with the outermost file's name, and that step leads
    // to its root. Going up from an archive's root leads to the folder that holds the archive:
    // from Inner.zip to dist, from Deep.zip to docs.
    const std::vector<Case> cases{
        {innerRoot, {"Outer.tar.gz", "dist", "Inner.zip"}, {root.get(), dist.get(), innerRoot.get()}, dist.get()},
        {docs, {"Outer.tar.gz", "dist", "Inner.zip", "docs"}, {root.get(), dist.get(), innerRoot.get(), docs.get()}, innerRoot.get()},
        {notes,
         {"Outer.tar.gz", "dist", "Inner.zip", "docs", "Deep.zip", "notes"},
         {root.get(), dist.get(), innerRoot.get(), docs.get(), deepRoot.get(), notes.get()},
         deepRoot.get()},
        {deepRoot, {"Outer.tar.gz", "dist", "Inner.zip", "docs", "Deep.zip"}, {root.get(), dist.get(), innerRoot.get(), docs.get(), deepRoot.get()},
         docs.get()},
    };
    for (const Case& c : cases) {
        const auto steps = levels.pathTo(c.folder);
        EXPECT_EQ(namesOf(steps), c.names);
        std::vector<const ArchiveNode*> targets;
        for (const auto& step : steps)
            targets.push_back(step.target.get());
        EXPECT_EQ(targets, c.targets) << c.names.back();
        EXPECT_EQ(levels.enclosingFolder(c.folder).get(), c.up) << c.names.back();
        // At depth 2 the chain has three archives, the outermost included.
        EXPECT_EQ(levels.chainTo(levels.levelOf(c.folder.get())).size(), levels.levelOf(c.folder.get())->depth + 1);
    }
}

TEST_F(ArchiveLevelsTest, ACopyLivesAsLongAsAFolderOfItIsOnTheHistory)
{
    FolderHistory history;
    const NodeRef root = levels.restart(NestedArchive::ofFile(folder / "Outer.tar.gz"),
                                        buildTree(listArchiveEntries(std::filesystem::path(folder / "Outer.tar.gz"))));
    history.restart(root);
    std::filesystem::path copy;
    {
        // The block ends innerRoot's life, so that afterwards only the history's docs entry holds
        // the inner archive.
        const NodeRef innerRoot = open(child(root, "dist/Inner.zip"));
        copy = levels.levelOf(innerRoot.get())->archive.writtenFile();
        ASSERT_TRUE(std::filesystem::exists(copy));
        history.navigate(child(innerRoot, "docs"));
    }
    // Back out of it: the inner folder waits on the forward stack, and its copy with it.
    EXPECT_EQ(history.stepBack().get(), root.get());
    EXPECT_TRUE(std::filesystem::exists(copy));
    {
        // Scoped as well: a reference still held here would keep the copy on disk past the last
        // navigate().
        const NodeRef forward = history.stepForward();
        EXPECT_EQ(forward->itemPath(), "docs");
        EXPECT_EQ(levels.levelOf(forward.get())->archive.name, "Inner.zip") << "forward walks back into the inner archive";
    }
    // Puts docs back on the forward stack, where the next step can drop it.
    history.stepBack();
    // A new step drops the forward stack, the last holder of the inner archive.
    history.navigate(child(root, "dist"));
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_TRUE(std::filesystem::is_empty(privateFolder.path()));
}

}  // namespace
}  // namespace corvale
