/*
 * Answers questions about a node by following its links, and sums folder contents bottom-up.
 * Lookups go from a node through its folder data to the tree, which finds a child by name; paths
 * are rebuilt by climbing the parent links. Folder figures are stored, not computed on request, so
 * they are only as fresh as the last aggregate() run.
 */
#include "ArchiveCore/ArchiveNode.h"

#include "ArchiveCore/ArchiveTree.h"
#include "ArchiveCore/PathComponents.h"

#include <algorithm>
#include <utility>

namespace corvale {

namespace {

const FolderTotals noTotals;

}  // namespace

void addFolderTotals(FolderTotals& into, const FolderTotals& child)
{
    into.totalSize = saturatingAdd(into.totalSize, child.totalSize);
    into.compressedSize = saturatingAdd(into.compressedSize, child.compressedSize);
    into.fileCount += child.fileCount;
    // The child counts itself: one with 2 folders below it adds 3.
    into.folderCount += child.folderCount + 1;
    into.containsEncrypted = into.containsEncrypted || child.containsEncrypted;
}

void addFileTotals(FolderTotals& into, const ArchiveEntry* entry)
{
    into.fileCount += 1;
    // An implied file has no entry: it is counted, but adds no size.
    if (!entry)
        return;
    into.totalSize = saturatingAdd(into.totalSize, entry->uncompressedSize);
    into.compressedSize = saturatingAdd(into.compressedSize, entry->compressedSize);
    into.containsEncrypted = into.containsEncrypted || entry->isEncrypted;
}

const FolderTotals& ArchiveNode::totals() const
{
    // A file with children under it has folder data too, yet reports zeros.
    return isDirectory_ && folder_ ? folder_->totals : noTotals;
}

const ArchiveNode* ArchiveNode::descendant(std::string_view itemPath) const
{
    const ArchiveNode* node = this;
    forEachPathComponent(itemPath, [&](std::string_view name) {
        // The walk goes on after a missing name; node then stays null.
        if (node)
            node = node->child(name);
    });
    return node;
}

const ArchiveNode* ArchiveNode::child(std::string_view name) const
{
    return folder_ ? folder_->tree->childNamed(*this, name) : nullptr;
}

std::uint64_t ArchiveNode::contentSize() const
{
    if (isDirectory_)
        return totalSize();
    return entry_ ? entry_->uncompressedSize : 0;
}

std::string ArchiveNode::itemPath() const
{
    std::vector<std::string_view> names;
    // The root has no parent, so its name never enters the path.
    for (const ArchiveNode* node = this; node->parent_; node = node->parent_)
        names.push_back(node->name_);
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!path.empty())
            path += '/';
        path += *it;
    }
    return path;
}

void aggregate(ArchiveNode& top)
{
    if (!top.isDirectory_ || !top.folder_)
        return;
    // An explicit stack: archives can nest folders far deeper than the call stack allows.
    struct Frame {
        ArchiveNode* folder;
        std::size_t nextChild;
    };
    std::vector<Frame> stack{{&top, 0}};
    top.folder_->totals = {};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        ArchiveNode& folder = *frame.folder;
        if (frame.nextChild == folder.childCount_) {
            stack.pop_back();
            // A folder's sums are complete only once its children are done, so they reach the
            // parent here.
            if (!stack.empty())
                addFolderTotals(stack.back().folder->folder_->totals, folder.folder_->totals);
            continue;
        }
        // nextChild moves on before the push below, which may reallocate the stack and invalidate
        // frame.
        auto& child = const_cast<ArchiveNode&>(*folder.children_[frame.nextChild++]);
        if (child.isDirectory_) {
            child.folder_->totals = {};
            stack.push_back({&child, 0});
        } else {
            // A file counts once, and nodes below it are not visited.
            addFileTotals(folder.folder_->totals, child.entry_);
        }
    }
}

NodeRef buildTree(std::vector<ArchiveEntry> entries)
{
    auto tree = std::make_shared<ArchiveTree>(std::move(entries));
    ArchiveNode& root = tree->root();
    // The handle points at the root but owns the whole tree.
    return NodeRef(std::move(tree), &root);
}

}  // namespace corvale
