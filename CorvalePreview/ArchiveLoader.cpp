#include "CorvalePreview/ArchiveLoader.h"

#include "ArchiveCore/LibArchiveReader.h"
#include "ArchiveCore/ZipDirectoryReader.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace corvale {

bool ArchiveLoader::isZip(const std::filesystem::path& archive)
{
    std::string extension = archive.extension().string();
    for (char& c : extension)
        c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return extension == ".zip";
}

NodeRef ArchiveLoader::loadArchive(const std::filesystem::path& archive, const CancellationFlag* flag)
{
    if (isZip(archive))
        return buildTree(readZipDirectory(archive));
    return buildTree(listArchive(archive, isRawStream(archive), flag));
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
