#include "ArchiveCore/ArchiveLister.h"
#include "ArchiveCore/ArchiveNode.h"
#include "ArchiveCore/TreeListing.h"
#include "cli/Commands.h"
#include "cli/FailureReport.h"
#include "cli/KeptUntilExit.h"
#include "cli/ListingArguments.h"
#include "cli/OutputBuffer.h"
#include "cli/Timestamp.h"
#include "cli/Usage.h"

#include <cstdio>

namespace corvale::cli {

namespace {

// What a script wants of a file beside its name: the size it unpacks to and its date (null
// when the archive gives none).
void writeFileFields(OutputBuffer& out, const ArchiveEntry* entry)
{
    out << ",\"size\":";
    out.number(entry ? entry->uncompressedSize : std::uint64_t{0});
    out << ",\"modified\":";
    if (entry && entry->modified)
        out << '"' << recentUtcTimestamp(*entry->modified) << '"';
    else
        out << "null";
}

void writeNodeFields(OutputBuffer& out, const ArchiveNode& node)
{
    out << "{\"name\":";
    out.jsonString(node.name());
    out << ",\"isDirectory\":" << (node.isDirectory() ? "true" : "false");
    out << ",\"hasEntry\":" << (node.entry() ? "true" : "false");
    out << ",\"totalSize\":";
    out.number(node.totalSize());
    out << ",\"fileCount\":";
    out.number(node.fileCount());
    out << ",\"folderCount\":";
    out.number(node.folderCount());
    out << ",\"compressedSize\":";
    out.number(node.compressedSize());
    out << ",\"containsEncrypted\":" << (node.containsEncrypted() ? "true" : "false");
    if (!node.isDirectory())
        writeFileFields(out, node.entry());
    out << ",\"children\":[";
}

// Depth-first with an explicit stack: nesting in an archive is not bounded by anything.
void writeJsonTree(OutputBuffer& out, const ArchiveNode& root)
{
    struct Frame {
        const ArchiveNode* node;
        std::size_t next;
    };
    std::vector<Frame> stack{{&root, 0}};
    writeNodeFields(out, root);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const auto children = frame.node->children();
        if (frame.next == children.size()) {
            out << "]}";
            stack.pop_back();
            continue;
        }
        if (frame.next > 0)
            out << ',';
        const ArchiveNode* child = children[frame.next++];
        writeNodeFields(out, *child);
        stack.push_back({child, 0});
    }
    out << '\n';
}

}  // namespace

int runTree(const std::vector<std::string>& arguments)
{
    std::string problem;
    auto parsed = parseListingArguments(arguments, problem);
    if (!parsed)
        return usageError(problem);
    if (parsed->help)
        return printHelp("tree");

    NodeRef root;
    try {
        root = buildTree(listArchiveEntries(parsed->archive));
    } catch (...) {
        return reportFailure(std::current_exception());
    }

    OutputBuffer out(stdout);
    if (parsed->json)
        writeJsonTree(out, *root);
    else
        out << treeListingText(*root);
    out.flush();
    keepUntilExit(std::move(root));
    return out.good() ? exitSuccess : exitFailure;
}

}  // namespace corvale::cli
