#include "CorvalePreview/ArchiveLoader.h"

#include "ArchiveCore/ArchiveLister.h"
#include "ArchiveCore/ParallelWork.h"
#include "Platform/Core/PoolTask.h"

namespace corvale {

NodeRef ArchiveLoader::loadArchive(const std::filesystem::path& archive, const CancellationFlag* flag)
{
    static const bool heapsTuned = (growHeapsInLargeSteps(), true);
    (void)heapsTuned;
    return buildTree(listArchiveEntries(archive, flag));
}

void ArchiveLoader::start(QObject* context, const std::filesystem::path& archive, CancellationFlagRef flag, const QLocale& collationLocale,
                          Apply apply)
{
    runOnPool(
        context,
        [archive, flag, collationLocale]() -> Result {
            try {
                NodeRef root = loadArchive(archive, flag.get());
                // Numbered names are in order without keys; the keys wait until a sort by
                // another column needs them.
                const bool rises = ChildSorter::risesByNumbersAlone(root->children());
                ChildSorter::NameKeys keys = rises ? ChildSorter::NameKeys() : ChildSorter::nameKeysOf(*root, collationLocale);
                return LoadedArchive{std::move(root), rises, std::move(keys)};
            } catch (...) {
                return std::current_exception();
            }
        },
        [apply = std::move(apply)](const Result& result) { apply(result); });
}

}  // namespace corvale
