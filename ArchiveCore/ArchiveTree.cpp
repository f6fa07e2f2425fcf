#include "ArchiveTree.h"

#include "PathComponents.h"

#include <functional>
#include <limits>

namespace corvale {

namespace {

bool isLeftOut(std::string_view first, std::string_view last)
{
    return first == "__MACOSX" || last == ".DS_Store";
}

}  // namespace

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
    parentOf_.push_back(emptySlot);
    index_.assign(1024, emptySlot);

    for (const ArchiveEntry& entry : entries_)
        addEntry(entry);
    linkChildren();
    aggregate(root);
}

void ArchiveTree::addEntry(const ArchiveEntry& entry)
{
    std::string_view first, last;
    std::size_t count = 0;
    forEachPathComponent(entry.path, [&](std::string_view part) {
        if (count++ == 0)
            first = part;
        last = part;
    });
    if (count == 0 || isLeftOut(first, last))
        return;

    std::uint32_t current = 0;
    std::size_t position = 0;
    forEachPathComponent(entry.path, [&](std::string_view part) {
        const bool isLast = ++position == count;
        current = findOrCreateChild(current, part, isLast ? entry.isDirectory : true);
    });

    ArchiveNode& node = nodes_[current];
    if (!(entry.isDirectory && node.entry_))
        node.entry_ = &entry;
}

std::uint32_t ArchiveTree::findOrCreateChild(std::uint32_t parent, std::string_view name, bool isDirectory)
{
    ArchiveNode& parentNode = nodes_[parent];
    std::uint32_t* slot = slotFor(&parentNode, name);
    if (*slot != emptySlot)
        return *slot;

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

    *slot = number;
    if (++indexed_ * 2 > index_.size())
        growIndex();
    return number;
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

std::size_t ArchiveTree::hashOf(const ArchiveNode* parent, std::string_view name)
{
    const std::size_t h = std::hash<std::string_view>{}(name);
    const auto p = reinterpret_cast<std::uintptr_t>(parent);
    return h ^ (p * 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
}

std::uint32_t* ArchiveTree::slotFor(const ArchiveNode* parent, std::string_view name)
{
    const std::size_t mask = index_.size() - 1;
    for (std::size_t i = hashOf(parent, name) & mask;; i = (i + 1) & mask) {
        std::uint32_t& slot = index_[i];
        if (slot == emptySlot)
            return &slot;
        const ArchiveNode& candidate = nodes_[slot];
        if (candidate.parent_ == parent && candidate.name_ == name)
            return &slot;
    }
}

void ArchiveTree::growIndex()
{
    std::vector<std::uint32_t> old(index_.size() * 2, emptySlot);
    old.swap(index_);
    for (std::uint32_t number : old) {
        if (number != emptySlot) {
            const ArchiveNode& node = nodes_[number];
            *slotFor(node.parent_, node.name_) = number;
        }
    }
}

const ArchiveNode* ArchiveTree::childNamed(const ArchiveNode& parent, std::string_view name) const
{
    const std::uint32_t number = *const_cast<ArchiveTree*>(this)->slotFor(&parent, name);
    return number == emptySlot ? nullptr : &nodes_[number];
}

}  // namespace corvale
