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
    void build();
    void addEntry(const ArchiveEntry& entry);
    std::uint32_t findOrCreateChild(std::uint32_t parent, std::string_view name, bool isDirectory);
    std::uint32_t createChild(std::uint32_t parent, std::string_view name, bool isDirectory);
    void indexEveryNode();
    void linkChildren();

    static std::uint64_t hashOf(const ArchiveNode* parent, std::string_view name);
    std::uint64_t* slotFor(const ArchiveNode* parent, std::string_view name, std::uint64_t hash);
    void growIndex();

    std::vector<ArchiveEntry> entries_;
    std::deque<ArchiveNode> nodes_;
    std::deque<ArchiveNode::FolderData> folders_;
    std::vector<const ArchiveNode*> childStore_;
    std::vector<std::uint32_t> parentOf_;  // during building only
    // While every folder's children arrive in ascending name order, a new name above the
    // last child's cannot be a duplicate and needs no index probe; the index is built at the
    // first name out of order, or at the first look-up after building.
    std::vector<std::uint32_t> lastChildOf_;  // during building only
    bool indexActive_ = false;
    mutable std::once_flag indexOnce_;
    // The previous entry's components and the nodes they led to: listings are mostly in
    // path order, so a shared prefix is walked without a single lookup.
    std::vector<std::string_view> components_, previousComponents_;
    std::vector<std::uint32_t> previousNodes_;
    // Open addressing; a slot holds a node number in its low half and the upper half of the
    // key's hash in its high half, so most probes are settled without touching a node.
    std::vector<std::uint64_t> index_;
    std::size_t indexed_ = 0;
    static constexpr std::uint64_t emptySlot = UINT64_MAX;
};

}  // namespace corvale
