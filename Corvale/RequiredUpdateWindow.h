#pragma once

#include "Corvale/UpdateGate.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace corvale {

class LinkButton;
class ProminentButton;
class ReleaseNotesBox;
class RoleLabel;
class Updater;

// The window that says this build may no longer be used: the version to install, the notes
// of the newer releases, "Quit" and "Update", and the download page when there is one. It
// has no close button; closing it any other way is quitting. It only builds and signals.
class RequiredUpdateWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int stackWidth = 460;
    static constexpr int iconSize = 72;

    explicit RequiredUpdateWindow(const UpdateGate::Required& required, QWidget* parent = nullptr);

    QLabel* icon() const { return icon_; }
    RoleLabel* title() const { return title_; }
    RoleLabel* explanation() const { return explanation_; }
    ReleaseNotesBox* notesBox() const { return notesBox_; }
    QPushButton* quitButton() const { return quitButton_; }
    ProminentButton* updateButton() const { return updateButton_; }
    LinkButton* downloadLink() const { return downloadLink_; }
    RoleLabel* downloadHint() const { return downloadHint_; }

    // Lays the content out again and takes its size, keeping the window's origin.
    void fitToContent();

signals:
    void updateClicked();
    void downloadClicked();
    void quitClicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildButtons();
    QWidget* buildDownload();

    QVBoxLayout* stack_;
    QLabel* icon_;
    RoleLabel* title_;
    RoleLabel* explanation_;
    ReleaseNotesBox* notesBox_ = nullptr;
    QPushButton* quitButton_ = nullptr;
    ProminentButton* updateButton_ = nullptr;
    LinkButton* downloadLink_ = nullptr;
    RoleLabel* downloadHint_ = nullptr;
};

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
    RoleLabel* downloadHint() const;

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
