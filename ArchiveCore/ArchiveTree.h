#pragma once

#include "ArchiveCore/ArchiveNode.h"

#include <deque>
#include <mutex>
#include <vector>

namespace corvale {

// Owns everything a tree is made of: the entries, an arena of nodes, the children lists and
// one shared child index. A million-entry archive makes a million nodes, so a node stays
// small: no per-node map, no copied entry, no copied name.
class ArchiveTree {
public:
    explicit ArchiveTree(std::vector<ArchiveEntry> entries);
    ArchiveTree(const ArchiveTree&) = delete;
    ArchiveTree& operator=(const ArchiveTree&) = delete;

    ArchiveNode& root() { return nodes_.front(); }
    const ArchiveNode* childNamed(const ArchiveNode& parent, std::string_view name) const;

private:
    // What building needs per node and drops afterwards. Children are chained in creation
    // order; a folder whose names stop arriving in order gets an index of its own, small and
    // hot while that folder fills, instead of probes into one table spread over the tree.
    struct Building {
        std::vector<std::uint32_t> firstChild, lastChild, nextSibling;
        // Bit set: the folder's children so far rise in byte order / in length-then-byte
        // order. While one of them holds, a name above the last child's is new for certain.
        std::vector<std::uint8_t> order;
        std::vector<std::uint32_t> folderIndexOf;  // into folderIndexes, or none
        std::vector<std::vector<std::uint64_t>> folderIndexes;
        std::vector<std::uint32_t> folderIndexed;  // names held by each folder index
        std::vector<std::string_view> components, previousComponents;
        // The previous entry's components and the nodes they led to: listings are mostly in
        // path order, so a shared prefix is walked without a single lookup.
        std::vector<std::uint32_t> previousNodes;
    };

    void build();
    void addEntry(Building& building, const ArchiveEntry& entry);
    std::uint32_t findOrCreateChild(Building& building, std::uint32_t parent, std::string_view name, bool isDirectory);
    std::uint32_t findAmongChildren(Building& building, std::uint32_t parent, std::string_view name);
    std::uint32_t createChild(Building& building, std::uint32_t parent, std::string_view name, bool isDirectory);
    void indexFolder(Building& building, std::uint32_t parent);
    void addToFolderIndex(Building& building, std::uint32_t parent, std::uint32_t child);
    void linkChildren(const Building& building);
    void addUpTotals();
    void indexEveryNode();

    static std::uint64_t hashOf(const ArchiveNode* parent, std::string_view name);
    std::uint64_t* slotFor(std::vector<std::uint64_t>& index, const ArchiveNode* parent, std::string_view name, std::uint64_t hash);
    void growIndex(std::vector<std::uint64_t>& index);

    std::vector<ArchiveEntry> entries_;
    std::deque<ArchiveNode> nodes_;
    std::deque<ArchiveNode::FolderData> folders_;
    std::vector<const ArchiveNode*> childStore_;
    mutable std::once_flag indexOnce_;
    // The look-up index of a finished tree, built at the first look-up. Open addressing; a
    // slot holds a node number in its low half and the upper half of the key's hash in its
    // high half, so most probes are settled without touching a node.
    std::vector<std::uint64_t> index_;
    static constexpr std::uint64_t emptySlot = UINT64_MAX;
};

}  // namespace corvale
