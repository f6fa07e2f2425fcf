#pragma once

#include "Corvale/InfoWindow.h"
#include "Platform/Core/BundleInfo.h"
#include "Platform/Core/ServiceRegistration.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QMenuBar;
class QWidget;

namespace corvale {

// The window a user sees when opening the application itself: what it does, the formats,
// the version, and above all whether extraction from the preview will work, which it reads
// from the agent's registration each time the application becomes active.
class InfoWindowController : public QObject {
    Q_OBJECT

public:
    using StatusWords = InfoWindow::Status;

    // `registerAgain` registers the agent anew; the status is read again after it.
    InfoWindowController(const ServiceRegistration& job, BundleInfo bundle, std::function<void()> registerAgain,
                         const std::function<QMenuBar*(QWidget*)>& menuBar = {});
    ~InfoWindowController() override;

    InfoWindow* window() const { return window_.get(); }

    static StatusWords wordsFor(ServiceRegistration::Status status);
    // With no session bus the registration's files say nothing about whether extraction works.
    static StatusWords wordsWithoutSessionBus();
    static QString versionText(const BundleInfo& bundle);

    void refreshStatus();
    // "Register Again": the nearest this desktop has to opening the background-items settings.
    void openSettings();
    void openSupport();

private:
    const ServiceRegistration& job_;
    BundleInfo bundle_;
    std::function<void()> registerAgain_;
    std::unique_ptr<InfoWindow> window_;
};

}  // namespace corvale
