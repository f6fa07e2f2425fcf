#include "ArchiveCore/DecodedNames.h"

#include "ArchiveCore/NumberedName.h"
#include "ArchiveCore/PathComponents.h"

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

Components componentsOf(std::string_view path)
{
    Components parts;
    forEachPathComponent(path, [&](std::string_view part) { parts.push_back(part); });
    return parts;
}

// The folder tree of the stored names, cleaned as the tree cleans them: one node per distinct
// stored path, so that members are one exactly when their stored paths are. Each node then
// gets a name unique among its siblings: names taken as stored keep theirs, decoded ones
// yield to them.
class StoredNameTree {
public:
    StoredNameTree() { nodes_.push_back({}); }

    void add(const Components& stored, const Components& shown, bool isDirectory)
    {
        std::uint32_t folder = 0;
        for (std::size_t i = 0; i < stored.size(); ++i) {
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
        }
    }

    void assignNames()
    {
        std::unordered_set<NameKey, NameKeyHash> taken;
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

    // The final names along a stored path that add has seen.
    std::vector<std::string_view> namesAlong(const Components& stored) const
    {
        std::vector<std::string_view> names;
        std::uint32_t folder = 0;
        for (const std::string_view part : stored) {
            folder = byStoredName_.at({folder, part});
            names.push_back(nodes_[folder].name);
        }
        return names;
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

std::vector<std::pair<std::size_t, std::string>> distinctPathChanges(std::span<const ArchiveEntry> entries, std::span<const DecodedName> decoded)
{
    std::vector<std::pair<std::size_t, std::string>> changes;
    if (decoded.empty())
        return changes;
    // Decoding keeps every ASCII byte where it was, so a stored path and its decoded form
    // have the same separators and dots and clean to components that pair up one to one.
    const auto storedOf = [&](const DecodedName& name) -> std::string_view {
        const Components stored = componentsOf(name.stored);
        return stored.size() == componentsOf(entries[name.index].path).size() ? std::string_view(name.stored) : entries[name.index].path;
    };
    StoredNameTree tree;
    std::size_t next = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Components shown = componentsOf(entries[i].path);
        const bool isDecoded = next < decoded.size() && decoded[next].index == i;
        tree.add(isDecoded ? componentsOf(storedOf(decoded[next])) : shown, shown, entries[i].isDirectory);
        if (isDecoded)
            ++next;
    }
    tree.assignNames();
    for (const DecodedName& name : decoded) {
        const ArchiveEntry& entry = entries[name.index];
        const std::vector<std::string_view> names = tree.namesAlong(componentsOf(storedOf(name)));
        if (names != componentsOf(entry.path))
            changes.emplace_back(name.index, withNames(entry.path, names));
    }
    return changes;
}

void keepDecodedNamesApart(std::vector<ArchiveEntry>& entries, std::span<const DecodedName> decoded)
{
    for (auto& [index, path] : distinctPathChanges(entries, decoded))
        entries[index].path = std::move(path);
}

}  // namespace corvale
