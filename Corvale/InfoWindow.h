#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QMenuBar;
class QPushButton;
class QScrollArea;

namespace corvale {

class CreditFooter;
class RoleLabel;
class TintedImageView;

// The information window's widgets: what the application does, the formats, the version,
// the status of extraction from the preview and the credit footer. It builds and signals;
// its controller decides which status it shows.
class InfoWindow : public QWidget {
    Q_OBJECT
public:
    struct Status {
        QString symbol;
        bool ready = false;
        QString title;
        QString text;
    };

    // `menuBar` makes the application's menu for the window, when it has one.
    InfoWindow(const QString& versionText, const QString& supportPage, const std::function<QMenuBar*(QWidget*)>& menuBar = {});

    // Takes the status's words and symbol, and the size the longer or shorter text needs.
    void showStatus(const Status& status);
    void centreOnScreen();

    QScrollArea* scroller() const { return scroller_; }
    TintedImageView* statusIcon() const { return statusIcon_; }
    RoleLabel* statusTitle() const { return statusTitle_; }
    RoleLabel* statusText() const { return statusText_; }
    QPushButton* settingsButton() const { return settingsButton_; }
    CreditFooter* footer() const { return footer_; }
    RoleLabel* versionLabel() const { return version_; }

signals:
    void registerAgainClicked();
    void supportClicked();

private:
    QWidget* buildContent(const QString& versionText, const QString& supportPage);
    QWidget* buildStatusBox();
    void fitToContent();

    QScrollArea* scroller_ = nullptr;
    TintedImageView* statusIcon_ = nullptr;
    RoleLabel* statusTitle_ = nullptr;
    RoleLabel* statusText_ = nullptr;
    QPushButton* settingsButton_ = nullptr;
    CreditFooter* footer_ = nullptr;
    RoleLabel* version_ = nullptr;
};

}  // namespace corvale
