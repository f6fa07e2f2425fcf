#pragma once

#include <QHash>
#include <QHeaderView>

namespace corvale {

// The browser table's column header in the file manager's manner: each title in the small
// system font, bold and in the label colour for the column that sorts (the section with the
// sort indicator), regular and secondary for the others; a section's title may start
// `indent` points further right so that it lines up with text beside icons.
class FinderHeaderCell : public QHeaderView {
    Q_OBJECT
public:
    explicit FinderHeaderCell(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

    void setIndent(int logicalIndex, double indent);
    double indent(int logicalIndex) const;
    void setSortKey(int logicalIndex, const QString& key);
    QString sortKey(int logicalIndex) const;
    // The sort key of the sorting section; empty without a sort indicator.
    QString activeSortKey() const;
    bool isActive(int logicalIndex) const;

    // Space between a section's edge and its title, before the indent.
    static constexpr double titlePadding = 4;
    static constexpr int preferredHeight = 28;

    // The title's font and colour for a section as it is drawn now.
    QFont titleFont(int logicalIndex) const;
    QColor titleColor(int logicalIndex) const;
    // Where the title goes inside a section's rectangle: moved right and narrowed by the
    // padding and indent, never below zero width.
    QRectF titleRect(int logicalIndex, const QRect& sectionRect) const;
    // Where the sort indicator of a section goes, kept out of the trailing reserve.
    QRectF indicatorRect(const QRect& sectionRect) const;
    // Width at the header's trailing end that something laid over it (the picture pane's
    // toggle) needs: the indicator never goes there.
    void setTrailingReserve(int width);
    int trailingReserve() const { return trailingReserve_; }

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent* event) override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    QHash<int, double> indents_;
    QHash<int, QString> sortKeys_;
    int trailingReserve_ = 0;
};

}  // namespace corvale
