/*
 * Serves a flat list of archive nodes to a table view as four columns of text, alignment and, for
 * names, an icon. setItems() swaps in a list that is already sorted; after that the view pulls one
 * cell at a time through data(), which finds the node with nodeAt() and takes its text from
 * cellText(). One constant table describes the columns, and both cells and headers read it by
 * column number.
 */
#include "CorvalePreview/BrowserTableModel.h"

#include "CorvalePreview/NodeName.h"
#include "CorvalePreview/PreviewText.h"
#include "Platform/Core/SizeText.h"

#include <QCoreApplication>

#include <array>

namespace corvale {

namespace {

// Indexed by the Column enum, so the order here must match it. The numbers are width,
// paneOpenWidth and minimumWidth: Date Modified takes 170, or 130 while the pane is open, and has
// a minimum of 60. Titles are only marked for translation here; columnTitle() looks them up.
const std::array<BrowserTableModel::ColumnInfo, BrowserTableModel::columnCount_> columns{{
    {"name", QT_TRANSLATE_NOOP("CorvalePreview", "Name"), 340, 340, 160, Qt::AlignLeft | Qt::AlignVCenter},
    {"date", QT_TRANSLATE_NOOP("CorvalePreview", "Date Modified"), 170, 130, 60, Qt::AlignLeft | Qt::AlignVCenter},
    {"size", QT_TRANSLATE_NOOP("CorvalePreview", "Size"), 90, 90, 60, Qt::AlignRight | Qt::AlignVCenter},
    {"kind", QT_TRANSLATE_NOOP("CorvalePreview", "Kind"), 160, 120, 60, Qt::AlignLeft | Qt::AlignVCenter},
}};

}  // namespace

// The index is not checked: it must be 0 to 3, so test the -1 of columnForIdentifier() before
// passing it on.
const BrowserTableModel::ColumnInfo& BrowserTableModel::column(int column)
{
    return columns[std::size_t(column)];
}

QString BrowserTableModel::columnTitle(int column)
{
    return PreviewText::tr(columns[std::size_t(column)].title);
}

int BrowserTableModel::columnForIdentifier(const QString& identifier)
{
    for (int i = 0; i < columnCount_; ++i) {
        if (identifier == QLatin1String(columns[std::size_t(i)].identifier))
            return i;
    }
    return -1;
}

BrowserTableModel::BrowserTableModel(NodeKinds& kinds, const DateFormatter& dates, QObject* parent)
    : QAbstractTableModel(parent), kinds_(kinds), dates_(dates)
{
}

void BrowserTableModel::setItems(std::vector<const ArchiveNode*> items)
{
    beginResetModel();
    items_ = std::move(items);
    endResetModel();
}

const ArchiveNode* BrowserTableModel::nodeAt(int row) const
{
    // Every row the view reports is checked against the list before use.
    if (row < 0 || std::size_t(row) >= items_.size())
        return nullptr;
    return items_[std::size_t(row)];
}

int BrowserTableModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children; a valid parent must report none, or the table would look like a tree.
    return parent.isValid() ? 0 : int(items_.size());
}

int BrowserTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant BrowserTableModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row -1, for which nodeAt() gives null, so it ends in an empty value.
    const ArchiveNode* node = nodeAt(index.row());
    if (!node || index.column() < 0 || index.column() >= columnCount_)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(*node, index.column());
    case Qt::DecorationRole:
        if (index.column() == nameColumn)
            return kinds_.iconFor(*node);
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(columns[std::size_t(index.column())].alignment);
    case shorterTextsRole:
        // The same condition under which cellText() shows a date; the "--" placeholder has no
        // shorter forms.
        if (index.column() == dateColumn && node->entry() && node->entry()->modified)
            return dates_.shorterTexts(node->entry()->modified.value());
        return {};
    default:
        return {};
    }
}

QString BrowserTableModel::cellText(const ArchiveNode& node, int column) const
{
    static const QString none = QStringLiteral("--");
    switch (column) {
    case nameColumn:
        return nameOf(node);
    case dateColumn: {
        const ArchiveEntry* entry = node.entry();
        return entry && entry->modified ? dates_.text(entry->modified.value()) : none;
    }
    case sizeColumn:
        // A folder shows "--", yet ChildSorter still orders it by its contentSize().
        if (node.isDirectory())
            return none;
        return sizeText(node.contentSize());
    default:
        return kinds_.kindText(node);
    }
}

QVariant BrowserTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount_)
        return {};
    if (role == Qt::DisplayRole)
        return columnTitle(section);
    if (role == Qt::InitialSortOrderRole)
        return int(Qt::AscendingOrder);  // another column's first click sorts it ascending
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

Qt::ItemFlags BrowserTableModel::flags(const QModelIndex& index) const
{
    // Without the drag flag the view would never call startDrag(), and dragRequested() would not
    // be emitted.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled : Qt::NoItemFlags;
}

}  // namespace corvale
