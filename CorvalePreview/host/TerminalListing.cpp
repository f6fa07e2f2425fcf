#include "CorvalePreview/host/TerminalListing.h"

#include "ArchiveCore/ArchiveLister.h"
#include "ArchiveCore/ArchiveProblem.h"
#include "ArchiveCore/TreeListing.h"

#include <ostream>

namespace corvale {

bool printTreeListing(const std::filesystem::path& archive, std::ostream& out, std::ostream& errors)
{
    try {
        const NodeRef root = buildTree(listArchiveEntries(archive));
        out << treeListingText(*root);
        return true;
    } catch (const std::exception& error) {
        const auto problem = problemOf(error);
        errors << "corvale-preview: " << archive.string() << ": " << (problem ? problem->title() : std::string(error.what()));
        if (problem && !problem->message().empty())
            errors << " (" << problem->message() << ")";
        errors << '\n';
    }
    return false;
}

}  // namespace corvale
