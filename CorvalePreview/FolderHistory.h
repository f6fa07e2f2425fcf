#pragma once

#include "ArchiveCore/ArchiveNode.h"

#include <vector>

namespace corvale {

// Which folder of a tree the browser shows and how it got there: the current folder and the
// folders to go back and forward to, most recent last. The stacks hold their nodes, and with
// them the tree. A plain value, so that the rules of moving about are the same whether or not
// a window shows them.
class FolderHistory {
public:
    const NodeRef& current() const { return current_; }
    const std::vector<NodeRef>& backStack() const { return backStack_; }
    const std::vector<NodeRef>& forwardStack() const { return forwardStack_; }

    // The root of a newly read tree, with no way back or forward.
    void restart(const NodeRef& root);
    // Shows another folder without making a step of history.
    void setCurrent(const NodeRef& folder) { current_ = folder; }

    // A new step: the current folder goes onto the back stack and the forward stack empties.
    // False, and nothing changes, when the folder is the current one (the same node, not
    // the same name).
    bool navigate(const NodeRef& folder);
    // One step back or forward; the folder to show then, or none when there is nowhere to go.
    NodeRef stepBack() { return stepHistory(backStack_, forwardStack_); }
    NodeRef stepForward() { return stepHistory(forwardStack_, backStack_); }

    // The folders from the top level down to the current one: none at the root.
    std::vector<const ArchiveNode*> path() const;
    // The folder of that position on the path; none for a position that is not there.
    NodeRef pathTarget(int item) const;
    // The current folder's parent; none at the root.
    NodeRef enclosingFolder() const;

private:
    NodeRef stepHistory(std::vector<NodeRef>& from, std::vector<NodeRef>& to);

    NodeRef current_;
    std::vector<NodeRef> backStack_;
    std::vector<NodeRef> forwardStack_;
};

}  // namespace corvale
