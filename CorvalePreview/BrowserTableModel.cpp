#include "CorvalePreview/BrowserTableModel.h"

#include <QCoreApplication>

#include <array>

namespace corvale {

namespace {

const std::array<BrowserTableModel::ColumnInfo, BrowserTableModel::columnCount_> columns{{
    {"name", QT_TRANSLATE_NOOP("PreviewViewController", "Name"), 340, 160, Qt::AlignLeft | Qt::AlignVCenter},
    {"date", QT_TRANSLATE_NOOP("PreviewViewController", "Date Modified"), 170, 60, Qt::AlignLeft | Qt::AlignVCenter},
    {"size", QT_TRANSLATE_NOOP("PreviewViewController", "Size"), 90, 60, Qt::AlignRight | Qt::AlignVCenter},
    {"kind", QT_TRANSLATE_NOOP("PreviewViewController", "Kind"), 160, 60, Qt::AlignLeft | Qt::AlignVCenter},
}};

}  // namespace

const BrowserTableModel::ColumnInfo& BrowserTableModel::column(int column)
{
    return columns[std::size_t(column)];
}

QString BrowserTableModel::columnTitle(int column)
{
    return QCoreApplication::translate("PreviewViewController", columns[std::size_t(column)].title);
}

int BrowserTableModel::columnForIdentifier(const QString& identifier)
{
    for (int i = 0; i < columnCount_; ++i) {
        if (identifier == QLatin1String(columns[std::size_t(i)].identifier))
            return i;
    }
    return -1;
}

BrowserTableModel::BrowserTableModel(const std::vector<const ArchiveNode*>& items, CellSource& source, QObject* parent)
    : QAbstractTableModel(parent), items_(items), source_(source)
{
}

void BrowserTableModel::reload()
{
    beginResetModel();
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
    return parent.isValid() ? 0 : int(items_.size());
}

int BrowserTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant BrowserTableModel::data(const QModelIndex& index, int role) const
{
    const ArchiveNode* node = nodeAt(index.row());
    if (!node || index.column() < 0 || index.column() >= columnCount_)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return source_.cellText(*node, index.column());
    case Qt::DecorationRole:
        if (index.column() == nameColumn)
            return source_.cellIcon(*node);
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(columns[std::size_t(index.column())].alignment);
    default:
        return {};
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
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace corvale
