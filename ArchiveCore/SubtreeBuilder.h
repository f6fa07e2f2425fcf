#pragma once

#include "ArchiveCore/ArchiveNode.h"
#include "ArchiveCore/ChildIndex.h"

#include <cstdint>
#include <deque>
#include <span>
#include <string_view>
#include <vector>

namespace corvale {

// Where the nodes that one builder makes live, for as long as their tree: the nodes (a deque,
// so they never move), their folder data and the children arrays.
struct NodeArena {
    std::deque<ArchiveNode> nodes;
    std::deque<ArchiveNode::FolderData> folders;
    std::vector<const ArchiveNode*> children;
};

// Builds the part of a tree below some existing folders ("tops") from entry paths, into an
// arena of its own. Tops that no other builder touches can be built below on several threads
// at once. Nodes are numbered for this builder: the tops first, then its own nodes in order
// of creation, which always follows their parent's.
class SubtreeBuilder {
public:
    static constexpr std::uint32_t none = ChildIndex::none;

    SubtreeBuilder(const ArchiveTree* tree, NodeArena& arena, std::vector<ArchiveNode*> tops, std::size_t expectedNodes);

    // The node the components name below top number `top`, made with whatever is missing:
    // folders on the way, the last one a folder when `lastIsDirectory`. A kind is given at
    // creation only; `entry` (when not null) then names the node by the entry rules.
    std::uint32_t add(std::uint32_t top, std::span<const std::string_view> components, bool lastIsDirectory, const ArchiveEntry* entry);

    // The same for an entry's whole path, its first `skipped` cleaned components left out
    // (they lead to `top`), macOS metadata left out (returns none). Quicker than splitting
    // when the path is in the same folder as the path before it, as nearly every path is.
    std::uint32_t addPath(std::uint32_t top, std::string_view path, std::size_t skipped, bool lastIsDirectory, const ArchiveEntry* entry);

    ArchiveNode& node(std::uint32_t number) { return number < tops_.size() ? *tops_[number] : arena_.nodes[number - tops_.size()]; }

    // Gives every node this builder made children for (tops included) its children array, in
    // first-appearance order, and drops what only building needed.
    void linkChildren();
    // Adds the totals of every node this builder made into its parent's, so that the tops'
    // totals cover everything below them.
    void addUpTotals();

private:
    // Gives the node the entry, by the entry rules.
    void name(std::uint32_t number, const ArchiveEntry* entry);
    std::uint32_t findOrCreateChild(std::uint32_t parent, std::string_view name, bool isDirectory);
    std::uint32_t findAmongChildren(std::uint32_t parent, std::string_view name);
    std::uint32_t createChild(std::uint32_t parent, std::string_view name, bool isDirectory);
    void indexFolder(std::uint32_t parent);
    ArchiveNode::FolderData& newFolderData();

    // Children are chained in creation order (the chain's ends are kept in the folder's data);
    // a folder whose names stop arriving in order gets an index of its own, small and hot
    // while that folder fills, instead of probes into one table spread over the tree.
    ArchiveNode::FolderData& folderOf(std::uint32_t number) { return *node(number).folder_; }

    const ArchiveTree* tree_;
    NodeArena& arena_;
    std::vector<ArchiveNode*> tops_;
    std::vector<std::uint32_t> nextSibling_;  // dropped by linkChildren
    std::vector<ChildIndex> folderIndexes_;
    // The previous path's top and the nodes its components led to: listings are mostly in
    // path order, so a shared prefix is walked without a single lookup.
    std::uint32_t previousTop_ = none;
    std::vector<std::string_view> previousComponents_;
    std::vector<std::uint32_t> previousNodes_;
    // For addPath: the previous path's text up to its last separator, and the node of that
    // folder, when the previous path ended in a name.
    std::string_view previousFolderText_;
    std::uint32_t previousFolder_ = none;
    bool previousFolderEmpty_ = false;
    std::vector<std::string_view> components_;
};

}  // namespace corvale
