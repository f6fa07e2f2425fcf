#include "ArchiveCore/ArchiveTree.h"

#include "ArchiveCore/ParallelWork.h"
#include "ArchiveCore/PathComponents.h"
#include "ArchiveCore/SubtreeBuilder.h"

#include <algorithm>
#include <limits>

namespace corvale {

namespace {

// Below this many entries per group a parallel build costs more than it saves.
constexpr std::size_t entriesPerGroup = 32768;
constexpr std::size_t entriesPerShapeChunk = 16384;

// What the first, ordered step of a parallel build needs of an entry.
struct EntryShape {
    std::uint32_t firstStart = 0;   // the first component, as a range of the path (names are
                                    // limited far below 4 GiB by every format)
    std::uint32_t firstLength = 0;  // 0: the entry is left out
    bool single = false;            // the first component is the only one
    bool sameTopAsPrevious = false; // the entry before has the same first component
};

}  // namespace

ArchiveTree::ArchiveTree(std::vector<ArchiveEntry> entries) : entries_(std::move(entries))
{
    NodeArena& rootArena = arenas_.emplace_back();
    ArchiveNode& top = rootArena.nodes.emplace_back();
    top.isDirectory_ = true;
    top.folder_ = &rootArena.folders.emplace_back();
    top.folder_->tree = this;

    const std::size_t groups = std::min(parallelThreadCount(), entries_.size() / entriesPerGroup);
    if (groups >= 2)
        buildByTopLevelFolders(groups);
    else
        buildInOrder();

    arenaStarts_.clear();
    std::uint32_t start = 0;
    for (const NodeArena& arena : arenas_) {
        arenaStarts_.push_back(start);
        start += static_cast<std::uint32_t>(arena.nodes.size());
    }
}

ArchiveTree::~ArchiveTree() = default;

ArchiveNode& ArchiveTree::root() { return arenas_.front().nodes.front(); }

void ArchiveTree::buildInOrder()
{
    SubtreeBuilder builder(this, arenas_.emplace_back(), {&root()}, entries_.size());
    for (const ArchiveEntry& entry : entries_)
        builder.addPath(0, entry.path, 0, entry.isDirectory, &entry);
    builder.linkChildren();
    builder.addUpTotals();
}

// The top-level folders are made first, in entry order; then groups of them, with about the
// same number of entries each, are built below on threads of their own. No two groups share
// a node, so each group's order of first appearance and entry rules are those of the whole
// list, and so is the tree.
void ArchiveTree::buildByTopLevelFolders(std::size_t groups)
{
    const std::size_t count = entries_.size();
    std::vector<EntryShape> shapes(count);
    const std::size_t shapeChunks = (count + entriesPerShapeChunk - 1) / entriesPerShapeChunk;
    parallelForChunks(shapeChunks, [&](std::size_t chunk) {
        const std::size_t end = std::min(count, (chunk + 1) * entriesPerShapeChunk);
        for (std::size_t i = chunk * entriesPerShapeChunk; i < end; ++i) {
            const std::string& path = entries_[i].path;
            // The first and the last component and how many: all this step needs, without
            // keeping the components.
            std::string_view first, last;
            std::size_t components = 0;
            forEachPathComponent(path, [&](std::string_view part) {
                if (components++ == 0)
                    first = part;
                last = part;
            });
            if (components == 0 || isMacMetadataPath(first, last))
                continue;
            shapes[i] = {static_cast<std::uint32_t>(first.data() - path.data()), static_cast<std::uint32_t>(first.size()), components == 1, false};
        }
    });
    const auto topName = [&](std::size_t i) { return std::string_view(entries_[i].path).substr(shapes[i].firstStart, shapes[i].firstLength); };
    parallelForChunks(shapeChunks, [&](std::size_t chunk) {
        const std::size_t end = std::min(count, (chunk + 1) * entriesPerShapeChunk);
        for (std::size_t i = std::max<std::size_t>(chunk * entriesPerShapeChunk, 1); i < end; ++i)
            shapes[i].sameTopAsPrevious = shapes[i].firstLength != 0 && shapes[i - 1].firstLength != 0 && topName(i) == topName(i - 1);
    });

    // The top level, in order. An entry that names a top-level node itself is applied here.
    NodeArena& topArena = arenas_.emplace_back();
    SubtreeBuilder topBuilder(this, topArena, {&root()}, count);
    std::vector<std::uint32_t> topOf(count, SubtreeBuilder::none);
    std::uint32_t previousTop = SubtreeBuilder::none;
    for (std::size_t i = 0; i < count; ++i) {
        const EntryShape& shape = shapes[i];
        if (shape.firstLength == 0)
            continue;
        if (shape.single || !shape.sameTopAsPrevious || previousTop == SubtreeBuilder::none) {
            const std::string_view name = topName(i);
            const ArchiveEntry& entry = entries_[i];
            previousTop = topBuilder.add(0, std::span(&name, 1), shape.single ? entry.isDirectory : true, shape.single ? &entry : nullptr);
        }
        if (!shape.single)
            topOf[i] = previousTop - 1;  // numbered among the top level's nodes
    }
    topBuilder.linkChildren();
    shapes = {};

    // Groups of consecutive top-level nodes with about the same number of entries below.
    const std::size_t topCount = topArena.nodes.size();
    std::vector<std::size_t> weight(topCount);
    for (const std::uint32_t top : topOf) {
        if (top != SubtreeBuilder::none)
            ++weight[top];
    }
    std::size_t total = 0;
    for (const std::size_t w : weight)
        total += w;
    std::vector<std::uint32_t> groupOf(topCount), placeInGroup(topCount);
    std::vector<std::vector<ArchiveNode*>> groupTops(groups);
    std::vector<std::size_t> groupWeight(groups);
    std::size_t running = 0;
    for (std::size_t top = 0; top < topCount; ++top) {
        const std::size_t group = std::min(groups - 1, total == 0 ? 0 : running * groups / total);
        groupOf[top] = static_cast<std::uint32_t>(group);
        placeInGroup[top] = static_cast<std::uint32_t>(groupTops[group].size());
        groupTops[group].push_back(&topArena.nodes[top]);
        groupWeight[group] += weight[top];
        running += weight[top];
    }

    std::vector<NodeArena*> groupArenas;
    for (std::size_t group = 0; group < groups; ++group)
        groupArenas.push_back(&arenas_.emplace_back());
    parallelForChunks(groups, [&](std::size_t group) {
        SubtreeBuilder builder(this, *groupArenas[group], std::move(groupTops[group]), groupWeight[group]);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t top = topOf[i];
            if (top == SubtreeBuilder::none || groupOf[top] != group)
                continue;
            const ArchiveEntry& entry = entries_[i];
            builder.addPath(placeInGroup[top], entry.path, 1, entry.isDirectory, &entry);
        }
        builder.linkChildren();
        builder.addUpTotals();
    });
    topBuilder.addUpTotals();
}

