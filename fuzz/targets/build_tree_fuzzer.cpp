// buildTree over listings made of separators, dots, "__MACOSX", ".DS_Store", duplicates and
// files with children, compared with a plain model of the tree rules: which nodes exist,
// their kinds, their entries, child order, and the folder totals.

#include "fuzz/FuzzSupport.h"

#include "ArchiveCore/ArchiveNode.h"
#include "ArchiveCore/PathComponents.h"
#include "ArchiveCore/SaturatingAdd.h"
#include "ArchiveCore/TreeListing.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <map>

using namespace corvale;

namespace {

using namespace std::string_view_literals;
// The sv suffix keeps each literal's full length: "n\0l" stays three bytes, where a plain
// conversion would stop at the NUL. "..." is an ordinary name, unlike "." and "..", and "\xff\xfe"
// is not valid UTF-8.
const std::string_view vocabulary[] = {""sv, "."sv, ".."sv, "..."sv, "__MACOSX"sv, ".DS_Store"sv, "a"sv, "b"sv, "A"sv, "\u00e9"sv, " "sv, ".x"sv, "a.txt"sv, "\xff\xfe"sv, "n\0l"sv};
// Some separators carry dot components of their own, so a path can hold steps that no part put
// there.
const std::string_view separators[] = {"/", "\\", "//", "/./", "\\..\\", "/../"};

std::string makePath(FuzzedDataProvider& input)
{
    std::string path;
    // Zero parts is a useful case: the path is then empty or made of separators alone.
    const int parts = input.ConsumeIntegralInRange(0, 12);
    if (input.ConsumeBool())
        path += input.PickValueInArray(separators);
    for (int i = 0; i < parts; ++i) {
        if (i > 0)
            path += input.PickValueInArray(separators);
        if (input.ConsumeBool())
            path += input.PickValueInArray(vocabulary);
        else
            path += input.ConsumeRandomLengthString(6);
    }
    if (input.ConsumeBool())
        path += input.PickValueInArray(separators);
    return path;
}

struct ModelNode {
    bool isDirectory;
    std::int64_t entry = -1;  // index into the listing
    // Gives the order of first appearance; the numbers may have gaps, as just their order is
    // compared.
    std::uint64_t created;
};

struct Sums {
    std::uint64_t totalSize = 0, compressedSize = 0;
    std::int64_t files = 0, folders = 0;
    bool encrypted = false;
};

// Sums computed straight from the definition, independently of aggregate.
Sums sumsBelow(const ArchiveNode& folder)
{
    Sums sums;
    // Starts from the children, so the folder itself is not among the folders counted. The
    // visiting order does not matter, because a saturating sum of unsigned sizes comes out the
    // same in any order.
    std::vector<const ArchiveNode*> stack(folder.children().begin(), folder.children().end());
    while (!stack.empty()) {
        const ArchiveNode* node = stack.back();
        stack.pop_back();
        if (node->isDirectory()) {
            ++sums.folders;
            stack.insert(stack.end(), node->children().begin(), node->children().end());
            // A folder's own entry adds neither sizes nor its encrypted flag.
            continue;
        }
        // Whatever an archive placed under a file is not counted.
        ++sums.files;
        if (const ArchiveEntry* entry = node->entry()) {
            sums.totalSize = saturatingAdd(sums.totalSize, entry->uncompressedSize);
            sums.compressedSize = saturatingAdd(sums.compressedSize, entry->compressedSize);
            sums.encrypted = sums.encrypted || entry->isEncrypted;
        }
    }
    return sums;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    std::vector<ArchiveEntry> entries;
    // When the bytes run out in the middle of an entry, the provider returns minimum values, so
    // the last entry is still complete. The cap keeps one input's work bounded.
    while (input.remaining_bytes() > 0 && entries.size() < 512) {
        ArchiveEntry& entry = entries.emplace_back();
        entry.path = makePath(input);
        entry.isDirectory = input.ConsumeBool();
        entry.isSymlink = input.ConsumeBool();
        entry.isEncrypted = input.ConsumeBool();
        // Half of the sizes use the full 64-bit range, so that totals reach the saturation point;
        // the small ones keep ordinary sums in play.
        entry.uncompressedSize = input.ConsumeBool() ? input.ConsumeIntegral<std::uint64_t>() : input.ConsumeIntegralInRange<std::uint64_t>(0, 1000);
        entry.compressedSize = input.ConsumeIntegralInRange<std::uint64_t>(0, 1000);
        // The entry has already been added, so size() - 1 is its own index: 0 for the first one.
        entry.localHeaderOffset = entries.size() - 1;  // identifies the entry after the move
    }

    // The model: one record per distinct cleaned path, by the rules of the tree.
    std::map<std::vector<std::string>, ModelNode> model;
    std::uint64_t created = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::vector<std::string> parts = pathComponents(entries[i].path);
        // These views point into the entry's path, so they must be used before the entries are
        // moved into buildTree.
        std::vector<std::string_view> visited;
        forEachPathComponent(entries[i].path, [&](std::string_view part) { visited.push_back(part); });
        fuzz::check(visited.size() == parts.size() && std::equal(parts.begin(), parts.end(), visited.begin()), "the two component walks disagree");
        // The position matters: "__MACOSX" drops an entry just as first component and ".DS_Store"
        // just as last, so "a/__MACOSX/b" stays.
        if (parts.empty() || parts.front() == "__MACOSX" || parts.back() == ".DS_Store")
            continue;
        std::vector<std::string> key;
        for (std::size_t k = 0; k < parts.size(); ++k) {
            key.push_back(parts[k]);
            const bool last = k + 1 == parts.size();
            // For "a/b.txt" this makes {a} as an implied folder and then {a, b.txt} with the
            // entry's own kind. try_emplace leaves an existing record alone, so the first
            // appearance settles the kind: if "a" was a file before, it stays one and gets a
            // child. The counter advances either way.
            model.try_emplace(key, ModelNode{last ? entries[i].isDirectory : true, -1, created++});
        }
        ModelNode& node = model.at(key);
        // The latest entry wins, except that a folder entry never replaces one already held. With
        // entry 3 in place, a file entry 7 for the same path takes over, while a folder entry 7
        // leaves 3.
        if (!(entries[i].isDirectory && node.entry >= 0))
            node.entry = static_cast<std::int64_t>(i);
    }

