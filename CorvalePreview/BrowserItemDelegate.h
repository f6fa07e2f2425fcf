#pragma once

#include "Platform/Gui/FinderListStyle.h"

#include <QFont>
#include <QStyledItemDelegate>

namespace corvale {

// Draws the browser's cells as the file manager's list view does: the Name column with its
// icon 20 points in and the text 6 points after it, the others inset by 2 points, every text
// truncated in the middle; the name in the label colour, the rest in the secondary one.
class BrowserItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    BrowserItemDelegate(const FinderListStyle& style, QObject* parent = nullptr);

    static constexpr int iconLeading = 20;
    static constexpr int iconTextGap = 6;
    static constexpr int textInset = 2;
    // The gap a native table keeps between columns, on the trailing side of each cell.
    static constexpr int intercellSpacing = 3;

    const QFont& cellFont() const { return font_; }
    // The larger of the icon and the font's line, plus 4 points.
    int rowHeight() const { return rowHeight_; }
    QRect iconRect(const QRect& cell) const;
    QRect textRect(const QRect& cell, int column) const;
    // Names keep both ends; a kind is a phrase ("Plain text document") and reads from its start.
    static Qt::TextElideMode elideMode(int column);

    // The cell's text as drawn in `width`: the text itself when it fits, else its first
    // shorter form that fits (a date keeps its year before anything is cut), else the
    // shortest form truncated.
    QString fittedText(const QModelIndex& index, int width) const;
    // How wide a column has to be to show `text` in full.
    int columnWidthFor(const QString& text) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintSelection(QPainter* painter, const QStyleOptionViewItem& option) const;

    FinderListStyle style_;
    QFont font_;
    int rowHeight_;
};

}  // namespace corvale
