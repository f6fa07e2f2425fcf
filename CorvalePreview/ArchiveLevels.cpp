#include "CorvalePreview/ArchiveLevels.h"

#include <algorithm>

namespace corvale {

namespace {

const ArchiveNode* topOf(const ArchiveNode* node)
{
    while (node && node->parent())
        node = node->parent();
    return node;
}

// The folders from the top level of a tree down to `node`, the root left out.
std::vector<const ArchiveNode*> foldersDownTo(const ArchiveNode* node)
{
    std::vector<const ArchiveNode*> chain;
    for (; node && node->parent(); node = node->parent())
        chain.push_back(node);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

}  // namespace

NodeRef ArchiveLevels::restart(NestedArchive file, const NodeRef& tree)
{
    levels_.clear();
    auto level = std::make_shared<const Level>(Level{std::move(file), tree, {}, 0});
    levels_.push_back(level);
    return rootOf(level);
}

NodeRef ArchiveLevels::enter(NestedArchive archive, const NodeRef& tree, const NodeRef& member)
{
    const LevelRef outer = levelOf(member.get());
    auto level = std::make_shared<const Level>(Level{std::move(archive), tree, member, outer ? outer->depth + 1 : 1});
    std::erase_if(levels_, [](const std::weak_ptr<const Level>& known) { return known.expired(); });
    levels_.push_back(level);
    return rootOf(level);
}

ArchiveLevels::LevelRef ArchiveLevels::levelOf(const ArchiveNode* node) const
{
    const ArchiveNode* top = topOf(node);
    if (!top)
        return {};
    for (const auto& known : levels_) {
        if (LevelRef level = known.lock(); level && level->tree.get() == top)
            return level;
    }
    return {};
}

NodeRef ArchiveLevels::rootOf(const LevelRef& level)
{
    return level ? NodeRef(level, level->tree.get()) : NodeRef();
}

std::vector<NestedArchive> ArchiveLevels::chainTo(const LevelRef& level) const
{
    std::vector<NestedArchive> chain;
    for (LevelRef at = level; at; at = at->member ? levelOf(at->member.get()) : LevelRef())
        chain.push_back(at->archive);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

std::vector<ArchiveLevels::PathStep> ArchiveLevels::pathTo(const NodeRef& folder) const
{
    std::vector<PathStep> steps;
    LevelRef level = levelOf(folder.get());
    const bool inside = level && level->member;
    // Gathered from the folder upwards, one level at a time, and turned round at the end.
    for (NodeRef at = folder; at;) {
        const std::vector<const ArchiveNode*> folders = foldersDownTo(at.get());
        for (auto node = folders.rbegin(); node != folders.rend(); ++node)
            steps.push_back({std::string((*node)->name()), shareNode(at, *node), {}, false});
        if (!level || !level->member)
            break;
        // The archive's own step, to its root, stands where its member stands in the level
        // around it.
        steps.push_back({level->archive.name, rootOf(level), level->member, true});
        at = shareNode(level->member, level->member->parent());
        level = levelOf(at.get());
    }
    // Inside another archive the file itself is a step too, or its root could only be
    // reached through the badge, which stands for the archive shown.
    if (inside && level)
        steps.push_back({level->archive.name, rootOf(level), {}, true});
    std::reverse(steps.begin(), steps.end());
    return steps;
}

NodeRef ArchiveLevels::enclosingFolder(const NodeRef& folder) const
{
    if (!folder)
        return {};
    if (folder->parent())
        return shareNode(folder, folder->parent());
    const LevelRef level = levelOf(folder.get());
    if (!level || !level->member)
        return {};
    return shareNode(level->member, level->member->parent());
}

}  // namespace corvale
