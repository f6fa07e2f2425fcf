#pragma once

#include "ArchiveNode.h"

#include <deque>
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
    void linkChildren();

    static std::size_t hashOf(const ArchiveNode* parent, std::string_view name);
    std::uint32_t* slotFor(const ArchiveNode* parent, std::string_view name);
    void growIndex();

    std::vector<ArchiveEntry> entries_;
    std::deque<ArchiveNode> nodes_;
    std::deque<ArchiveNode::FolderData> folders_;
    std::vector<const ArchiveNode*> childStore_;
    std::vector<std::uint32_t> parentOf_;  // during building only
    // Open addressing over node numbers; emptySlot marks a free slot.
    std::vector<std::uint32_t> index_;
    std::size_t indexed_ = 0;
    static constexpr std::uint32_t emptySlot = UINT32_MAX;
};

}  // namespace corvale
