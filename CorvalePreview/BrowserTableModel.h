#pragma once

#include "ArchiveCore/ArchiveNode.h"
#include "CorvalePreview/NodeKinds.h"
#include "Platform/Core/DateFormatter.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QString>

#include <vector>

namespace corvale {

// The browser's rows: row i is items[i], the children of the current folder in display order
// (the tree stays alive through the controller's folder). Texts and icons are made only for
// the cells the view draws, so a folder of 100,000 rows costs nothing until it is on screen.
class BrowserTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { nameColumn, dateColumn, sizeColumn, kindColumn, columnCount_ };
    // A QStringList of shorter forms of a cell's text, widest first, for a column too narrow
    // for the text itself; empty where there are none.
    static constexpr int shorterTextsRole = Qt::UserRole + 1;

    struct ColumnInfo {
        const char* identifier;
        const char* title;
        int width;
        // Narrower while the picture pane takes its share of the table's width; the Kind
        // column grows from there up to its width for the kinds it shows.
        int paneOpenWidth;
        int minimumWidth;
        Qt::Alignment alignment;

        int widthFor(bool paneOpen) const { return paneOpen ? paneOpenWidth : width; }
    };
    static const ColumnInfo& column(int column);
    static QString columnTitle(int column);
    static int columnForIdentifier(const QString& identifier);

    // The kinds and icons come from the caches the sorter and the picture pane share; both
    // outlive the model.
    BrowserTableModel(NodeKinds& kinds, const DateFormatter& dates, QObject* parent = nullptr);

    // Another folder or another order: the rows change as a whole, inside one model reset.
    void setItems(std::vector<const ArchiveNode*> items);
    const std::vector<const ArchiveNode*>& items() const { return items_; }
    const ArchiveNode* nodeAt(int row) const;
    QString cellText(const ArchiveNode& node, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<const ArchiveNode*> items_;
    NodeKinds& kinds_;
    const DateFormatter& dates_;
};

}  // namespace corvale
