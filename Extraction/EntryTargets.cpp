/*
 * Turns an entry's cleaned components into the path it is written at, and holds back folder dates
 * and permissions until the contents are in place. Each selected item has one root, which
 * targetFor fills by asking the destination function once; later entries of that item reuse it.
 * Callers report each finished file through fileWritten, since existingPolicy chooses between keep
 * and replace from the flag set there.
 */
#include "Extraction/EntryTargets.h"

#include "ArchiveCore/PathComponents.h"
#include "Extraction/FileSystemOps.h"

#include <algorithm>

namespace corvale {

namespace {

bool isPrefix(const EntryTargets::Components& prefix, const EntryTargets::Components& components)
{
    // The size test comes first because std::equal would otherwise read past the end of a shorter
    // entry path.
    return prefix.size() <= components.size() && std::equal(prefix.begin(), prefix.end(), components.begin());
}

bool isLeftOut(const EntryTargets::Components& components)
{
    // The empty test must stay first: front() and back() are undefined on an empty vector.
    return components.empty() || isMacMetadataPath(components.front(), components.back());
}

std::filesystem::path below(std::filesystem::path base, const EntryTargets::Components& components, std::size_t from)
{
    for (std::size_t i = from; i < components.size(); ++i)
        base /= components[i];
    return base;
}

}  // namespace

// The folder and the destination function are held by reference, so both must outlive this object.
EntryTargets::EntryTargets(const std::vector<std::string>& items, const std::filesystem::path& folder, const DestinationFunction& destination)
    : folder_(folder), destination_(destination), wholeArchive_(items.empty())
{
    // An item that cleans to nothing (".", "/", "..", "") names no entry: it is passed
    // over, and never widens the selection to the whole archive.
    for (const std::string& item : items) {
        if (Components components = pathComponents(item); !components.empty())
            selections_.push_back({std::move(components), std::nullopt, false});
    }
}

std::optional<std::size_t> EntryTargets::selectionFor(const Components& components) const
{
    // List order decides, not the closest match: with items "a" and "a/b", the entry a/b/c belongs
    // to "a".
    for (std::size_t i = 0; i < selections_.size(); ++i) {
        if (isPrefix(selections_[i].components, components))
            return i;
    }
    return std::nullopt;
}

std::vector<std::string> EntryTargets::selectedNames() const
{
    std::vector<std::string> names;
    for (const Selection& selection : selections_) {
        std::string name;
        for (const std::string& component : selection.components)
            name.append(name.empty() ? "" : "/").append(component);
        names.push_back(std::move(name));
    }
    return names;
}

bool EntryTargets::wants(const Components& components) const
{
    return !isLeftOut(components) && (wholeArchive_ || selectionFor(components));
}

std::optional<EntryTargets::Target> EntryTargets::targetFor(const Components& components, bool isFolder)
{
    if (isLeftOut(components))
        return std::nullopt;
    if (wholeArchive_)
        return Target{below(folder_, components, 0), noSelection, false};
    const std::optional<std::size_t> index = selectionFor(components);
    if (!index)
        return std::nullopt;
    Selection& selection = selections_[*index];
    const std::size_t length = selection.components.size();
    // For item a/b and entry a/b/c/d, length is 2 of 4, so the item must be a folder even if the
    // entry is a file. The function is asked about "b", and the entry lands at root/c/d.
    if (!selection.root)
        selection.root = destination_(selection.components.back(), isFolder || length < components.size());
    return Target{below(*selection.root, components, length), *index, length == components.size()};
}

std::optional<std::filesystem::path> EntryTargets::writtenTargetOf(const Components& components) const
{
    if (isLeftOut(components))
        return std::nullopt;
    if (wholeArchive_)
        return below(folder_, components, 0);
    const std::optional<std::size_t> index = selectionFor(components);
    // An item without a root has had no entry placed yet, and this lookup must not ask for a
    // destination itself.
    if (!index || !selections_[*index].root)
        return std::nullopt;
    return below(*selections_[*index].root, components, selections_[*index].components.size());
}

OutputFile::Existing EntryTargets::existingPolicy(const Target& target) const
{
    // Whole-archive targets have isRoot false, so noSelection is never used as an index.
    if (!target.isRoot || selections_[target.selection].rootFileWritten)
        return OutputFile::Existing::replace;
    return OutputFile::Existing::keep;
}

void EntryTargets::fileWritten(const Target& target)
{
    if (target.isRoot)
        selections_[target.selection].rootFileWritten = true;
}

void FolderFinishes::record(const std::filesystem::path& folder, OptionalArchiveTime modified, unsigned permissions)
{
    Finish& finish = finishes_[folder];
    // A repeated folder entry without a date keeps the earlier date, while its permissions replace
    // the earlier ones.
    if (modified)
        finish.modified = modified;
    finish.permissions = permissions;
}

void FolderFinishes::apply() noexcept
{
    for (const auto& [folder, finish] : finishes_) {
        if (finish.modified)
            setModificationTime(folder, finish.modified.value().secondsSinceEpoch());
        applyFolderPermissions(folder, finish.permissions);
    }
    // Emptying the map leaves the destructor's own call nothing to repeat.
    finishes_.clear();
}

}  // namespace corvale
