#pragma once

#include <QTableView>

#include <vector>

namespace corvale {

// The browser's list: striped rows drawn behind the cells (also below the last row), whole-
// row multiple selection, and the file manager's navigation keys, which it reports as
// signals. The keys are taken whether or not anyone listens, so that they never fall through
// to the table's own handling.
class BrowserTableView : public QTableView {
    Q_OBJECT
public:
    explicit BrowserTableView(QWidget* parent = nullptr);

    // The row under the pointer while a double-click is handled; -1 otherwise.
    int clickedRow() const { return clickedRow_; }
    // The row the table reports as selected: the current row when it is selected, else the
    // last selected one; -1 without a selection.
    int selectedRow() const;
    std::vector<int> selectedRowsAscending() const;

    // Opacity of the label colour in the stripes.
    static constexpr double stripeAlpha = 0.05;

signals:
    // A double-click, wherever it lands (the controller's double action).
    void doubleAction();
    // Return, Enter, Ctrl+Down: open the selected row.
    void openRequested();
    // Ctrl+O: open the selected file with the desktop's application for it.
    void openWithApplicationRequested();
    // A right-click or the menu key, at this point of the screen; the row under a click is
    // selected by then.
    void contextMenuRequested(const QPoint& globalPosition);
    // The selected rows are being dragged; whoever listens runs the drag.
    void dragRequested();
    // Ctrl+[, Alt+Left or Backspace, Ctrl+] or Alt+Right: one step through the history.
    void backRequested();
    void forwardRequested();
    // Ctrl+Up or Alt+Up: the enclosing folder.
    void upRequested();
    // The width changed; the Name column takes up the difference.
    void resized();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Home and End go to the first and the last row, as in a list.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintStripes(const QRect& clip);
    bool handleNavigationKey(QKeyEvent* event);
    bool selectFromNothing(QKeyEvent* event);

    int clickedRow_ = -1;
};

}  // namespace corvale
