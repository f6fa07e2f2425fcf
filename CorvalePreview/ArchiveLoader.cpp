#include "CorvalePreview/ArchiveLoader.h"

#include "ArchiveCore/ArchiveLister.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace corvale {

NodeRef ArchiveLoader::loadArchive(const std::filesystem::path& archive, const CancellationFlag* flag)
{
    return buildTree(listArchiveEntries(archive, flag));
}

void ArchiveLoader::start(QObject* context, const std::filesystem::path& archive, CancellationFlagRef flag, Apply apply)
{
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcher<Result>::finished, watcher, [watcher, apply = std::move(apply)] {
        const Result result = watcher->result();
        watcher->deleteLater();
        apply(result);
    });
    watcher->setFuture(QtConcurrent::run([archive, flag]() -> Result {
        try {
            return loadArchive(archive, flag.get());
        } catch (...) {
            return std::current_exception();
        }
    }));
}

}  // namespace corvale
