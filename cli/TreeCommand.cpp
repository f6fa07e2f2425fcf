#include "ArchiveCore/ArchiveLister.h"
#include "ArchiveCore/ArchiveNode.h"
#include "ArchiveCore/ParallelWork.h"
#include "ArchiveCore/TreeListing.h"
#include "cli/Commands.h"
#include "cli/FailureReport.h"
#include "cli/KeptUntilExit.h"
#include "cli/ListingArguments.h"
#include "cli/OutputBuffer.h"
#include "cli/Timestamp.h"
#include "cli/Usage.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace corvale::cli {

namespace {

// What a script wants of a file beside its name: the size it unpacks to and its date (null
// when the archive gives none).
// A file's fields, from its kind to its date. Files carry no totals, so everything up to the
// size is the same text for every file with an entry (and for every one without): written
// in one piece, since nearly every node of a large tree is a file.
void writeFileFields(OutputBuffer& out, const ArchiveEntry* entry)
{
    out << (entry ? std::string_view(",\"isDirectory\":false,\"hasEntry\":true,\"totalSize\":0,\"fileCount\":0,\"folderCount\":0,"
                                     "\"compressedSize\":0,\"containsEncrypted\":false,\"size\":")
                  : std::string_view(",\"isDirectory\":false,\"hasEntry\":false,\"totalSize\":0,\"fileCount\":0,\"folderCount\":0,"
                                     "\"compressedSize\":0,\"containsEncrypted\":false,\"size\":"));
    out.number(entry ? entry->uncompressedSize : std::uint64_t{0});
    if (entry && entry->modified)
        out << ",\"modified\":\"" << recentUtcTimestamp(*entry->modified) << "\",\"children\":[";
    else
        out << ",\"modified\":null,\"children\":[";
}

void writeNodeFields(OutputBuffer& out, const ArchiveNode& node)
{
    out << "{\"name\":";
    out.jsonString(node.name());
    if (!node.isDirectory()) {
        writeFileFields(out, node.entry());
        return;
    }
    out << ",\"isDirectory\":true,\"hasEntry\":" << (node.entry() ? "true" : "false");
    out << ",\"totalSize\":";
    out.number(node.totalSize());
    out << ",\"fileCount\":";
    out.number(node.fileCount());
    out << ",\"folderCount\":";
    out.number(node.folderCount());
    out << ",\"compressedSize\":";
    out.number(node.compressedSize());
    out << ",\"containsEncrypted\":" << (node.containsEncrypted() ? "true" : "false");
    out << ",\"children\":[";
}

// Depth-first with an explicit stack: nesting in an archive is not bounded by anything.
void writeJsonSubtree(OutputBuffer& out, const ArchiveNode& top)
{
    struct Frame {
        const ArchiveNode* node;
        std::size_t next;
    };
    std::vector<Frame> stack{{&top, 0}};
    writeNodeFields(out, top);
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
}

// The JSON text cut into pieces that can be written independently, in order: a large
// folder's own fields and its closing bracket, and runs of whole sibling subtrees between
// them. Only folders too large for one piece are opened up, and not below a depth where a
// chain of nested folders would make the plan as large as the tree.
class JsonTreePlan {
public:
    explicit JsonTreePlan(const ArchiveNode& root) { plan(root); }

    // Pieces grouped into chunks of about the same amount of output.
    std::vector<std::pair<std::size_t, std::size_t>> chunks() const
    {
        std::vector<std::pair<std::size_t, std::size_t>> result;
        std::size_t begin = 0, weight = 0;
        for (std::size_t i = 0; i < pieces_.size(); ++i) {
            weight += pieces_[i].weight;
            if (weight >= pieceWeight || i + 1 == pieces_.size()) {
                result.emplace_back(begin, i + 1);
                begin = i + 1;
                weight = 0;
            }
        }
        return result;
    }

    void write(OutputBuffer& out, std::size_t begin, std::size_t end) const
    {
        for (std::size_t i = begin; i < end; ++i) {
            const Piece& piece = pieces_[i];
            switch (piece.kind) {
            case Piece::Kind::open:
                if (piece.first > 0)
                    out << ',';
                writeNodeFields(out, *piece.node);
                break;
            case Piece::Kind::close:
                out << "]}";
                break;
            case Piece::Kind::siblings: {
                const auto children = piece.node->children();
                for (std::size_t child = piece.first; child < piece.last; ++child) {
                    if (child > 0)
                        out << ',';
                    writeJsonSubtree(out, *children[child]);
                }
                break;
            }
            }
        }
    }

private:
    struct Piece {
        enum class Kind { open, close, siblings } kind;
        const ArchiveNode* node;  // open: the folder; siblings: their parent
        std::size_t first = 0;    // open: the folder's place among its siblings
        std::size_t last = 0;
        std::size_t weight = 0;   // nodes written
    };

    static constexpr std::size_t pieceWeight = 2048;
    static constexpr std::size_t deepestOpened = 64;

    static std::size_t weightOf(const ArchiveNode& node)
    {
        const auto below = node.isDirectory() ? node.fileCount() + node.folderCount() : static_cast<std::int64_t>(node.children().size());
        return 1 + static_cast<std::size_t>(std::max<std::int64_t>(below, 0));
    }

    void plan(const ArchiveNode& top)
    {
        struct Frame {
            const ArchiveNode* node;
            std::size_t next;
        };
        pieces_.push_back({Piece::Kind::open, &top, 0, 0, 1});
        std::vector<Frame> stack{{&top, 0}};
        while (!stack.empty()) {
            Frame& frame = stack.back();
            const auto children = frame.node->children();
            // A run of siblings small enough to write whole, up to the next large one.
            const std::size_t runStart = frame.next;
            std::size_t runWeight = 0;
            while (frame.next < children.size() && (weightOf(*children[frame.next]) < pieceWeight || stack.size() >= deepestOpened)) {
                runWeight += weightOf(*children[frame.next]);
                ++frame.next;
                if (runWeight >= pieceWeight)
                    break;
            }
            if (frame.next > runStart) {
                pieces_.push_back({Piece::Kind::siblings, frame.node, runStart, frame.next, runWeight});
                continue;
            }
            if (frame.next == children.size()) {
                pieces_.push_back({Piece::Kind::close, frame.node, 0, 0, 0});
                stack.pop_back();
                continue;
            }
            const ArchiveNode* child = children[frame.next];
            pieces_.push_back({Piece::Kind::open, child, frame.next, 0, 1});
            ++frame.next;
            stack.push_back({child, 0});
        }
    }

    std::vector<Piece> pieces_;
};

// Large trees are written in parallel chunks, in order; on one thread, in one walk.
void writeJsonTree(OutputBuffer& out, const ArchiveNode& root)
{
    if (parallelThreadCount() <= 1) {
        writeJsonSubtree(out, root);
        out << '\n';
        return;
    }
    const JsonTreePlan plan(root);
    const auto chunks = plan.chunks();
    forEachChunkInOrder(
        chunks.size(),
        [&](std::size_t chunk, std::string& text) {
            OutputBuffer part(text);
            plan.write(part, chunks[chunk].first, chunks[chunk].second);
        },
        [&](std::string& text) { out.write(text); });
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
