#include "ArchiveCore/DecodedNames.h"

#include "ArchiveCore/NumberedName.h"
#include "ArchiveCore/PathComponents.h"
#include "ArchiveCore/Utf8Repair.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace corvale {

namespace {

// A name inside one folder of the tree that the stored names make.
struct NameKey {
    std::uint32_t folder;
    std::string_view name;
    bool operator==(const NameKey&) const = default;
};

struct NameKeyHash {
    std::size_t operator()(const NameKey& key) const { return std::hash<std::string_view>()(key.name) * 31 + key.folder; }
};

using Components = std::vector<std::string_view>;

void splitInto(std::string_view path, Components& parts)
{
    parts.clear();
    forEachPathComponent(path, [&](std::string_view part) { parts.push_back(part); });
}

// The folder tree of the stored names, cleaned as the tree cleans them: one node per distinct
// stored path, so that members are one exactly when their stored paths are. Each node then
// gets a name unique among its siblings: names taken as stored keep theirs, decoded ones
// yield to them.
class StoredNameTree {
public:
    explicit StoredNameTree(std::size_t entries)
    {
        nodes_.reserve(entries + 1);
        byStoredName_.reserve(entries + 1);
        nodes_.push_back({});
    }

    // Adds a stored path and returns the node it names (the root for none). Paths mostly
    // come folder by folder, so the folders the previous path went through are not looked
    // up again.
    std::uint32_t add(const Components& stored, const Components& shown, bool isDirectory)
    {
        std::size_t shared = 0;
        while (shared + 1 < stored.size() && shared < previous_.size() && stored[shared] == previous_[shared] && shown[shared] == previousShown_[shared])
            ++shared;
        previousNodes_.resize(shared);
        std::uint32_t folder = shared == 0 ? 0 : previousNodes_.back();
        for (std::size_t i = shared; i < stored.size(); ++i) {
            const bool asStored = stored[i] == shown[i];
            const bool isFolder = i + 1 < stored.size() || isDirectory;
            const auto [found, created] = byStoredName_.try_emplace({folder, stored[i]}, static_cast<std::uint32_t>(nodes_.size()));
            if (created) {
                nodes_.push_back({folder, shown[i], asStored, isFolder, {}});
            } else {
                Node& node = nodes_[found->second];
                // One stored name can come out of a decoded path differently (code page 437
                // reads a whole name, its UTF-8 parts too); as stored it is what it is.
                if (asStored && !node.asStored) {
                    node.shown = shown[i];
                    node.asStored = true;
                }
                node.isFolder = node.isFolder || isFolder;
            }
            folder = found->second;
            previousNodes_.push_back(folder);
        }
        previous_ = stored;
        previousShown_ = shown;
        return folder;
    }

    void assignNames()
    {
        std::unordered_set<NameKey, NameKeyHash> taken;
        taken.reserve(nodes_.size());
        for (Node& node : nodes_) {
            if (node.asStored) {
                node.name = node.shown;
                taken.insert({node.folder, node.name});
            }
        }
        for (std::size_t i = 1; i < nodes_.size(); ++i) {
            Node& node = nodes_[i];
            if (node.asStored)
                continue;
            std::string_view name = node.shown;
            for (long number = 2; taken.count({node.folder, name}); ++number)
                name = numbered_.emplace_back(numberedName(node.shown, number, node.isFolder));
            node.name = name;
            taken.insert({node.folder, name});
        }
    }

    // The names given along the way from the root to a node, into `names`.
    void namesTo(std::uint32_t node, std::vector<std::string_view>& names) const
    {
        names.clear();
        for (; node != 0; node = nodes_[node].folder)
            names.push_back(nodes_[node].name);
        std::reverse(names.begin(), names.end());
    }

private:
    struct Node {
        std::uint32_t folder = 0;
        std::string_view shown;  // as decoded
        bool asStored = true;
        bool isFolder = true;
        std::string_view name;  // the one given
    };

    std::vector<Node> nodes_;  // the root first, then every node after its folder
    std::unordered_map<NameKey, std::uint32_t, NameKeyHash> byStoredName_;
    std::deque<std::string> numbered_;
    Components previous_, previousShown_;
    std::vector<std::uint32_t> previousNodes_;
};

// The path with its cleaned components replaced by `names`, separators and dropped parts
// kept as they are.
std::string withNames(std::string_view path, const std::vector<std::string_view>& names)
{
    std::string result;
    std::size_t copied = 0, index = 0;
    forEachPathComponent(path, [&](std::string_view part) {
        const auto at = static_cast<std::size_t>(part.data() - path.data());
        result.append(path.substr(copied, at - copied));
        result.append(names[index++]);
        copied = at + part.size();
    });
    result.append(path.substr(copied));
    return result;
}

}  // namespace

bool decodedNamesCanMeet(std::span<const ArchiveEntry> entries, std::size_t first, std::span<const DecodedName> decoded)
{
    // Code page 437 and Latin-1 keep ASCII as it is and give every other byte a letter of its
    // own that is not ASCII (and never U+FFFD), and one listing decodes in one of them: two
    // names they decode differ, and one can only equal a name stored with bytes that are not
    // ASCII. Repair is the one decoding that gives U+FFFD, and it keeps UTF-8 parts as stored.
    constexpr std::string_view replacement = "\xEF\xBF\xBD";
    std::size_t next = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (next < decoded.size() && decoded[next].index == first + i) {
            if (entries[i].path.find(replacement) != std::string::npos)
                return true;
            ++next;
        } else if (!isAscii(entries[i].path)) {
            return true;
        }
    }
    return false;
}

std::vector<std::pair<std::size_t, std::string>> distinctPathChanges(std::span<const ArchiveEntry> entries, std::span<const DecodedName> decoded)
{
    std::vector<std::pair<std::size_t, std::string>> changes;
    if (decoded.empty() || !decodedNamesCanMeet(entries, 0, decoded))
        return changes;
    StoredNameTree tree(entries.size());
    std::vector<std::uint32_t> decodedNodes;
    decodedNodes.reserve(decoded.size());
    Components shown, stored;
    std::size_t next = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        splitInto(entries[i].path, shown);
        const bool isDecoded = next < decoded.size() && decoded[next].index == i;
        if (!isDecoded) {
            tree.add(shown, shown, entries[i].isDirectory);
            continue;
        }
        // Decoding keeps every ASCII byte where it was, so a stored path and its decoded form
        // have the same separators and dots and clean to components that pair up one to one.
        splitInto(decoded[next++].stored, stored);
        decodedNodes.push_back(tree.add(stored.size() == shown.size() ? stored : shown, shown, entries[i].isDirectory));
    }
    // Indices out of order or past the listing are no decoded names this listing has.
    if (decodedNodes.size() != decoded.size())
        return changes;
    tree.assignNames();
    std::vector<std::string_view> names;
    for (std::size_t d = 0; d < decoded.size(); ++d) {
        const ArchiveEntry& entry = entries[decoded[d].index];
        tree.namesTo(decodedNodes[d], names);
        splitInto(entry.path, shown);
        if (names != shown)
            changes.emplace_back(decoded[d].index, withNames(entry.path, names));
    }
    return changes;
}

void keepDecodedNamesApart(std::vector<ArchiveEntry>& entries, std::span<const DecodedName> decoded)
{
    for (auto& [index, path] : distinctPathChanges(entries, decoded))
        entries[index].path = std::move(path);
}

}  // namespace corvale
