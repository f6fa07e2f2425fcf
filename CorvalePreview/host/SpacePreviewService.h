#pragma once

#include "CorvalePreview/host/PreviewHost.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace corvale {

// What GNOME Files asks of its previewer, answered with the preview host's window: show a
// file (or close, when asked to toggle), close, and tell the file manager which way the
// arrow keys move its selection; it answers with the next file. Archives get the preview.
// A file that is no archive goes to its own application when no preview is up, or is named
// in the window when one is (the arrows pass over such files), so nobody is left with a
// window that cannot show what was asked. Nothing here knows the bus; the adaptor does.
class SpacePreviewService : public QObject {
    Q_OBJECT
public:
    // GTK's direction numbers, which the file manager reads from the selection event.
    enum GtkDirection : uint { gtkUp = 2, gtkDown = 3, gtkLeft = 4, gtkRight = 5 };

    using DefaultHandler = std::function<bool(const QUrl& file)>;

    // `archiveTypes`: the MIME types the preview reads. `openWithDefault` starts the
    // desktop's own application for a file and says whether it did.
    SpacePreviewService(PreviewHost& host, QStringList archiveTypes, DefaultHandler openWithDefault,
                        std::chrono::milliseconds idleTime, QObject* parent = nullptr);

    void showFile(const QString& uri, const QString& windowHandle, bool closeIfAlreadyVisible);
    void close();

    bool visible() const { return visible_; }
    // The window handle of the latest request: the window the preview belongs to.
    QString parentHandle() const { return parentHandle_; }

    // "x11:" and a hexadecimal window id, as the file manager writes it; none for anything
    // else (a Wayland handle, an empty or malformed one).
    static std::optional<WId> x11Window(const QString& windowHandle);
    // The MIME types of the preview's desktop entry, built in.
    static QStringList builtInArchiveTypes();

signals:
    void visibleChanged(bool visible);
    void parentHandleChanged(const QString& handle);
    void selectionEvent(uint direction);
    // Nothing on screen and no request for the idle time: the service may end.
    void idle();

private:
    enum class Subject { archive, otherFile, folder, missing, notLocal };
    Subject subjectOf(const QUrl& url) const;
    void showSubject(const QUrl& url, Subject subject);
    void say(const QUrl& url, Subject subject);
    void setVisible(bool visible);
    void noteActivity();

    PreviewHost& host_;
    QStringList archiveTypes_;
    DefaultHandler openWithDefault_;
    QTimer idleTimer_;
    bool visible_ = false;
    QString parentHandle_;
};

}  // namespace corvale
