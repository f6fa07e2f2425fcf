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

void ArchiveTree::build()
{
    ArchiveNode& root = nodes_.emplace_back();
    root.isDirectory_ = true;
    root.folder_ = &folders_.emplace_back();
    root.folder_->tree = this;
    parentOf_.push_back(UINT32_MAX);
    lastChildOf_.push_back(UINT32_MAX);

    for (const ArchiveEntry& entry : entries_)
        addEntry(entry);
    linkChildren();
    components_ = {};
    previousComponents_ = {};
    previousNodes_ = {};
    lastChildOf_ = {};
    aggregate(root);
}

void ArchiveTree::addEntry(const ArchiveEntry& entry)
{
    components_.clear();
    forEachPathComponent(entry.path, [&](std::string_view part) { components_.push_back(part); });
    if (components_.empty() || isMacMetadataPath(components_.front(), components_.back()))
        return;

    const std::size_t count = components_.size();
    std::size_t shared = 0;
    while (shared < count && shared < previousComponents_.size() && components_[shared] == previousComponents_[shared])
        ++shared;
    // The last component's node is looked up again: its kind and entry rules apply to it.
    if (shared == count)
        --shared;
    previousNodes_.resize(shared);
    std::uint32_t current = shared == 0 ? 0 : previousNodes_[shared - 1];
    for (std::size_t i = shared; i < count; ++i) {
        current = findOrCreateChild(current, components_[i], i + 1 == count ? entry.isDirectory : true);
        previousNodes_.push_back(current);
    }
    previousComponents_.swap(components_);

    ArchiveNode& node = nodes_[current];
    if (!(entry.isDirectory && node.entry_))
        node.entry_ = &entry;
}

std::uint32_t ArchiveTree::findOrCreateChild(std::uint32_t parent, std::string_view name, bool isDirectory)
{
    if (!indexActive_) {
        const std::uint32_t last = lastChildOf_[parent];
        if (last == UINT32_MAX || nodes_[last].name_ < name)
            return createChild(parent, name, isDirectory);
        if (nodes_[last].name_ == name)
            return last;
        indexEveryNode();
    }
    ArchiveNode& parentNode = nodes_[parent];
    const std::uint64_t hash = hashOf(&parentNode, name);
    std::uint64_t* slot = slotFor(&parentNode, name, hash);
    if (*slot != emptySlot)
        return static_cast<std::uint32_t>(*slot);
    const std::uint32_t number = createChild(parent, name, isDirectory);
    // createChild leaves the index alone, so the slot found above is still the one to fill.
    *slot = (hash & 0xFFFFFFFF00000000ull) | number;
    if (++indexed_ * 2 > index_.size())
        growIndex();
    return number;
}

std::uint32_t ArchiveTree::createChild(std::uint32_t parent, std::string_view name, bool isDirectory)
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
    parentOf_.push_back(parent);
    lastChildOf_.push_back(UINT32_MAX);
    lastChildOf_[parent] = number;
    return number;
}

void ArchiveTree::indexEveryNode()
{
    std::size_t slots = 1024;
    while (slots < std::max(entries_.size(), nodes_.size()) * 2)
        slots *= 2;
    index_.assign(slots, emptySlot);
    indexed_ = 0;
    for (std::size_t number = 1; number < nodes_.size(); ++number) {
        const ArchiveNode& node = nodes_[number];
        const std::uint64_t hash = hashOf(node.parent_, node.name_);
        *slotFor(node.parent_, node.name_, hash) = (hash & 0xFFFFFFFF00000000ull) | number;
        ++indexed_;
    }
    if (indexed_ * 2 > index_.size())
        growIndex();
    indexActive_ = true;
}

void ArchiveTree::linkChildren()
{
    // Children are laid out parent by parent in one array; within a parent, creation order
    // is first-appearance order.
    const std::size_t count = nodes_.size();
    childStore_.resize(count - 1);
    std::vector<std::uint32_t> next(count);
    std::uint32_t offset = 0;
    for (std::size_t i = 0; i < count; ++i) {
        next[i] = offset;
        offset += nodes_[i].childCount_;
    }
    for (std::size_t i = 1; i < count; ++i)
        childStore_[next[parentOf_[i]]++] = &nodes_[i];
    for (std::size_t i = 0; i < count; ++i) {
        ArchiveNode& node = nodes_[i];
        if (node.childCount_ > 0)
            node.children_ = childStore_.data() + (next[i] - node.childCount_);
    }
    parentOf_.clear();
    parentOf_.shrink_to_fit();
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

std::uint64_t* ArchiveTree::slotFor(const ArchiveNode* parent, std::string_view name, std::uint64_t hash)
{
    const std::size_t mask = index_.size() - 1;
    const std::uint64_t tag = hash & 0xFFFFFFFF00000000ull;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        std::uint64_t& slot = index_[i];
        if (slot == emptySlot)
            return &slot;
        if ((slot & 0xFFFFFFFF00000000ull) != tag)
            continue;
        const ArchiveNode& candidate = nodes_[static_cast<std::uint32_t>(slot)];
        if (candidate.parent_ == parent && candidate.name_ == name)
            return &slot;
    }
}

void ArchiveTree::growIndex()
{
    std::vector<std::uint64_t> old(index_.size() * 2, emptySlot);
    old.swap(index_);
    for (std::uint64_t slot : old) {
        if (slot == emptySlot)
            continue;
        const ArchiveNode& node = nodes_[static_cast<std::uint32_t>(slot)];
        *slotFor(node.parent_, node.name_, hashOf(node.parent_, node.name_)) = slot;
    }
}

const ArchiveNode* ArchiveTree::childNamed(const ArchiveNode& parent, std::string_view name) const
{
    auto* self = const_cast<ArchiveTree*>(this);
    // A finished tree is shared between threads; the first look-up builds the index once.
    std::call_once(indexOnce_, [self] {
        if (!self->indexActive_)
            self->indexEveryNode();
    });
    const std::uint64_t slot = *self->slotFor(&parent, name, hashOf(&parent, name));
    return slot == emptySlot ? nullptr : &nodes_[static_cast<std::uint32_t>(slot)];
}

}  // namespace corvale
