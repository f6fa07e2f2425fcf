#include "ArchiveCore/SubtreeBuilder.h"

#include "ArchiveCore/PathComponents.h"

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
    nextSibling_.reserve(tops_.size() + expectedNodes);
    nextSibling_.resize(tops_.size(), none);
}

std::uint32_t SubtreeBuilder::add(std::uint32_t top, std::span<const std::string_view> components, bool lastIsDirectory, const ArchiveEntry* entry)
{
    previousFolder_ = none;  // addPath sets it again when it called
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

    name(current, entry);
    return current;
}

void SubtreeBuilder::name(std::uint32_t number, const ArchiveEntry* entry)
{
    // A folder entry never takes the place of an entry already there; a file entry does.
    ArchiveNode& named = node(number);
    if (entry && !(entry->isDirectory && named.entry_))
        named.entry_ = entry;
}

namespace {

struct PathEnd {
    std::string_view folderText;  // up to the last separator
    std::string_view name;        // after it; empty when that is not a name
};

PathEnd lastSeparatorOf(std::string_view path)
{
    // A plain loop: find_last_of looks each character up in the set with a call of its own.
    std::size_t after = path.size();
    while (after > 0 && path[after - 1] != '/' && path[after - 1] != '\\')
        --after;
    const std::string_view folderText = after == 0 ? std::string_view() : path.substr(0, after - 1);
    const std::string_view name = path.substr(after);
    if (name.empty() || name == "." || name == "..")
        return {folderText, {}};
    return {folderText, name};
}

}  // namespace

std::uint32_t SubtreeBuilder::addPath(std::uint32_t top, std::string_view path, std::size_t skipped, bool lastIsDirectory, const ArchiveEntry* entry)
{
    const PathEnd end = lastSeparatorOf(path);
    // The same folder text as before leads to the same folder node; only the name is new.
    // (Paths in the same folder share their first components, so also the top and whether
    // macOS metadata starts them.)
    if (!end.name.empty() && previousFolder_ != none && top == previousTop_ && end.folderText == previousFolderText_) {
        // Left out as the tree leaves it out; with no folder before it the name is also the
        // first component.
        if (end.name == ".DS_Store" || (previousFolderEmpty_ && end.name == "__MACOSX"))
            return none;
        const std::uint32_t named = findOrCreateChild(previousFolder_, end.name, lastIsDirectory);
        previousNodes_.back() = named;
        previousComponents_.back() = end.name;
        name(named, entry);
        return named;
    }

    components_.clear();
    forEachPathComponent(path, [&](std::string_view part) { components_.push_back(part); });
    if (components_.empty() || isMacMetadataPath(components_.front(), components_.back()) || components_.size() <= skipped) {
        previousFolder_ = none;
        return none;
    }
    const std::span<const std::string_view> rest = std::span(components_).subspan(skipped);
    const std::uint32_t named = add(top, rest, lastIsDirectory, entry);
    // The folder the name went into, for the next path; only when the path ended in that
    // name, not in a separator or a dot.
    const bool endsInName = !end.name.empty() && end.name == components_.back();
    previousFolder_ = endsInName ? (rest.size() >= 2 ? previousNodes_[rest.size() - 2] : top) : none;
    previousFolderText_ = end.folderText;
    previousFolderEmpty_ = components_.size() == 1;
    return named;
}

std::uint32_t SubtreeBuilder::findOrCreateChild(std::uint32_t parent, std::string_view name, bool isDirectory)
{
    ArchiveNode& parentNode = node(parent);
    if (!parentNode.folder_ || parentNode.folder_->lastChild == none)
        return createChild(parent, name, isDirectory);
    ArchiveNode::FolderData& folder = *parentNode.folder_;
    const std::uint32_t last = folder.lastChild;
    const std::string_view lastName = node(last).name_;
    if (lastName == name)
        return last;
    const bool aboveInByteOrder = lastName < name;
    const bool aboveInLengthOrder = lengthThenByteLess(lastName, name);
    const bool surelyNew = ((folder.order & risesInByteOrder) && aboveInByteOrder) || ((folder.order & risesInLengthOrder) && aboveInLengthOrder);
    if (!aboveInByteOrder)
        folder.order &= ~risesInByteOrder;
    if (!aboveInLengthOrder)
        folder.order &= ~risesInLengthOrder;
    if (!surelyNew) {
        const std::uint32_t found = findAmongChildren(parent, name);
        if (found != none)
            return found;
    }
    return createChild(parent, name, isDirectory);
}