const ArchiveNode& ArchiveTree::nodeNumbered(std::uint32_t number) const
{
    const auto arena = std::upper_bound(arenaStarts_.begin(), arenaStarts_.end(), number) - 1;
    return arenas_[static_cast<std::size_t>(arena - arenaStarts_.begin())].nodes[number - *arena];
}

void ArchiveTree::indexEveryNode()
{
    const std::uint32_t total = arenaStarts_.back() + static_cast<std::uint32_t>(arenas_.back().nodes.size());
    index_ = ChildIndex(total);
    const auto nodeAt = [this](std::uint32_t n) -> const ArchiveNode& { return nodeNumbered(n); };
    // The root, number 0, is nobody's child.
    for (std::uint32_t number = 1; number < total; ++number)
        index_.insert(number, nodeAt);
}

const ArchiveNode* ArchiveTree::childNamed(const ArchiveNode& parent, std::string_view name) const
{
    auto* self = const_cast<ArchiveTree*>(this);
    // A finished tree is shared between threads; the first look-up builds the index once.
    std::call_once(indexOnce_, [self] { self->indexEveryNode(); });
    const std::uint32_t number = index_.find(&parent, name, [this](std::uint32_t n) -> const ArchiveNode& { return nodeNumbered(n); });
    return number == ChildIndex::none ? nullptr : &nodeNumbered(number);
}

}  // namespace corvale