    const NodeRef root = buildTree(std::move(entries));
    fuzz::check(root->name().empty() && root->isDirectory() && !root->parent() && !root->entry(), "a root that is not a bare folder");

    // Walk the tree; every node must be in the model and agree with it.
    std::size_t nodes = 0;
    struct Frame {
        const ArchiveNode* node;
        // The names from the root down to this node, which is its key in the model.
        std::vector<std::string> key;
        bool underFile;  // aggregate never descends into a file, so nothing there is summed
    };
    std::vector<Frame> stack{{root.get(), {}, false}};
    while (!stack.empty()) {
        Frame frame = std::move(stack.back());
        stack.pop_back();
        const ArchiveNode& node = *frame.node;
        std::uint64_t previousCreated = 0;
        // Numbers start at 0, so the first child could fail a strict comparison with
        // previousCreated's initial 0; this flag exempts it.
        bool first = true;
        for (const ArchiveNode* child : node.children()) {
            // Counted as a child of its parent, so the root is left out, as it is in the model.
            ++nodes;
            fuzz::check(child->parent() == &node, "a child whose parent is another node");
            // Also rules out two siblings of one name, since the lookup could return just one of
            // them.
            fuzz::check(node.child(child->name()) == child, "the child index misses a child");
            const std::string name(child->name());
            fuzz::check(!name.empty() && name != "." && name != "..", "a name that cleaning should have dropped");
            fuzz::check(name.find('/') == std::string::npos && name.find('\\') == std::string::npos, "a separator inside a name");
            std::vector<std::string> key = frame.key;
            key.push_back(name);
            const auto found = model.find(key);
            fuzz::check(found != model.end(), "a node the rules do not make");
            const ModelNode& expected = found->second;
            fuzz::check(child->isDirectory() == expected.isDirectory, "a node of the wrong kind");
            // Compares siblings alone; numbers in other branches may lie in between.
            fuzz::check(first || expected.created > previousCreated, "children out of first-appearance order");
            previousCreated = expected.created;
            first = false;
            if (expected.entry < 0)
                fuzz::check(!child->entry(), "an implied folder with an entry");
            else
                fuzz::check(child->entry() && child->entry()->localHeaderOffset == static_cast<std::uint64_t>(expected.entry), "a node holding the wrong entry");
            const std::vector<std::string> itemParts = pathComponents(child->itemPath());
            fuzz::check(itemParts == key, "an item path that does not lead back to its node");
            // Once set, underFile passes down to all descendants. The key is moved here because
            // nothing below needs it.
            stack.push_back({child, std::move(key), frame.underFile || !node.isDirectory()});
        }
        if (node.isDirectory() && !frame.underFile) {
            const Sums sums = sumsBelow(node);
            fuzz::check(node.totalSize() == sums.totalSize && node.compressedSize() == sums.compressedSize && node.fileCount() == sums.files &&
                            node.folderCount() == sums.folders && node.containsEncrypted() == sums.encrypted,
                        "folder totals that do not add up");
        } else {
            // Covers files and also folders that lie somewhere below a file.
            fuzz::check(node.totalSize() == 0 && node.fileCount() == 0 && node.folderCount() == 0, "a file with totals");
        }
    }
    // Each node was found in the model under a key of its own, so equal counts mean that no model
    // record is missing from the tree.
    fuzz::check(nodes == model.size(), "the tree has another number of nodes than the rules make");
    fuzz::check(!treeListingText(*root).empty(), "an empty listing");
    return 0;
}
