/*
 * Turns the clicks in the required-update window into actions. An update click goes to the update
 * framework if it can check at that moment, otherwise to download(), which opens the page and
 * reveals the hint. Quitting is only passed on as quitRequested().
 */
#include "Corvale/RequiredUpdateWindowController.h"

#include "Corvale/Updater.h"

#include <QDesktopServices>

namespace corvale {

// An empty `openURL` is replaced here, so download() can call openURL_ untested. The window gets
// no parent; the destructor deletes it.
RequiredUpdateWindowController::RequiredUpdateWindowController(const UpdateGate::Required& required, Updater& updater,
                                                               URLOpener openURL, QObject* parent)
    : QObject(parent), required_(required), updater_(updater),
      openURL_(openURL ? std::move(openURL) : URLOpener([](const QUrl& url) { return QDesktopServices::openUrl(url); })),
      window_(new RequiredUpdateWindow(required))
{
    connect(window_, &RequiredUpdateWindow::updateClicked, this, &RequiredUpdateWindowController::update);
    connect(window_, &RequiredUpdateWindow::downloadClicked, this, &RequiredUpdateWindowController::download);
    connect(window_, &RequiredUpdateWindow::quitClicked, this, &RequiredUpdateWindowController::quitRequested);
}

RequiredUpdateWindowController::~RequiredUpdateWindowController() { delete window_; }

void RequiredUpdateWindowController::update()
{
    if (UpdateController* controller = updater_.controller()) {
        // Started before it is asked whether it can check, so the answer is that of a started
        // updater.
        updater_.start();
        if (controller->canCheckForUpdates()) {
            controller->checkForUpdates();
            return;
        }
    }
    download();
}

void RequiredUpdateWindowController::download()
{
    // update() can also arrive here when no page was given.
    if (!required_.download)
        return;
    // A page that does not open is not reported: the hint still says what to do with it.
    openURL_(*required_.download);
    if (window_)
        window_->showDownloadHint();
}

}  // namespace corvale
