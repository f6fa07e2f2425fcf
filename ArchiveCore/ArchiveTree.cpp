#include "ArchiveCore/ArchiveTree.h"

#include "ArchiveCore/PathComponents.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace corvale {

ArchiveTree::ArchiveTree(std::vector<ArchiveEntry> entries) : entries_(std::move(entries))
{
    build();
}

namespace {

constexpr std::uint32_t none = UINT32_MAX;
constexpr std::uint8_t risesInByteOrder = 1;
constexpr std::uint8_t risesInLengthOrder = 2;
// Up to this many children a folder out of order is searched name by name; past it, the
// folder gets its own index.
constexpr std::uint32_t linearSearchLimit = 8;

bool lengthThenByteLess(std::string_view a, std::string_view b)
{
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

}  // namespace

void ArchiveTree::build()
{
    Building building;
    const std::size_t expected = entries_.size() + 1;
    for (auto* column : {&building.firstChild, &building.lastChild, &building.nextSibling, &building.folderIndexOf})
        column->reserve(expected);
    building.order.reserve(expected);

    ArchiveNode& root = nodes_.emplace_back();
    root.isDirectory_ = true;
    root.folder_ = &folders_.emplace_back();
    root.folder_->tree = this;
    building.firstChild.push_back(none);
    building.lastChild.push_back(none);
    building.nextSibling.push_back(none);
    building.folderIndexOf.push_back(none);
    building.order.push_back(risesInByteOrder | risesInLengthOrder);

    for (const ArchiveEntry& entry : entries_)
        addEntry(building, entry);
    linkChildren(building);
    addUpTotals();
}

void ArchiveTree::addUpTotals()
{
    // Every node is created after its parent, so walking the nodes backwards finishes each
    // folder before its parent needs it: the same sums as aggregate, in one sequential pass.
    // Nodes below a file add up into the file's own hook, which nothing reads, just as
    // aggregate never descends into a file.
    for (std::size_t number = nodes_.size(); number-- > 1;) {
        const ArchiveNode& node = nodes_[number];
        FolderTotals& parentTotals = const_cast<ArchiveNode*>(node.parent_)->folder_->totals;
        if (node.isDirectory_)
            addFolderTotals(parentTotals, node.folder_->totals);
        else
            addFileTotals(parentTotals, node.entry_);
    }
}

void ArchiveTree::addEntry(Building& building, const ArchiveEntry& entry)
{
    auto& components = building.components;
    auto& previousComponents = building.previousComponents;
    auto& previousNodes = building.previousNodes;
    components.clear();
    forEachPathComponent(entry.path, [&](std::string_view part) { components.push_back(part); });
    if (components.empty() || isMacMetadataPath(components.front(), components.back()))
        return;

    const std::size_t count = components.size();
    std::size_t shared = 0;
    while (shared < count && shared < previousComponents.size() && components[shared] == previousComponents[shared])
        ++shared;
    // The last component's node is looked up again: its kind and entry rules apply to it.
    if (shared == count)
        --shared;
    previousNodes.resize(shared);
    std::uint32_t current = shared == 0 ? 0 : previousNodes[shared - 1];
    for (std::size_t i = shared; i < count; ++i) {
        current = findOrCreateChild(building, current, components[i], i + 1 == count ? entry.isDirectory : true);
        previousNodes.push_back(current);
    }
    previousComponents.swap(components);

    ArchiveNode& node = nodes_[current];
    if (!(entry.isDirectory && node.entry_))
        node.entry_ = &entry;
}

std::uint32_t ArchiveTree::findOrCreateChild(Building& building, std::uint32_t parent, std::string_view name, bool isDirectory)
{
    const std::uint32_t last = building.lastChild[parent];
    if (last == none)
        return createChild(building, parent, name, isDirectory);
    const std::string_view lastName = nodes_[last].name_;
    if (lastName == name)
        return last;
    std::uint8_t& order = building.order[parent];
    const bool aboveInByteOrder = lastName < name;
    const bool aboveInLengthOrder = lengthThenByteLess(lastName, name);
    const bool surelyNew = ((order & risesInByteOrder) && aboveInByteOrder) || ((order & risesInLengthOrder) && aboveInLengthOrder);
    if (!aboveInByteOrder)
        order &= ~risesInByteOrder;
    if (!aboveInLengthOrder)
        order &= ~risesInLengthOrder;
    if (!surelyNew) {
        const std::uint32_t found = findAmongChildren(building, parent, name);
        if (found != none)
            return found;
    }
    return createChild(building, parent, name, isDirectory);
}

std::uint32_t ArchiveTree::findAmongChildren(Building& building, std::uint32_t parent, std::string_view name)
{
    const ArchiveNode& parentNode = nodes_[parent];
    if (building.folderIndexOf[parent] == none) {
        if (parentNode.childCount_ <= linearSearchLimit) {
            for (std::uint32_t child = building.firstChild[parent]; child != none; child = building.nextSibling[child]) {
                if (nodes_[child].name_ == name)
                    return child;
            }
            return none;
        }
        indexFolder(building, parent);
    }
    auto& index = building.folderIndexes[building.folderIndexOf[parent]];
    const std::uint64_t slot = *slotFor(index, &parentNode, name, hashOf(&parentNode, name));
    return slot == emptySlot ? none : static_cast<std::uint32_t>(slot);
}

std::uint32_t ArchiveTree::createChild(Building& building, std::uint32_t parent, std::string_view name, bool isDirectory)
{
    ArchiveNode& parentNode = nodes_[parent];
    const auto number = static_cast<std::uint32_t>(nodes_.size());
    ArchiveNode& node = nodes_.emplace_back();
    node.name_ = name;
    node.parent_ = &parentNode;
    node.isDirectory_ = isDirectory;
    if (isDirectory) {
        node.folder_ = &folders_.emplace_back();
        node.folder_->tree = this;
    }
    if (!parentNode.folder_) {
        // A file that later entries place children under: it needs the index hook, while
        // its totals stay zero because aggregate never descends into a file.
        parentNode.folder_ = &folders_.emplace_back();
        parentNode.folder_->tree = this;
    }
    ++parentNode.childCount_;
    building.firstChild.push_back(none);
    building.lastChild.push_back(none);
    building.nextSibling.push_back(none);
    building.folderIndexOf.push_back(none);
    building.order.push_back(risesInByteOrder | risesInLengthOrder);
    if (building.lastChild[parent] == none)
        building.firstChild[parent] = number;
    else
        building.nextSibling[building.lastChild[parent]] = number;
    building.lastChild[parent] = number;
    if (building.folderIndexOf[parent] != none)
        addToFolderIndex(building, parent, number);
    return number;
}

void ArchiveTree::indexFolder(Building& building, std::uint32_t parent)
{
    building.folderIndexOf[parent] = static_cast<std::uint32_t>(building.folderIndexes.size());
    std::size_t slots = 16;
    while (slots < std::size_t{nodes_[parent].childCount_} * 2)
        slots *= 2;
    building.folderIndexes.emplace_back(slots, emptySlot);
    building.folderIndexed.push_back(0);
    for (std::uint32_t child = building.firstChild[parent]; child != none; child = building.nextSibling[child])
        addToFolderIndex(building, parent, child);
}

void ArchiveTree::addToFolderIndex(Building& building, std::uint32_t parent, std::uint32_t child)
{
    const std::uint32_t which = building.folderIndexOf[parent];
    auto& index = building.folderIndexes[which];
    const ArchiveNode& node = nodes_[child];
    const std::uint64_t hash = hashOf(node.parent_, node.name_);
    *slotFor(index, node.parent_, node.name_, hash) = (hash & 0xFFFFFFFF00000000ull) | child;
    if (++building.folderIndexed[which] * 2 > index.size())
        growIndex(index);
}

void ArchiveTree::indexEveryNode()
{
    std::size_t slots = 1024;
    while (slots < nodes_.size() * 2)
        slots *= 2;
    index_.assign(slots, emptySlot);
    for (std::size_t number = 1; number < nodes_.size(); ++number) {
        const ArchiveNode& node = nodes_[number];
        const std::uint64_t hash = hashOf(node.parent_, node.name_);
        *slotFor(index_, node.parent_, node.name_, hash) = (hash & 0xFFFFFFFF00000000ull) | number;
    }
}

void ArchiveTree::linkChildren(const Building& building)
{
    // Children are laid out parent by parent in one array; within a parent, creation order
    // is first-appearance order.
    const std::size_t count = nodes_.size();
    childStore_.resize(count - 1);
    std::size_t offset = 0;
    for (std::size_t i = 0; i < count; ++i) {
        ArchiveNode& node = nodes_[i];
        if (node.childCount_ == 0)
            continue;
        node.children_ = childStore_.data() + offset;
        for (std::uint32_t child = building.firstChild[i]; child != none; child = building.nextSibling[child])
            childStore_[offset++] = &nodes_[child];
    }
}

std::uint64_t ArchiveTree::hashOf(const ArchiveNode* parent, std::string_view name)
{
    // FNV-1a over the name, mixed with the parent's address: names in archives are short,
    // and this is the hot loop of building a million-node tree.
    std::uint64_t h = 0xcbf29ce484222325ull ^ (reinterpret_cast<std::uintptr_t>(parent) * 0x9E3779B97F4A7C15ull);
    for (const char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 32;
    return h;
}

std::uint64_t* ArchiveTree::slotFor(std::vector<std::uint64_t>& index, const ArchiveNode* parent, std::string_view name, std::uint64_t hash)
{
    const std::size_t mask = index.size() - 1;
    const std::uint64_t tag = hash & 0xFFFFFFFF00000000ull;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        std::uint64_t& slot = index[i];
        if (slot == emptySlot)
            return &slot;
        if ((slot & 0xFFFFFFFF00000000ull) != tag)
            continue;
        const ArchiveNode& candidate = nodes_[static_cast<std::uint32_t>(slot)];
        if (candidate.parent_ == parent && candidate.name_ == name)
            return &slot;
    }
}

void ArchiveTree::growIndex(std::vector<std::uint64_t>& index)
{
    std::vector<std::uint64_t> old(index.size() * 2, emptySlot);
    old.swap(index);
    for (std::uint64_t slot : old) {
        if (slot == emptySlot)
            continue;
        const ArchiveNode& node = nodes_[static_cast<std::uint32_t>(slot)];
        *slotFor(index, node.parent_, node.name_, hashOf(node.parent_, node.name_)) = slot;
    }
}

const ArchiveNode* ArchiveTree::childNamed(const ArchiveNode& parent, std::string_view name) const
{
    auto* self = const_cast<ArchiveTree*>(this);
    // A finished tree is shared between threads; the first look-up builds the index once.
    std::call_once(indexOnce_, [self] { self->indexEveryNode(); });
    const std::uint64_t slot = *self->slotFor(self->index_, &parent, name, hashOf(&parent, name));
    return slot == emptySlot ? nullptr : &nodes_[static_cast<std::uint32_t>(slot)];
}

}  // namespace corvale
