#pragma once

#include "Corvale/UpdateGate.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace corvale {

class LinkButton;
class ProminentButton;
class ReleaseNotesBox;
class RoleLabel;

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
    // How to install the downloaded copy, under the link, once the page has been opened.
    void showDownloadHint();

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

}  // namespace corvale
