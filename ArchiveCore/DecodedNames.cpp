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

// The folders where names can meet: those that hold a decoded name that decoding changed
// (its stored bytes are not its text), each known by its stored path, cleaned. Only among
// the members of such a folder do names have to be compared; everywhere else every name is
// its stored bytes, and stored names differ. Within each one, names taken as stored keep
// theirs and decoded ones yield to them; a folder that yields takes every member below it
// along, so members are one exactly when their stored paths are.
class MeetingFolders {
public:
    // Notes the folders where a decoded path's changed names are.
    void noteDecoded(const Components& stored, const Components& shown)
    {
        key_.clear();
        for (std::size_t i = 0; i < stored.size(); ++i) {
            if (stored[i] != shown[i])
                folders_.try_emplace(key_, static_cast<std::uint32_t>(folders_.size()));
            key_.append(stored[i]);
            key_ += '/';
        }
    }

    bool empty() const { return folders_.empty(); }

    // Adds every name of a path that lies in a meeting folder. Paths mostly come folder by
    // folder, so the folders of the previous path are not looked up again.
    void add(const Components& stored, const Components& shown, bool isDirectory)
    {
        const std::vector<std::uint32_t>& folders = foldersAlong(stored);
        for (std::size_t i = 0; i < stored.size(); ++i) {
            if (folders[i] == none)
                continue;
            const bool asStored = stored[i] == shown[i];
            const bool isFolder = i + 1 < stored.size() || isDirectory;
            const auto [found, created] = byStoredName_.try_emplace({folders[i], stored[i]}, static_cast<std::uint32_t>(members_.size()));
            if (created) {
                members_.push_back({folders[i], shown[i], asStored, isFolder, {}});
                continue;
            }
            Member& member = members_[found->second];
            // One stored name can come out of a decoded path differently (code page 437
            // reads a whole name, its UTF-8 parts too); as stored it is what it is.
            if (asStored && !member.asStored) {
                member.shown = shown[i];
                member.asStored = true;
            }
            member.isFolder = member.isFolder || isFolder;
        }
    }

    void assignNames()
    {
        std::unordered_set<NameKey, NameKeyHash> taken;
        taken.reserve(members_.size());
        for (Member& member : members_) {
            if (member.asStored) {
                member.name = member.shown;
                taken.insert({member.folder, member.name});
            }
        }
        for (Member& member : members_) {
            if (member.asStored)
                continue;
            std::string_view name = member.shown;
            for (long number = 2; taken.count({member.folder, name}); ++number)
                name = numbered_.emplace_back(numberedName(member.shown, number, member.isFolder));
            member.name = name;
            taken.insert({member.folder, name});
        }
    }

    // The names given along an added path, into `names`.
    void namesAlong(const Components& stored, const Components& shown, std::vector<std::string_view>& names)
    {
        const std::vector<std::uint32_t>& folders = foldersAlong(stored);
        names.clear();
        for (std::size_t i = 0; i < stored.size(); ++i)
            names.push_back(folders[i] == none ? shown[i] : members_[byStoredName_.at({folders[i], stored[i]})].name);
    }

private:
    static constexpr std::uint32_t none = UINT32_MAX;

    // The meeting folder that each name of a stored path lies in, or none.
    const std::vector<std::uint32_t>& foldersAlong(const Components& stored)
    {
        std::size_t same = 0;
        while (same < stored.size() && same < previous_.size() && stored[same] == previous_[same])
            ++same;
        // The folder of name i is the path of the names before it: the same as the previous
        // path's up to and including name `same`.
        const std::size_t kept = std::min(same + 1, stored.size());
        along_.resize(std::min(kept, along_.size()));
        keyLengths_.resize(std::min(kept, keyLengths_.size()));
        key_.resize(keyLengths_.empty() ? 0 : keyLengths_.back());
        for (std::size_t i = along_.size(); i < stored.size(); ++i) {
            if (i > 0) {
                key_.append(stored[i - 1]);
                key_ += '/';
            }
            keyLengths_.push_back(key_.size());
            const auto folder = folders_.find(key_);
            along_.push_back(folder == folders_.end() ? none : folder->second);
        }
        previous_.assign(stored.begin(), stored.end());
        return along_;
    }

    struct Member {
        std::uint32_t folder = 0;
        std::string_view shown;  // as decoded
        bool asStored = true;
        bool isFolder = true;
        std::string_view name;  // the one given
    };

    std::unordered_map<std::string, std::uint32_t> folders_;
    std::vector<Member> members_;
    std::unordered_map<NameKey, std::uint32_t, NameKeyHash> byStoredName_;
    std::deque<std::string> numbered_;
    // The previous path's names, the meeting folder each lay in and the stored path of that
    // folder (`key_`, each one's length in `keyLengths_`).
    Components previous_;
    std::vector<std::uint32_t> along_;
    std::vector<std::size_t> keyLengths_;
    std::string key_;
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
    for (std::size_t d = 1; d < decoded.size(); ++d) {
        if (decoded[d].index <= decoded[d - 1].index)
            return changes;  // no listing of ours
    }
    if (decoded.back().index >= entries.size())
        return changes;

    // Decoding keeps every ASCII byte where it was, so a stored path and its decoded form
    // have the same separators and dots and clean to names that pair up one to one.
    Components shown, stored;
    const auto split = [&](const DecodedName& name) {
        splitInto(entries[name.index].path, shown);
        splitInto(name.stored, stored);
        if (stored.size() != shown.size())
            stored = shown;
    };
    MeetingFolders folders;
    for (const DecodedName& name : decoded) {
        split(name);
        folders.noteDecoded(stored, shown);
    }
    if (folders.empty())
        return changes;
    std::size_t next = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (next < decoded.size() && decoded[next].index == i) {
            split(decoded[next++]);
            folders.add(stored, shown, entries[i].isDirectory);
        } else {
            splitInto(entries[i].path, shown);
            folders.add(shown, shown, entries[i].isDirectory);
        }
    }
    folders.assignNames();
    std::vector<std::string_view> names;
    for (const DecodedName& name : decoded) {
        split(name);
        folders.namesAlong(stored, shown, names);
        if (names != shown)
            changes.emplace_back(name.index, withNames(entries[name.index].path, names));
    }
    return changes;
}

void keepDecodedNamesApart(std::vector<ArchiveEntry>& entries, std::span<const DecodedName> decoded)
{
    for (auto& [index, path] : distinctPathChanges(entries, decoded))
        entries[index].path = std::move(path);
}

}  // namespace corvale