std::uint32_t SubtreeBuilder::findAmongChildren(std::uint32_t parent, std::string_view name)
{
    ArchiveNode::FolderData& folder = folderOf(parent);
    if (folder.childIndex == none) {
        if (node(parent).childCount_ <= linearSearchLimit) {
            for (std::uint32_t child = folder.firstChild; child != none; child = nextSibling_[child]) {
                if (node(child).name_ == name)
                    return child;
            }
            return none;
        }
        indexFolder(parent);
    }
    return folderIndexes_[folder.childIndex].find(&node(parent), name, [this](std::uint32_t n) -> const ArchiveNode& { return node(n); });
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
    child.belowFile_ = !parentNode.isDirectory_ || parentNode.belowFile_;
    if (isDirectory)
        child.folder_ = &newFolderData();
    if (!parentNode.folder_) {
        // A file that later entries place children under: it needs the index hook, while
        // its totals are never read, as for any file.
        parentNode.folder_ = &newFolderData();
    }
    ++parentNode.childCount_;
    nextSibling_.push_back(none);
    ArchiveNode::FolderData& folder = *parentNode.folder_;
    if (folder.lastChild == none)
        folder.firstChild = number;
    else
        nextSibling_[folder.lastChild] = number;
    folder.lastChild = number;
    if (folder.childIndex != none)
        folderIndexes_[folder.childIndex].insert(number, [this](std::uint32_t n) -> const ArchiveNode& { return node(n); });
    return number;
}

void SubtreeBuilder::indexFolder(std::uint32_t parent)
{
    ArchiveNode::FolderData& folder = folderOf(parent);
    folder.childIndex = static_cast<std::uint32_t>(folderIndexes_.size());
    ChildIndex& index = folderIndexes_.emplace_back(node(parent).childCount_);
    for (std::uint32_t child = folder.firstChild; child != none; child = nextSibling_[child])
        index.insert(child, [this](std::uint32_t n) -> const ArchiveNode& { return node(n); });
}

void SubtreeBuilder::linkChildren()
{
    // Children are laid out parent by parent in one array; within a parent, creation order
    // is first-appearance order.
    arena_.children.resize(arena_.nodes.size());
    std::size_t offset = 0;
    for (std::uint32_t number = 0; number < nextSibling_.size(); ++number) {
        ArchiveNode& parent = node(number);
        if (!parent.folder_ || parent.folder_->firstChild == none)
            continue;
        parent.children_ = arena_.children.data() + offset;
        for (std::uint32_t child = parent.folder_->firstChild; child != none; child = nextSibling_[child])
            arena_.children[offset++] = &node(child);
    }
    nextSibling_ = {};
    folderIndexes_ = {};
    previousComponents_ = {};
    previousNodes_ = {};
}

void SubtreeBuilder::addUpTotals()
{
    // Every node is created after its parent, so walking the nodes backwards finishes each
    // folder before its parent needs it. As in aggregate, nothing below a file is counted:
    // neither in the file's parent nor in the folders under the file.
    for (std::size_t i = arena_.nodes.size(); i-- > 0;) {
        const ArchiveNode& child = arena_.nodes[i];
        if (child.belowFile_)
            continue;
        FolderTotals& parentTotals = const_cast<ArchiveNode*>(child.parent_)->folder_->totals;
        if (child.isDirectory_)
            addFolderTotals(parentTotals, child.folder_->totals);
        else
            addFileTotals(parentTotals, child.entry_);
    }
}

}  // namespace corvale
