#pragma once

#include "ArchiveCore/ArchiveEntry.h"
#include "ArchiveCore/SaturatingAdd.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvale {

class ArchiveTree;

// Per-folder sums over everything below a folder. Files carry none: a file's size and kind
// come from its entry.
struct FolderTotals {
    std::uint64_t totalSize = 0;
    std::int64_t fileCount = 0;
    std::int64_t folderCount = 0;
    std::uint64_t compressedSize = 0;
    bool containsEncrypted = false;
};

// One node of the folder tree. Nodes live in their tree's arena and link to each other with
// plain pointers; whoever holds a node beyond the call that found it holds it through a
// NodeRef, which keeps the whole tree alive.
class ArchiveNode {
public:
    std::string_view name() const { return name_; }
    bool isDirectory() const { return isDirectory_; }
    const ArchiveNode* parent() const { return parent_; }
    // Children in order of first appearance in the entry list.
    std::span<const ArchiveNode* const> children() const { return {children_, childCount_}; }
    // The child with this exact name, found in constant time; null when there is none.
    const ArchiveNode* child(std::string_view name) const;
    // The entry that names this node exactly; null for implied folders and the root.
    const ArchiveEntry* entry() const { return entry_; }

    std::uint64_t totalSize() const { return totals().totalSize; }
    // What the node holds: a folder's files together, or a file's own declared size.
    std::uint64_t contentSize() const;
    std::int64_t fileCount() const { return totals().fileCount; }
    std::int64_t folderCount() const { return totals().folderCount; }
    std::uint64_t compressedSize() const { return totals().compressedSize; }
    bool containsEncrypted() const { return totals().containsEncrypted; }

    // The "/"-joined names from the top level down to this node; "" for the root.
    std::string itemPath() const;
    // The node that an item path names below this one, by its cleaned components (as the tree
    // was built), names matched exactly. This node for a path without names; null when a name
    // is missing.
    const ArchiveNode* descendant(std::string_view itemPath) const;

private:
    friend class ArchiveTree;
    friend class SubtreeBuilder;
    friend struct NodeArena;
    friend void aggregate(ArchiveNode& node);

    struct FolderData {
        FolderTotals totals;
        const ArchiveTree* tree = nullptr;
        // Used while the tree is built, by the builder that makes the folder's children: the
        // children as a chain in creation order, the folder's own index when it has one, and
        // whether the names so far rise in byte order (bit 0) or by length, then bytes (bit 1).
        std::uint32_t firstChild = UINT32_MAX;
        std::uint32_t lastChild = UINT32_MAX;
        std::uint32_t childIndex = UINT32_MAX;
        std::uint8_t order = 3;
    };
    const FolderTotals& totals() const;

    std::string_view name_;  // points into an entry path owned by the tree
    const ArchiveNode* parent_ = nullptr;
    const ArchiveEntry* entry_ = nullptr;
    const ArchiveNode* const* children_ = nullptr;
    FolderData* folder_ = nullptr;  // folders, and files that archives placed children under
    std::uint32_t childCount_ = 0;
    bool isDirectory_ = false;
    bool belowFile_ = false;  // somewhere below a file that an archive put children under
};

using NodeRef = std::shared_ptr<const ArchiveNode>;

// A handle on another node of the same tree, sharing ownership of the tree with `anyNodeOfTree`.
inline NodeRef shareNode(const NodeRef& anyNodeOfTree, const ArchiveNode* node)
{
    return node ? NodeRef(anyNodeOfTree, node) : NodeRef();
}

// The content sizes of several nodes (plain pointers or NodeRefs) added up, as a selection's
// total; past the largest value it stays there.
template <typename Nodes>
std::uint64_t totalContentSize(const Nodes& nodes)
{
    std::uint64_t sum = 0;
    for (const auto& node : nodes)
        sum = saturatingAdd(sum, node->contentSize());
    return sum;
}

// The root of a new tree built from the entries (cleaned paths, "__MACOSX" and ".DS_Store"
// left out, implied folders created, totals computed). Never fails.
NodeRef buildTree(std::vector<ArchiveEntry> entries);

// A child folder's totals, or a file's entry (none for an implied file), added into its
// parent's totals.
void addFolderTotals(FolderTotals& into, const FolderTotals& child);
void addFileTotals(FolderTotals& into, const ArchiveEntry* entry);

// Recomputes the totals of a folder and of every folder below it; nothing for a file.
// Sums that would pass 2^64 − 1 stay at 2^64 − 1.
void aggregate(ArchiveNode& node);

}  // namespace corvale
