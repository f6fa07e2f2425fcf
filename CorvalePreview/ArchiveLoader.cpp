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

void ArchiveLoader::start(QObject* context, const std::filesystem::path& archive, CancellationFlagRef flag, Apply apply)
{
    runOnPool(
        context,
        [archive, flag]() -> Result {
            try {
                return loadArchive(archive, flag.get());
            } catch (...) {
                return std::current_exception();
            }
        },
        [apply = std::move(apply)](const Result& result) { apply(result); });
}

}  // namespace corvale
