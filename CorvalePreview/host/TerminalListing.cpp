/*
 * Lists an archive, builds its tree and writes it as text, turning a standard exception into one
 * error line and a false result.
 */
#include "CorvalePreview/host/TerminalListing.h"

#include "ArchiveCore/ArchiveLister.h"
#include "ArchiveCore/FailureDescription.h"
#include "ArchiveCore/TreeListing.h"

#include <ostream>

namespace corvale {

bool printTreeListing(const std::filesystem::path& archive, std::ostream& out, std::ostream& errors)
{
    try {
        // A failure while listing or building the tree comes before the first write, so out stays
        // empty.
        const NodeRef root = buildTree(listArchiveEntries(archive));
        out << treeListingText(*root);
        return true;
    } catch (const std::exception&) {
        const FailureDescription failure = describeFailure(std::current_exception());
        errors << "corvale-preview: " << archive.string() << ": " << failure.title;
        if (!failure.message.empty())
            errors << " (" << failure.message << ")";
        errors << '\n';
    }
    return false;
}

}  // namespace corvale
