#include "CorvalePreview/BrowserTableView.h"

#include "Platform/Gui/Colors.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace corvale {

BrowserTableView::BrowserTableView(QWidget* parent) : QTableView(parent)
{
    setShowGrid(false);
    setAlternatingRowColors(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFocusPolicy(Qt::StrongFocus);
    // Rows go out to file managers; nothing comes in.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    verticalHeader()->hide();
    // Fixed rows: the header never asks the model for a row's size, whatever the row count.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
}

int BrowserTableView::selectedRow() const
{
    const QItemSelectionModel* selection = selectionModel();
    if (!selection || !selection->hasSelection())
        return -1;
    // The current row can be unselected, for instance after a Ctrl+click that deselects it. With
    // row 5 current but only 2 and 7 selected, the result is 7, the highest selected row.
    const QModelIndex current = selection->currentIndex();
    if (current.isValid() && selection->isRowSelected(current.row(), QModelIndex()))
        return current.row();
    const std::vector<int> rows = selectedRowsAscending();
    return rows.empty() ? -1 : rows.back();
}

std::vector<int> BrowserTableView::selectedRowsAscending() const
{
    std::vector<int> rows;
    const QItemSelectionModel* selection = selectionModel();
    if (!selection)
        return rows;
    // The ranges are rows already; walking them avoids one index per selected cell.
    for (const QItemSelectionRange& range : selection->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    // Ranges need not come in row order, and two may cover different columns of one row. Ranges
    // 7-8 and 2-3 give 7, 8, 2, 3 and leave here as 2, 3, 7, 8.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool BrowserTableView::handleNavigationKey(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool command = modifiers & Qt::ControlModifier;
    // Alt with the arrows is the Linux file managers' habit for the same moves.
    const bool alt = modifiers & Qt::AltModifier;
    enum class Action { none, open, openWithApplication, back, forward, up } action = Action::none;

    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        action = Action::open;
    else if (command && key == Qt::Key_BracketLeft)
        action = Action::back;
    else if (command && key == Qt::Key_BracketRight)
        action = Action::forward;
    else if (command && key == Qt::Key_Down)
        action = Action::open;
    else if (command && key == Qt::Key_Up)
        action = Action::up;
    // Return keeps showing a file in the pane; Ctrl+O is the file managers' Open.
    else if (command && !alt && key == Qt::Key_O)
        action = Action::openWithApplication;
    else if (alt && !command && key == Qt::Key_Left)
        action = Action::back;
    else if (alt && !command && key == Qt::Key_Right)
        action = Action::forward;
    else if (alt && !command && key == Qt::Key_Up)
        action = Action::up;
    // Backspace goes back in the Linux file managers.
    else if (!command && !alt && key == Qt::Key_Backspace)
        action = Action::back;

    if (action == Action::none)
        return false;
    event->accept();
    switch (action) {
    case Action::open: emit openRequested(); break;
    case Action::openWithApplication: emit openWithApplicationRequested(); break;
    case Action::back: emit backRequested(); break;
    case Action::forward: emit forwardRequested(); break;
    case Action::up: emit upRequested(); break;
    case Action::none: break;
    }
    return true;
}

// With nothing selected, the current row Qt keeps (the first one, once the table had the
// focus) is no starting point: Down would skip that row, and Up or Home at it would do
// nothing. A list starts at its first row going down and at its last going up.
bool BrowserTableView::selectFromNothing(QKeyEvent* event)
{
    const QItemSelectionModel* selection = selectionModel();
    if (!model() || !selection || selection->hasSelection())
        return false;
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const int rows = model()->rowCount();
    int row = -1;
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Home: row = 0; break;
    case Qt::Key_Up:
    case Qt::Key_End: row = rows - 1; break;
    default: return false;
    }
    event->accept();
    if (row < 0)
        return true;
    const QModelIndex target = model()->index(row, std::max(0, currentIndex().column()));
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(target);
    return true;
}

void BrowserTableView::keyPressEvent(QKeyEvent* event)
{
    if (!handleNavigationKey(event) && !selectFromNothing(event))
        QTableView::keyPressEvent(event);
}

QModelIndex BrowserTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if ((cursorAction == MoveHome || cursorAction == MoveEnd) && model() && model()->rowCount() > 0) {
        // Without a current index the column is -1, so it is raised to 0 to give a valid target.
        // An empty model skips this branch, as it has no row to go to.
        const int column = std::max(0, currentIndex().column());
        return model()->index(cursorAction == MoveHome ? 0 : model()->rowCount() - 1, column);
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

void BrowserTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    // Below the last row indexAt() is invalid and the row is -1, yet the signal is still sent. A
    // slot must read clickedRow() during a direct call; a queued one would find it reset.
    clickedRow_ = indexAt(event->position().toPoint()).row();
    emit doubleAction();
    clickedRow_ = -1;
}

void BrowserTableView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    emit contextMenuRequested(event->globalPos());
}

void BrowserTableView::startDrag(Qt::DropActions)
{
    if (selectionModel() && selectionModel()->hasSelection())
        emit dragRequested();
}

void BrowserTableView::paintStripes(const QRect& clip)
{
    const int height = verticalHeader()->defaultSectionSize();
    if (height <= 0)
        return;
    QPainter painter(viewport());
    const QColor stripe = Colors::withAlpha(Colors::label(palette()), stripeAlpha);
    // Rows are counted in content coordinates so that the stripes scroll with them.
    const int offset = verticalOffset();
    // With a height of 20, an offset of 30 and a clip from 0 to 99, counting starts at row 30 / 20
    // = 1, drawn at y = -10; rows 3 and 5 follow at 30 and 70. The clip alone ends the loop, not
    // the row count, which carries the stripes below the last row.
    int row = std::max(0, (clip.top() + offset) / height);
    while (clip.bottom() + offset >= row * height) {
        if (row % 2 == 1)
            painter.fillRect(QRect(clip.left(), row * height - offset, clip.width(), height), stripe);
        ++row;
    }
}

void BrowserTableView::paintEvent(QPaintEvent* event)
{
    // The stripes come first or they would tint the cells. Their painter is closed on return,
    // before the base class opens its own on the same viewport.
    paintStripes(event->rect());
    QTableView::paintEvent(event);
}

void BrowserTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // Sent after the base class has handled the new size, and for changes of height alone as well.
    emit resized();
}

}  // namespace corvale
