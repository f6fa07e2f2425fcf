#pragma once

#include <QPointer>
#include <QTableView>

#include <vector>

namespace corvale {

class PreviewViewController;

// The browser's list: striped rows drawn behind the cells (also below the last row), whole-
// row multiple selection, and the file manager's navigation keys, which it passes to the
// controller it belongs to. Without a controller those keys do nothing.
class BrowserTableView : public QTableView {
    Q_OBJECT
public:
    explicit BrowserTableView(QWidget* parent = nullptr);

    // Weak: the controller owns the table, not the other way round.
    QPointer<PreviewViewController> browser;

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

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintStripes(const QRect& clip);
    bool handleNavigationKey(QKeyEvent* event);

    int clickedRow_ = -1;
};

}  // namespace corvale
