/*
 * Lists the archive once, builds its tree and looks each item up there, keeping duplicates.
 */
#include "cli/ItemMatch.h"

#include "ArchiveCore/ArchiveLister.h"
#include "ArchiveCore/ArchiveNode.h"

namespace corvale::cli {

std::optional<ItemMatch> matchItems(const std::filesystem::path& archive, const std::vector<std::string>& items)
{
    NodeRef root;
    try {
        // A failure in the listing or in the tree building ends as none; its cause is dropped
        // here.
        root = buildTree(listArchiveEntries(archive));
    } catch (...) {
        return std::nullopt;
    }
    ItemMatch match;
    for (const std::string& item : items) {
        const ArchiveNode* node = root->descendant(item);
        (node && node != root.get() ? match.matched : match.unmatched).push_back(item);
    }
    return match;
}

}  // namespace corvale::cli
