#include "CorvalePreview/host/SpacePreviewService.h"

#include "CorvalePreview/PreviewText.h"

#include <QFileInfo>
#include <QMimeDatabase>

#include <limits>

namespace corvale {

namespace {

uint gtkDirection(PreviewHost::Direction direction)
{
    switch (direction) {
    case PreviewHost::Direction::up:
        return SpacePreviewService::gtkUp;
    case PreviewHost::Direction::down:
        return SpacePreviewService::gtkDown;
    case PreviewHost::Direction::left:
        return SpacePreviewService::gtkLeft;
    case PreviewHost::Direction::right:
        break;
    }
    return SpacePreviewService::gtkRight;
}

QString displayName(const QUrl& url)
{
    const QString name = url.fileName();
    return name.isEmpty() ? url.toDisplayString() : name;
}

}  // namespace

SpacePreviewService::SpacePreviewService(PreviewHost& host, QStringList archiveTypes, DefaultHandler openWithDefault,
                                         std::chrono::milliseconds idleTime, QObject* parent)
    : QObject(parent), host_(host), archiveTypes_(std::move(archiveTypes)), openWithDefault_(std::move(openWithDefault))
{
    idleTimer_.setSingleShot(true);
    idleTimer_.setInterval(idleTime);
    connect(&idleTimer_, &QTimer::timeout, this, &SpacePreviewService::idle);
    connect(&host_, &PreviewHost::closed, this, [this] { setVisible(false); });
    connect(&host_, &PreviewHost::selectionMoveRequested, this, [this](PreviewHost::Direction direction) {
        noteActivity();
        emit selectionEvent(gtkDirection(direction));
    });
    noteActivity();
}

std::optional<WId> SpacePreviewService::x11Window(const QString& windowHandle)
{
    static const QString prefix = QStringLiteral("x11:");
    if (!windowHandle.startsWith(prefix))
        return std::nullopt;
    const QString digits = windowHandle.mid(prefix.size());
    for (QChar c : digits) {
        if (!c.isDigit() && !(c.toLower() >= u'a' && c.toLower() <= u'f'))
            return std::nullopt;
    }
    bool ok = false;
    const qulonglong id = digits.toULongLong(&ok, 16);
    // X11 ids are 32 bits; 0 is what the file manager sends when it has no window to give.
    if (!ok || id == 0 || id > std::numeric_limits<quint32>::max())
        return std::nullopt;
    return WId(id);
}

QStringList SpacePreviewService::builtInArchiveTypes()
{
    return QStringLiteral(CORVALE_ARCHIVE_MIME_TYPES).split(u',', Qt::SkipEmptyParts);
}

void SpacePreviewService::showFile(const QString& uri, const QString& windowHandle, bool closeIfAlreadyVisible)
{
    noteActivity();
    if (windowHandle != parentHandle_) {
        parentHandle_ = windowHandle;
        emit parentHandleChanged(parentHandle_);
    }
    host_.setCallerWindow(x11Window(windowHandle));
    // Space pressed again in the file manager: the preview goes, whichever file is selected.
    if (visible_ && closeIfAlreadyVisible) {
        close();
        return;
    }
    const QUrl url(uri);
    showSubject(url, subjectOf(url));
}

void SpacePreviewService::close()
{
    noteActivity();
    if (host_.isVisible())
        host_.close();
    setVisible(false);
}

SpacePreviewService::Subject SpacePreviewService::subjectOf(const QUrl& url) const
{
    if (!url.isValid() || !url.isLocalFile())
        return Subject::notLocal;
    const QFileInfo file(url.toLocalFile());
    if (file.isDir())
        return Subject::folder;
    // The name and the first bytes, as the file manager itself decides what a file is; only
    // the types the preview reads count, not types built on them (an office document is a
    // ZIP inside, and its own application shows it better).
    const QMimeDatabase types;
    const QMimeType type = types.mimeTypeForFile(file);
    // Without the desktop's type database every file is a plain stream of bytes; the preview
    // then tries each one and says in its error view what it cannot read.
    bool archive = !types.mimeTypeForName(QStringLiteral("application/zip")).isValid() || archiveTypes_.contains(type.name());
    for (const QString& alias : type.aliases())
        archive = archive || archiveTypes_.contains(alias);
    if (!file.exists())
        return archive ? Subject::archive : Subject::missing;  // the preview says in its own words that it is gone
    return archive ? Subject::archive : Subject::otherFile;
}

void SpacePreviewService::showSubject(const QUrl& url, Subject subject)
{
    if (subject == Subject::archive) {
        host_.showArchive(url.toLocalFile());
        host_.present();
        setVisible(true);
        return;
    }
    // Space on a file that is no archive: its own application opens it. While the preview is
    // up, the arrows are walking through the folder, and every file on the way is not to open
    // an application of its own.
    if (subject == Subject::otherFile && !visible_ && openWithDefault_ && openWithDefault_(url))
        return;
    say(url, subject);
}

void SpacePreviewService::say(const QUrl& url, Subject subject)
{
    const QString name = displayName(url);
    const QString walking = PreviewText::tr("Corvale’s preview shows archives. Press Space to close it, or an arrow key for the next file.");
    switch (subject) {
    case Subject::archive:
        return;
    case Subject::otherFile:
        host_.showMessage(PreviewText::tr("“%1” is not an archive").arg(name),
                          visible_ ? walking : PreviewText::tr("No application could be started to open it."));
        break;
    case Subject::folder:
        host_.showMessage(PreviewText::tr("“%1” is a folder").arg(name), walking);
        break;
    case Subject::missing:
        host_.showMessage(PreviewText::tr("“%1” can’t be found").arg(name), PreviewText::tr("It may have been moved or deleted."));
        break;
    case Subject::notLocal:
        host_.showMessage(PreviewText::tr("“%1” is not in a local folder").arg(name),
                          PreviewText::tr("Corvale’s preview can show only files stored on this computer."));
        break;
    }
    host_.present();
    setVisible(true);
}

void SpacePreviewService::setVisible(bool visible)
{
    const bool changed = visible != visible_;
    visible_ = visible;
    noteActivity();
    if (changed)
        emit visibleChanged(visible_);
}

void SpacePreviewService::noteActivity()
{
    if (visible_)
        idleTimer_.stop();
    else
        idleTimer_.start();
}

}  // namespace corvale
