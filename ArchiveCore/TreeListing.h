#pragma once

#include "ArchiveCore/ArchiveNode.h"

#include <string>
#include <string_view>
#include <vector>

namespace corvale {

// File-manager name order: case-insensitive, runs of digits compared by value (file2 before
// file10); names that tie that way fall back to their bytes so the order is total.
bool naturalLess(std::string_view a, std::string_view b);

// The children of a node sorted by naturalLess.
std::vector<const ArchiveNode*> childrenByName(const ArchiveNode& node);

// An indented listing of the tree, sorted by name, with sizes and a closing summary line.
std::string treeListingText(const ArchiveNode& root);

}  // namespace corvale
