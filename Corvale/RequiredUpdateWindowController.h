#pragma once

#include "Corvale/RequiredUpdateWindow.h"
#include "Corvale/UpdateGate.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

namespace corvale {

class Updater;

// Holds what must be installed and answers the window's buttons: "Update" through the
// updater's framework when it can check now, otherwise the download page; the link opens
// the page and shows how to install the downloaded copy.
class RequiredUpdateWindowController : public QObject {
    Q_OBJECT
public:
    using URLOpener = std::function<bool(const QUrl&)>;

    // `openURL` opens a web page (the desktop's browser unless a test says otherwise).
    RequiredUpdateWindowController(const UpdateGate::Required& required, Updater& updater, URLOpener openURL = {},
                                   QObject* parent = nullptr);
    ~RequiredUpdateWindowController() override;

    const UpdateGate::Required& required() const { return required_; }
    RequiredUpdateWindow* window() const { return window_; }

    void update();
    void download();

signals:
    // "Quit", Ctrl+Q, or a close request from the window manager.
    void quitRequested();

private:
    UpdateGate::Required required_;
    Updater& updater_;
    URLOpener openURL_;
    // Guarded: whoever holds the application's windows may delete it first.
    QPointer<RequiredUpdateWindow> window_;
};

}  // namespace corvale
