/*
 * Turns the state of the service registration into the words, symbol and colour flag that the
 * information window shows, and answers the window's two signals. refreshStatus is the one path to
 * the window's status: it runs at construction, whenever the application becomes active, and after
 * a new registration. It keeps no copy of the status, so each run asks the registration again. The
 * word tables are static and depend on nothing but their argument, apart from the translation.
 */
#include "Corvale/InfoWindowController.h"

#include "Corvale/AppText.h"
#include "Platform/Core/DisplayVersion.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QPointer>
#include <QUrl>

namespace corvale {

// The members are initialised in the order of their declaration, so bundle_ is filled before
// window_ is built from it. By then the parameter has been moved from, and only the member may be
// read. job is held by reference and must outlive the controller.
InfoWindowController::InfoWindowController(const ServiceRegistration& job, BundleInfo bundle, std::function<void()> registerAgain,
                                           const std::function<QMenuBar*(QWidget*)>& menuBar)
    : job_(job),
      bundle_(std::move(bundle)),
      registerAgain_(std::move(registerAgain)),
      window_(std::make_unique<InfoWindow>(versionText(bundle_), bundle_.supportPageURL(), menuBar))
{
    connect(window_.get(), &InfoWindow::registerAgainClicked, this, &InfoWindowController::openSettings);
    connect(window_.get(), &InfoWindow::supportClicked, this, &InfoWindowController::openSupport);
    // Showing a status fixes the window's size to its content. Centring works from that size, so
    // it has to come second.
    refreshStatus();
    window_->centreOnScreen();
    // The user may have fixed the registration elsewhere; coming back shows the state now.
    QPointer<InfoWindowController> weakSelf(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [weakSelf](Qt::ApplicationState state) {
        if (weakSelf && state == Qt::ApplicationActive)
            weakSelf->refreshStatus();
    });
}

InfoWindowController::~InfoWindowController() = default;

QString InfoWindowController::versionText(const BundleInfo& bundle)
{
    return AppText::tr("Version %1").arg(displayVersion(bundle.shortVersion(), bundle.buildNumber()));
}

InfoWindowController::StatusWords InfoWindowController::wordsFor(ServiceRegistration::Status status)
{
    using Status = ServiceRegistration::Status;
    // Both states that leave the switch share the words after it. There is no default branch, so a
    // compiler that checks enumerations can point out a new state here; until it has a case, it
    // too gets those words.
    switch (status) {
    case Status::enabled:
        return {QStringLiteral("checkmark.circle.fill"), true, AppText::tr("Ready to use"),
                AppText::tr("To look inside an archive, open it with Corvale Preview from your file manager’s “Open With” menu, "
                            "then extract from the preview.")};
    case Status::requiresApproval:
        return {QStringLiteral("exclamationmark.triangle.fill"), false, AppText::tr("Extraction is blocked"),
                AppText::tr("The session bus has not taken up Corvale’s background service. Choose Register Again; "
                            "if this stays, log out and back in.")};
    case Status::notRegistered:
    case Status::notFound:
        break;
    }
    return {QStringLiteral("exclamationmark.triangle.fill"), false, AppText::tr("Extraction isn’t available"),
            AppText::tr("Open Corvale again from the folder where it is installed.")};
}

InfoWindowController::StatusWords InfoWindowController::wordsWithoutSessionBus()
{
    return {QStringLiteral("exclamationmark.triangle.fill"), false, AppText::tr("Extraction isn’t available"),
            AppText::tr("No session bus is running, so the preview cannot reach Corvale. Log in to a desktop session "
                        "that starts one (on Debian, the package dbus-user-session provides it).")};
}

void InfoWindowController::refreshStatus()
{
    const StatusWords words = job_.hasSessionBus() ? wordsFor(job_.status()) : wordsWithoutSessionBus();
    window_->showStatus(words);
}

void InfoWindowController::openSettings()
{
    if (registerAgain_)
        registerAgain_();
    refreshStatus();
}

void InfoWindowController::openSupport()
{
    // A text such as help/page parses as a valid relative URL without a scheme, so validity alone
    // does not show that the desktop can open it. Such a page is left unopened, without a message.
    const QUrl page(bundle_.supportPageURL(), QUrl::StrictMode);
    if (page.isValid() && !page.scheme().isEmpty())
        QDesktopServices::openUrl(page);
}

}  // namespace corvale
