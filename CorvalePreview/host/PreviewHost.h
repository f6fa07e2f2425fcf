#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QWindow;

namespace corvale {

class QuickLookPreviewing;

// The window a system preview service would show: one controller for all the files it was
// given, one preview request per file. With several files the arrow keys switch between
// them (the controller never sees them); Space and Escape close the window. Whenever the
// shown preview goes away, by switching, by a message in its place or by closing, the
// controller hears of it first.
//
// Opened for a file manager, the file manager owns the list of files: every arrow key is
// reported to it, and it answers with the next file to show.
class PreviewHost : public QWidget {
    Q_OBJECT
public:
    enum class ArrowKeys { switchFiles, reportToCaller };
    enum class Direction { up, down, left, right };

    PreviewHost(QuickLookPreviewing* controller, QStringList files, QWidget* parent = nullptr,
                ArrowKeys arrowKeys = ArrowKeys::switchFiles);
    ~PreviewHost() override;

    static constexpr QSize windowSize{820, 520};
    // The first size: `wanted`, within the available area of the screen less the window
    // manager's title bar above it.
    static QSize fittedSize(QSize wanted, QSize available, int titleBarHeight);

    void showFile(int index);
    int currentIndex() const { return current_; }
    // From now on the window shows this one archive.
    void showArchive(const QString& path);
    // A short text in place of the preview, for what the window cannot show.
    void showMessage(const QString& title, const QString& detail);
    bool showsMessage() const;

    // The window of the program that asked for the preview (an X11 window id): ours belongs
    // to it, so the window manager keeps it above and opens it over it. None, or a platform
    // without foreign windows: a window of its own.
    void setCallerWindow(std::optional<WId> caller);
    // Shows, raises and activates the window.
    void present();

signals:
    void selectionMoveRequested(PreviewHost::Direction direction);
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool handleKey(QKeyEvent* event);
    bool moveSelection(int step, Direction direction);
    void previewPath(const QString& path);
    void endShownPreview();
    void updateTitle();

    QuickLookPreviewing* controller_;
    QWidget* view_;
    QWidget* messageView_;
    QLabel* messageTitle_;
    QLabel* messageDetail_;
    QStringList files_;
    ArrowKeys arrowKeys_;
    int current_ = -1;
    // Between a preview request and the controller's viewWillDisappear.
    bool previewShown_ = false;
    std::optional<WId> callerId_;
    std::unique_ptr<QWindow> caller_;
};

}  // namespace corvale
