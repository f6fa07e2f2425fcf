#pragma once

#include "ArchiveCore/ArchiveEntry.h"
#include "Extraction/LibArchiveExtraction.h"
#include "Extraction/OutputFile.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvale {

// Where each entry of one extraction goes, the rule every writer follows: with no items,
// everything under its cleaned path in the folder; otherwise only what lies inside an item
// (the first that matches, exact and case-sensitive), under the top-level location the
// destination function gives that item when its first entry comes. Entries of macOS
// metadata and entries whose path cleans to nothing go nowhere.
class EntryTargets {
public:
    using Components = std::vector<std::string>;

    struct Target {
        std::filesystem::path path;
        std::size_t selection;  // the item it belongs to; none for the whole archive
        bool isRoot;            // the item's own location
    };

    EntryTargets(const std::vector<std::string>& items, const std::filesystem::path& folder, const DestinationFunction& destination);

    // Items were given, but every one of them cleans to nothing: nothing is to be written.
    bool selectsNothing() const { return !wholeArchive_ && selections_.empty(); }
    // No items were given: everything goes under its own path.
    bool wholeArchive() const { return wholeArchive_; }
    // The items, cleaned, as "/"-joined paths, in their order.
    std::vector<std::string> selectedNames() const;
    // The entry is to be written; asks no destination.
    bool wants(const Components& components) const;
    // The entry's location, asking the destination function on an item's first entry; none
    // when the entry is not to be written.
    std::optional<Target> targetFor(const Components& components, bool isFolder);
    // Where an earlier entry with these components was written, if one was.
    std::optional<std::filesystem::path> writtenTargetOf(const Components& components) const;

    // Only the first file at a top-level location is a new name; anything already there is
    // not ours. Later entries of the same path replace what this run wrote.
    OutputFile::Existing existingPolicy(const Target& target) const;
    // The file at `target` has been given its name.
    void fileWritten(const Target& target);

private:
    static constexpr std::size_t noSelection = static_cast<std::size_t>(-1);
    struct Selection {
        Components components;
        std::optional<std::filesystem::path> root;
        bool rootFileWritten = false;
    };
    std::optional<std::size_t> selectionFor(const Components& components) const;

    const std::filesystem::path& folder_;
    const DestinationFunction& destination_;
    const bool wholeArchive_;
    std::vector<Selection> selections_;
};

// A folder's date and permissions, set once everything inside it is written: files written
// later would change its date, and a read-only folder would refuse them.
class FolderFinishes {
public:
    FolderFinishes() = default;
    ~FolderFinishes() { apply(); }
    FolderFinishes(const FolderFinishes&) = delete;
    FolderFinishes& operator=(const FolderFinishes&) = delete;

    void record(const std::filesystem::path& folder, OptionalArchiveTime modified, unsigned permissions);
    // The folder is gone again (a later entry of its path was a file).
    void forget(const std::filesystem::path& folder) { finishes_.erase(folder); }
    // Failures are ignored, as for every date.
    void apply() noexcept;

private:
    struct Finish {
        OptionalArchiveTime modified;
        unsigned permissions = 0;
    };
    std::map<std::filesystem::path, Finish> finishes_;
};

}  // namespace corvale
