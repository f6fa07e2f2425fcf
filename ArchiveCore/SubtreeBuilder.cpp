#include "ArchiveCore/SubtreeBuilder.h"

#include <algorithm>

namespace corvale {

namespace {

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

SubtreeBuilder::SubtreeBuilder(const ArchiveTree* tree, NodeArena& arena, std::vector<ArchiveNode*> tops, std::size_t expectedNodes)
    : tree_(tree), arena_(arena), tops_(std::move(tops))
{
    state_.reserve(tops_.size() + expectedNodes);
    state_.resize(tops_.size());
}

std::uint32_t SubtreeBuilder::add(std::uint32_t top, std::span<const std::string_view> components, bool lastIsDirectory, const ArchiveEntry* entry)
{
    const std::size_t count = components.size();
    std::size_t shared = 0;
    if (top == previousTop_) {
        while (shared < count && shared < previousComponents_.size() && components[shared] == previousComponents_[shared])
            ++shared;
    }
    // The last component's node is looked up again: its kind and entry rules apply to it.
    if (shared == count && count > 0)
        --shared;
    previousNodes_.resize(shared);
    std::uint32_t current = shared == 0 ? top : previousNodes_[shared - 1];
    for (std::size_t i = shared; i < count; ++i) {
        current = findOrCreateChild(current, components[i], i + 1 == count ? lastIsDirectory : true);
        previousNodes_.push_back(current);
    }
    previousTop_ = top;
    previousComponents_.assign(components.begin(), components.end());

    ArchiveNode& named = node(current);
    if (entry && !(entry->isDirectory && named.entry_))
        named.entry_ = entry;
    return current;
}

std::uint32_t SubtreeBuilder::findOrCreateChild(std::uint32_t parent, std::string_view name, bool isDirectory)
{
    NodeState& state = state_[parent];
    if (state.lastChild == none)
        return createChild(parent, name, isDirectory);
    const std::uint32_t last = state.lastChild;
    const std::string_view lastName = node(last).name_;
    if (lastName == name)
        return last;
    const bool aboveInByteOrder = lastName < name;
    const bool aboveInLengthOrder = lengthThenByteLess(lastName, name);
    const bool surelyNew = ((state.order & risesInByteOrder) && aboveInByteOrder) || ((state.order & risesInLengthOrder) && aboveInLengthOrder);
    if (!aboveInByteOrder)
        state.order &= ~risesInByteOrder;
    if (!aboveInLengthOrder)
        state.order &= ~risesInLengthOrder;
    if (!surelyNew) {
        const std::uint32_t found = findAmongChildren(parent, name);
        if (found != none)
            return found;
    }
    return createChild(parent, name, isDirectory);
}

std::uint32_t SubtreeBuilder::findAmongChildren(std::uint32_t parent, std::string_view name)
{
    if (state_[parent].folderIndex == none) {
        if (node(parent).childCount_ <= linearSearchLimit) {
            for (std::uint32_t child = state_[parent].firstChild; child != none; child = state_[child].nextSibling) {
                if (node(child).name_ == name)
                    return child;
            }
            return none;
        }
        indexFolder(parent);
    }
    return folderIndexes_[state_[parent].folderIndex].find(&node(parent), name, [this](std::uint32_t n) -> const ArchiveNode& { return node(n); });
}

ArchiveNode::FolderData& SubtreeBuilder::newFolderData()
{
    ArchiveNode::FolderData& data = arena_.folders.emplace_back();
    data.tree = tree_;
    return data;
}

std::uint32_t SubtreeBuilder::createChild(std::uint32_t parent, std::string_view name, bool isDirectory)
{
    ArchiveNode& parentNode = node(parent);
    const auto number = static_cast<std::uint32_t>(tops_.size() + arena_.nodes.size());
    ArchiveNode& child = arena_.nodes.emplace_back();
    child.name_ = name;
    child.parent_ = &parentNode;
    child.isDirectory_ = isDirectory;
    if (isDirectory)
        child.folder_ = &newFolderData();
    if (!parentNode.folder_) {
        // A file that later entries place children under: it needs the index hook, while
        // its totals are never read, as for any file.
        parentNode.folder_ = &newFolderData();
    }
    ++parentNode.childCount_;
    state_.emplace_back();
    NodeState& parentState = state_[parent];
    if (parentState.lastChild == none)
        parentState.firstChild = number;
    else
        state_[parentState.lastChild].nextSibling = number;
    parentState.lastChild = number;
    if (parentState.folderIndex != none)
        folderIndexes_[parentState.folderIndex].insert(number, [this](std::uint32_t n) -> const ArchiveNode& { return node(n); });
    return number;
}

void SubtreeBuilder::indexFolder(std::uint32_t parent)
{
    state_[parent].folderIndex = static_cast<std::uint32_t>(folderIndexes_.size());
    ChildIndex& index = folderIndexes_.emplace_back(node(parent).childCount_);
    for (std::uint32_t child = state_[parent].firstChild; child != none; child = state_[child].nextSibling)
        index.insert(child, [this](std::uint32_t n) -> const ArchiveNode& { return node(n); });
}

void SubtreeBuilder::linkChildren()
{
    // Children are laid out parent by parent in one array; within a parent, creation order
    // is first-appearance order.
    arena_.children.resize(arena_.nodes.size());
    std::size_t offset = 0;
    for (std::uint32_t number = 0; number < state_.size(); ++number) {
        ArchiveNode& parent = node(number);
        if (state_[number].firstChild == none)
            continue;
        parent.children_ = arena_.children.data() + offset;
        for (std::uint32_t child = state_[number].firstChild; child != none; child = state_[child].nextSibling)
            arena_.children[offset++] = &node(child);
    }
    state_ = {};
    folderIndexes_ = {};
    previousComponents_ = {};
    previousNodes_ = {};
}

void SubtreeBuilder::addUpTotals()
{
    // Every node is created after its parent, so walking the nodes backwards finishes each
    // folder before its parent needs it. Nodes below a file add up into the file's own hook,
    // which nothing reads, as aggregate never descends into a file.
    for (std::size_t i = arena_.nodes.size(); i-- > 0;) {
        const ArchiveNode& child = arena_.nodes[i];
        FolderTotals& parentTotals = const_cast<ArchiveNode*>(child.parent_)->folder_->totals;
        if (child.isDirectory_)
            addFolderTotals(parentTotals, child.folder_->totals);
        else
            addFileTotals(parentTotals, child.entry_);
    }
}

}  // namespace corvale
