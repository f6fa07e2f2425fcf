/*
 * Keeps browser-style history: navigate pushes the current folder for going back, and stepHistory
 * serves both directions by popping one stack and pushing the current folder onto the other. After
 * going from A to B, the back stack holds A; stepping back makes A current and puts B on the
 * forward stack. The path and parent lookups start from the current folder and give an empty
 * result without one.
 */
#include "CorvalePreview/FolderHistory.h"

#include <algorithm>

namespace corvale {

void FolderHistory::restart(const NodeRef& root)
{
    current_ = root;
    backStack_.clear();
    forwardStack_.clear();
}

bool FolderHistory::navigate(const NodeRef& folder)
{
    if (current_ && current_.get() == folder.get())
        return false;
    if (current_)
        backStack_.push_back(current_);
    forwardStack_.clear();
    current_ = folder;
    return true;
}

NodeRef FolderHistory::stepHistory(std::vector<NodeRef>& from, std::vector<NodeRef>& to)
{
    if (from.empty())
        return {};
    NodeRef target = std::move(from.back());
    from.pop_back();
    // Without a current folder the stacks are empty anyway; the target is dropped.
    if (!current_)
        return {};
    to.push_back(std::move(current_));
    current_ = target;
    return target;
}

std::vector<const ArchiveNode*> FolderHistory::path() const
{
    std::vector<const ArchiveNode*> chain;
    // The root has no parent and ends the walk, so it is left out.
    for (const ArchiveNode* node = current_.get(); node && node->parent(); node = node->parent())
        chain.push_back(node);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

NodeRef FolderHistory::pathTarget(int item) const
{
    const std::vector<const ArchiveNode*> chain = path();
    if (item < 0 || std::size_t(item) >= chain.size())
        return {};
    return shareNode(current_, chain[std::size_t(item)]);
}

NodeRef FolderHistory::enclosingFolder() const
{
    return current_ ? shareNode(current_, current_->parent()) : NodeRef();
}

}  // namespace corvale
