#pragma once

#include "Platform/Core/BundleInfo.h"
#include "Platform/Core/ServiceRegistration.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QMenuBar;
class QPushButton;
class QScrollArea;
class QWidget;

namespace corvale {

class CreditFooter;
class RoleLabel;
class TintedImageView;

// The window a user sees when opening the application itself: what it does, the formats,
// the version, and above all whether extraction from the preview will work, which it reads
// from the agent's registration each time the application becomes active.
class InfoWindowController : public QObject {
    Q_OBJECT

public:
    struct StatusWords {
        QString symbol;
        bool ready = false;
        QString title;
        QString text;
    };

    // `registerAgain` registers the agent anew; the status is read again after it.
    InfoWindowController(const ServiceRegistration& job, BundleInfo bundle, std::function<void()> registerAgain,
                         const std::function<QMenuBar*(QWidget*)>& menuBar = {});
    ~InfoWindowController() override;

    QWidget* window() const { return window_.get(); }
    QScrollArea* scroller() const { return scroller_; }
    TintedImageView* statusIcon() const { return statusIcon_; }
    RoleLabel* statusTitle() const { return statusTitle_; }
    RoleLabel* statusText() const { return statusText_; }
    QPushButton* settingsButton() const { return settingsButton_; }
    CreditFooter* footer() const { return footer_; }
    RoleLabel* versionLabel() const { return version_; }

    static StatusWords wordsFor(ServiceRegistration::Status status);
    // With no session bus the registration's files say nothing about whether extraction works.
    static StatusWords wordsWithoutSessionBus();
    static QString versionText(const BundleInfo& bundle);

    void refreshStatus();
    // "Register Again": the nearest this desktop has to opening the background-items settings.
    void openSettings();
    void openSupport();

private:
    QWidget* buildContent();
    QWidget* buildStatusBox();
    void fitToContent();

    const ServiceRegistration& job_;
    BundleInfo bundle_;
    std::function<void()> registerAgain_;
    std::unique_ptr<QWidget> window_;
    QScrollArea* scroller_ = nullptr;
    TintedImageView* statusIcon_ = nullptr;
    RoleLabel* statusTitle_ = nullptr;
    RoleLabel* statusText_ = nullptr;
    QPushButton* settingsButton_ = nullptr;
    CreditFooter* footer_ = nullptr;
    RoleLabel* version_ = nullptr;
};

}  // namespace corvale
