#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace corvale {

class QuickLookPreviewing;

// The window a system preview service would show: one controller for all the files it was
// given, one preview request per file. With several files the arrow keys switch between
// them (the controller never sees them); Space and Escape close the window. Whenever the
// shown preview goes away, by switching or by closing, the controller hears of it first.
class PreviewHost : public QWidget {
    Q_OBJECT
public:
    PreviewHost(QuickLookPreviewing* controller, QStringList files, QWidget* parent = nullptr);

    static constexpr QSize windowSize{820, 520};

    void showFile(int index);
    int currentIndex() const { return current_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool handleKey(QKeyEvent* event);
    void updateTitle();

    QuickLookPreviewing* controller_;
    QStringList files_;
    int current_ = -1;
    bool disappeared_ = false;
};

}  // namespace corvale
