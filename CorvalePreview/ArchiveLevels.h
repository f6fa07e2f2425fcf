#pragma once

#include "ArchiveCore/ArchiveNode.h"
#include "ArchiveCore/NestedArchive.h"

#include <memory>
#include <string>
#include <vector>

namespace corvale {

// The archives the browser has open: the file, and every archive opened inside it as a folder
// of the same browser. Each one is a level with its tree; the root of an inner level hands out
// nodes that hold the level, and with it its copy on disk and every level around it, so that a
// folder on the back or forward stack keeps all it needs. What is no longer on any stack, nor
// shown, goes with its copy.
class ArchiveLevels {
public:
    struct Level {
        NestedArchive archive;
        NodeRef tree;    // the root as read
        NodeRef member;  // the node of the level around it that was opened; none for the file
        std::size_t depth = 0;  // 0 for the file
    };
    using LevelRef = std::shared_ptr<const Level>;

    // One step of the path bar: its title and the folder it leads to.
    struct PathStep {
        std::string name;
        NodeRef target;
        NodeRef member;  // for an archive's step, the member it was opened from; none for the file and for folders
        bool isArchive = false;  // the file's step, or an archive's: not a folder
    };

    // Forgets every level and starts over with the file's tree; the root to show comes back.
    NodeRef restart(NestedArchive file, const NodeRef& tree);
    // The tree read for `member`, a file of an open level, as a level of its own; its root
    // (which holds the level) comes back.
    NodeRef enter(NestedArchive archive, const NodeRef& tree, const NodeRef& member);

    // The level a node of any open level belongs to; none for a node of no open level.
    LevelRef levelOf(const ArchiveNode* node) const;
    // The level's root, holding the level.
    static NodeRef rootOf(const LevelRef& level);
    // The archives from the file down to the level, for opening a member of it.
    std::vector<NestedArchive> chainTo(const LevelRef& level) const;

    // The steps from the top down to the folder. Inside the file, its folders below the root;
    // inside an inner archive, the file's name first (to its root), then the folders and each
    // archive opened on the way (to its root), down to the folder.
    std::vector<PathStep> pathTo(const NodeRef& folder) const;
    // The folder's parent; at the root of an inner archive, the folder that holds it.
    NodeRef enclosingFolder(const NodeRef& folder) const;

private:
    std::vector<std::weak_ptr<const Level>> levels_;
};

}  // namespace corvale
