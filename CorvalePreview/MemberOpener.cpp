/*
 * Writes one archive member into a scratch folder on the reader pool, then hands the file to a
 * launcher. An open passes through open(), the pool job and apply(), and ends in one finished
 * signal. While the job runs, flag_ marks which open is current; a new open cancels the old one
 * first, so a late result no longer matches flag_ and is dropped.
 */
#include "CorvalePreview/MemberOpener.h"

#include "CorvalePreview/ArchiveLoader.h"
#include "CorvalePreview/NodeName.h"
#include "Extraction/ScratchFolder.h"
#include "Platform/Core/Logging.h"
#include "Platform/Core/PathConversion.h"
#include "Platform/Core/PoolTask.h"

#include <QDesktopServices>

namespace corvale {

MemberOpener::MemberOpener(QObject* parent)
    : QObject(parent), launch_([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
    spinnerTimer_.setSingleShot(true);
    spinnerTimer_.setInterval(spinnerDelayMilliseconds);
    connect(&spinnerTimer_, &QTimer::timeout, this, [this] { emit spinnerWanted(name_); });
}

MemberOpener::~MemberOpener() { cancel(); }

bool MemberOpener::canOpen(const ArchiveNode& node) { return !node.isDirectory() && node.entry() && !node.entry()->isSymlink; }

void MemberOpener::open(const std::filesystem::path& archive, const NodeRef& file, std::shared_ptr<ScratchFolder> privateFolder)
{
    // Has to come before name_ changes, because cancel() reports the old open under the name still
    // held there.
    cancel();
    name_ = nameOf(*file);
    if (file->entry() && file->entry()->isEncrypted) {
        emit finished(ScratchExtraction::Outcome::passwordRequired, name_, {}, QString());
        return;
    }
    auto flag = std::make_shared<CancellationFlag>();
    flag_ = flag;
    spinnerTimer_.start();
    const std::vector<std::string> items{file->itemPath()};
    const QString shownName = name_;
    // The job works on its own copies and touches nothing of this object. The flag goes to both
    // lambdas, so apply() can tell which open a result belongs to.
    runOnPool(ArchiveLoader::readerPool(), this, [archive, items, privateFolder = std::move(privateFolder), flag] { return ScratchExtraction::run(archive, items, privateFolder->path(), flag); },
              [this, flag, shownName](const ScratchExtraction::Result& result) { apply(flag, shownName, result); });
}

void MemberOpener::cancel()
{
    if (!flag_)
        return;
    qCInfo(lcPreview) << "Opening a member cancelled";
    flag_->cancel();
    // Cleared before the signal, so isRunning() is already false in its slots and a nested
    // cancel() returns at once.
    flag_.reset();
    spinnerTimer_.stop();
    emit finished(ScratchExtraction::Outcome::cancelled, name_, {}, QString());
}

void MemberOpener::apply(const CancellationFlagRef& flag, const QString& name, const ScratchExtraction::Result& result)
{
    // A cancelled open has said its last word already; a file it still wrote stays in the
    // private folder and goes with it.
    if (flag != flag_ || flag->isCancelled())
        return;
    flag_.reset();
    spinnerTimer_.stop();
    if (result.outcome != ScratchExtraction::Outcome::written || result.written.size() != 1) {
        emit finished(result.outcome, name, result.report, QString());
        return;
    }
    const QString path = pathToQString(result.written.front());
    // A launcher that returns false is only logged: the outcome stays written and the path is
    // still passed on.
    if (!launch_(QUrl::fromLocalFile(path)))
        qCWarning(lcPreview) << "No application took the opened member";
    emit finished(ScratchExtraction::Outcome::written, name, result.report, path);
}

}  // namespace corvale
