#pragma once

#include "ArchiveCore/ArchiveNode.h"
#include "ArchiveCore/ChildIndex.h"

#include <deque>
#include <mutex>
#include <vector>

namespace corvale {

struct NodeArena;

// Owns everything a tree is made of: the entries, the arenas of nodes and one shared child
// index. A million-entry archive makes a million nodes, so a node stays small: no per-node
// map, no copied entry, no copied name. Large trees are built on several threads, one per
// group of top-level folders; the result is the same whatever the number of threads.
class ArchiveTree {
public:
    explicit ArchiveTree(std::vector<ArchiveEntry> entries);
    ~ArchiveTree();
    ArchiveTree(const ArchiveTree&) = delete;
    ArchiveTree& operator=(const ArchiveTree&) = delete;

    ArchiveNode& root();
    const ArchiveNode* childNamed(const ArchiveNode& parent, std::string_view name) const;

private:
    void buildInOrder();
    void buildByTopLevelFolders(std::size_t groups);
    const ArchiveNode& nodeNumbered(std::uint32_t number) const;
    void indexEveryNode();

    std::vector<ArchiveEntry> entries_;
    std::deque<NodeArena> arenas_;  // the first holds the root alone
    std::vector<std::uint32_t> arenaStarts_;  // the number of each arena's first node
    mutable std::once_flag indexOnce_;
    // The look-up index of a finished tree, built at the first look-up.
    ChildIndex index_;
};

}  // namespace corvale
