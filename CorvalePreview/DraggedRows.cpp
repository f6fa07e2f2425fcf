#include "CorvalePreview/DraggedRows.h"

#include "CorvalePreview/ArchiveLoader.h"
#include "Extraction/ScratchFolder.h"
#include "Platform/Core/PathConversion.h"

#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace corvale {

DraggedRows::DraggedRows(const std::filesystem::path& archive, std::vector<std::string> items, std::shared_ptr<ScratchFolder> privateFolder)
    : flag_(std::make_shared<CancellationFlag>())
{
    // The archive reads' threads: the write is one of them.
    write_ = QtConcurrent::run(ArchiveLoader::readerPool(), [archive, items = std::move(items), privateFolder = std::move(privateFolder), flag = flag_] {
        return ScratchExtraction::run(archive, items, privateFolder->path(), flag);
    });
}

// A drop target may still copy what was written: the files stay with the private folder.
DraggedRows::~DraggedRows() = default;

QStringList DraggedRows::formats() const { return {QString::fromLatin1(uriListType)}; }

bool DraggedRows::hasFormat(const QString& mimeType) const { return mimeType == QLatin1String(uriListType); }

QVariant DraggedRows::retrieveData(const QString& mimeType, QMetaType) const
{
    if (mimeType != QLatin1String(uriListType))
        return {};
    // The drop target copies the files as soon as it has their names: they must be whole.
    write_.waitForFinished();
    const ScratchExtraction::Result written = write_.result();
    if (written.outcome != ScratchExtraction::Outcome::written)
        return {};
    QByteArray list;
    for (const std::filesystem::path& path : written.written)
        list += QUrl::fromLocalFile(pathToQString(path)).toEncoded() + "\r\n";
    return list;
}

}  // namespace corvale
