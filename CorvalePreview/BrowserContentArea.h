#pragma once

#include <QPointer>
#include <QVector>
#include <QWidget>

namespace corvale {

// The rounded area that holds the list and what replaces it. It places its children by hand
// because two of them trade places: the list ends either at the area's trailing edge (pane
// closed) or at the picture pane's leading edge (pane open). Overlays (spinner, error view,
// prompt, welcome hint) are centred; the pane toggle sits in the column-header strip.
class BrowserContentArea : public QWidget {
    Q_OBJECT
public:
    explicit BrowserContentArea(QWidget* parent = nullptr);

    static constexpr double cornerRadius = 12;
    static constexpr double backgroundAlpha = 0.75;
    static constexpr int paneWidth = 260;
    static constexpr int statusBarHeight = 28;
    static constexpr int overlayMargin = 40;
    static constexpr int toggleTrailing = 8;

    void setList(QWidget* list) { list_ = list; }
    void setPane(QWidget* pane) { pane_ = pane; }
    void setSeparator(QWidget* separator) { separator_ = separator; }
    void setStatusBar(QWidget* statusBar) { statusBar_ = statusBar; }
    void setToggle(QWidget* toggle, int headerHeight);
    // Centred; at most the list's width less the margin when `limitWidth` is set.
    void addOverlay(QWidget* overlay, bool limitWidth);

    // Which of the two trailing edges holds the list.
    void setPaneOpen(bool open);
    bool isPaneOpen() const { return paneOpen_; }
    QRect listRect() const;
    // Places every child again; overlays whose texts changed ask for this.
    void relayout();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    class Corners;

    QPointer<QWidget> list_, pane_, separator_, statusBar_, toggle_;
    struct Overlay {
        QPointer<QWidget> widget;
        bool limitWidth;
    };
    QVector<Overlay> overlays_;
    Corners* corners_;
    int headerHeight_ = 28;
    bool paneOpen_ = false;
};

}  // namespace corvale
