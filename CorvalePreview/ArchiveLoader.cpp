#include "CorvalePreview/ArchiveLoader.h"

#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/ArchiveLister.h"
#include "ArchiveCore/ParallelWork.h"
#include "Platform/Core/PoolTask.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace corvale {

// Reads have threads of their own. On Qt's global pool, which also does painting work, a read
// could wait for a thread and landed on another one nearly every time, each with a heap of
// its own to fault in page by page: a third of a large read. Two threads let a new read start
// beside a cancelled one still winding down; sequential reads always reuse the first.
QThreadPool* ArchiveLoader::readerPool()
{
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(2);
    }
    return pool;
}

NodeRef ArchiveLoader::loadArchive(const std::filesystem::path& archive, const CancellationFlag* flag)
{
    static const bool heapsTuned = (growHeapsInLargeSteps(), true);
    (void)heapsTuned;
    return buildTree(listArchiveEntries(archive, flag));
}

namespace {

ArchiveLoader::LoadedArchive loaded(NodeRef root, NestedArchive archive, const QLocale& collationLocale)
{
    // Numbered names are in order without keys; the keys wait until a sort by another column
    // needs them.
    const bool rises = ChildSorter::risesByNumbersAlone(root->children());
    ChildSorter::NameKeys keys = rises ? ChildSorter::NameKeys() : ChildSorter::nameKeysOf(*root, collationLocale);
    return ArchiveLoader::LoadedArchive{std::move(root), rises, std::move(keys), std::move(archive)};
}

}  // namespace

void ArchiveLoader::start(QObject* context, const std::filesystem::path& archive, CancellationFlagRef flag, const QLocale& collationLocale,
                          Apply apply)
{
    runOnPool(
        readerPool(), context,
        [archive, flag, collationLocale]() -> Result {
            try {
                NodeRef root = loadArchive(archive, flag.get());
                return loaded(std::move(root), NestedArchive::ofFile(archive), collationLocale);
            } catch (...) {
                return std::current_exception();
            }
        },
        [apply = std::move(apply)](const Result& result) { apply(result); });
}

void ArchiveLoader::startInside(QObject* context, std::vector<NestedArchive> chain, NodeRef member, std::filesystem::path privateFolder,
                                CancellationFlagRef flag, const QLocale& collationLocale, Apply apply)
{
    runOnPool(
        readerPool(), context,
        [chain = std::move(chain), member = std::move(member), privateFolder = std::move(privateFolder), flag, collationLocale]() -> Result {
            try {
                NestedArchive inner = openNestedArchive(chain, *member, privateFolder, flag.get());
                NodeRef root = buildTree(listArchiveEntries(inner.bytes, flag.get()));
                if (isCancelled(flag.get()))
                    throw LibArchiveError::cancelled();
                return loaded(std::move(root), std::move(inner), collationLocale);
            } catch (...) {
                return std::current_exception();
            }
        },
        [apply = std::move(apply)](const Result& result) { apply(result); });
}

}  // namespace corvale
