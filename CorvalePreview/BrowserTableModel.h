#pragma once

#include "ArchiveCore/ArchiveNode.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QString>

#include <vector>

namespace corvale {

// The browser's rows: row i is items[i] of a list the model reads but does not own. Texts and
// icons are asked of the cell source only for the cells the view draws, so a folder of
// 100,000 rows costs nothing until it is on screen.
class BrowserTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { nameColumn, dateColumn, sizeColumn, kindColumn, columnCount_ };

    // Where the cells' texts and icons come from (the controller, with its formatters and
    // caches).
    class CellSource {
    public:
        virtual ~CellSource() = default;
        virtual QString cellText(const ArchiveNode& node, int column) = 0;
        virtual QIcon cellIcon(const ArchiveNode& node) = 0;
    };

    struct ColumnInfo {
        const char* identifier;
        const char* title;
        int width;
        int minimumWidth;
        Qt::Alignment alignment;
    };
    static const ColumnInfo& column(int column);
    static QString columnTitle(int column);
    static int columnForIdentifier(const QString& identifier);

    BrowserTableModel(const std::vector<const ArchiveNode*>& items, CellSource& source, QObject* parent = nullptr);

    // The list changed as a whole (another folder, another order).
    void reload();
    const ArchiveNode* nodeAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const std::vector<const ArchiveNode*>& items_;
    CellSource& source_;
};

}  // namespace corvale
