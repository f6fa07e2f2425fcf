#pragma once

#include "ArchiveCore/NestedArchive.h"

#include "ArchiveCore/ArchiveNode.h"
#include "CorvalePreview/PathBar.h"
#include "CorvalePreview/PreviewDisplay.h"
#include "CorvalePreview/SortDescriptor.h"

#include <QList>
#include <QVector>
#include <QWidget>

#include <filesystem>
#include <vector>

class QCheckBox;
class QMimeData;
class QPushButton;
class QShortcut;

namespace corvale {

class BrowserContentArea;
class BrowserItemDelegate;
class BrowserTableModel;
class BrowserTableView;
class CapsuleButton;
class CreditFooter;
class DateFormatter;
class FinderHeaderCell;
class FormatBadge;
class ImagePreviewPane;
class NodeKinds;
class PreviewToggleButton;
class RoleLabel;
class SegmentedControl;
class Spinner;
class TintedImageView;
struct FinderListStyle;
class TemplateIcon;

// The preview's widgets, built once with every size, font, colour and title: the toolbar,
// the content area with the table, the picture pane and the views that take the table's
// place, and the footer. It holds no state of the preview: it shows what its controller
// hands it, keeps its own layout rules (the Name column takes up the rest of the width), and
// signals what the user asks for.
class PreviewView : public QWidget {
    Q_OBJECT
public:
    // The widest the error's title and message and the prompt's message may be.
    static constexpr int errorWidthLimit = 420;
    static constexpr int promptWidthLimit = 360;
    // The header's trailing width that the picture pane's toggle covers (8 + 26, and a gap).
    static constexpr int toggleReserve = 38;
    // The four columns at their widths with the Name column at its minimum, and the margins.
    static constexpr int minimumListWidth = 600;
    static constexpr int minimumHeight = 360;

    // The table's cells and the pane's texts come from the kinds and dates given here; both,
    // and the list style, outlive the view.
    PreviewView(const FinderListStyle& listStyle, NodeKinds& kinds, const DateFormatter& dates, QWidget* parent = nullptr);

    // The content area shows one display at a time. The prompt's and the error's texts are
    // filled in first; showDisplay then shows them.
    void showDisplay(PreviewDisplay display);
    void showPrompt(const QString& message);
    void showError(const TemplateIcon& icon, const QString& title, const QString& message);

    // The toolbar.
    void setNavigationEnabled(bool back, bool forward);
    void setBadge(const QString& text, const QString& toolTip);
    void setBadgeToolTip(const QString& toolTip);
    // The folders from the root down to the current one; none hides the separator too.
    void setPath(const QVector<PathBar::Item>& items);
    int pathItemCount() const;

    // The table's rows are the model's; these are the user's selection and focus in them.
    // A folder's rows replace the old ones, and the selection with them.
    void setRows(std::vector<const ArchiveNode*> rows);
    // The same rows in another order: the selected nodes stay selected and the table stays
    // where it was scrolled to.
    void reorderRows(std::vector<const ArchiveNode*> rows);
    std::vector<const ArchiveNode*> selectedNodes() const;
    bool hasSelection() const;
    // Drops the selection without a word.
    void clearSelection();
    // The row that was double-clicked, or else the selected one.
    const ArchiveNode* activatedNode() const;
    bool tableHasFocus() const;
    void focusTable();
    void scrollToTop();
    SortDescriptor sortDescriptor() const;
    void setSortDescriptor(const SortDescriptor& descriptor);
    // What a Kind cell needs to show `kind` whole.
    int columnWidthFor(const QString& kind) const;
    void setKindColumnWidth(int width);

    // The picture pane beside the table, with the toggle that opens it and its tooltip.
    void setPaneOpen(bool open, int kindWidth, const QString& toggleToolTip);
    void showInPane(const std::vector<NodeRef>& selection, const std::filesystem::path& archive);
    void showInPane(const std::vector<NodeRef>& selection, const NestedArchive& archive);
    void cancelPaneLoad();

    // The bar below the table.
    void setStatus(const QString& text, bool encrypted);
    void setStatusWarning(const QString& text);
    // The selection's summary; none hides "Extract Selected…" too.
    void setSelectionText(const QString& text);

    void setWelcomeDismissable(bool dismissable);

    // The rows' context menu: what its items may do for the selection now. "Open Inside" is
    // offered only where someone handles it.
    void setRowActions(bool canOpen, bool canOpenInside, bool offersOpenInside);
    // A member being written out to be opened: the small spinner beside the status line, and
    // Escape cancels.
    void setOpening(bool opening);
    // Runs the drag of the selected rows with this data, which the drag owns; returns what
    // the drop target did.
    Qt::DropAction runDrag(QMimeData* data);
    // Window-modal alerts: a member that needs its password, with "Extract Selected…" on
    // offer; a failure in the words of the extraction's report.
    void showPasswordNeeded(const QString& message, const QString& detail);
    void showFailure(const QString& message, const QString& detail);

    // The widgets, for the tests and the host.
    // The toolbar.
    SegmentedControl* navigation() const { return navigation_; }
    FormatBadge* formatBadge() const { return formatBadge_; }
    TintedImageView* pathSeparator() const { return pathSeparator_; }
    PathBar* pathControl() const { return pathControl_; }
    CapsuleButton* extractButton() const { return extractButton_; }
    CapsuleButton* extractSelectedButton() const { return extractSelectedButton_; }

    // The content area and the browser in it.
    BrowserContentArea* contentArea() const { return contentArea_; }
    BrowserTableView* tableView() const { return tableView_; }
    BrowserTableModel* tableModel() const { return model_; }
    FinderHeaderCell* headerView() const { return header_; }
    BrowserItemDelegate* itemDelegate() const { return delegate_; }
    ImagePreviewPane* previewPane() const { return previewPane_; }
    PreviewToggleButton* previewToggle() const { return previewToggle_; }
    TintedImageView* lockIcon() const { return lockIcon_; }
    RoleLabel* statusLabel() const { return statusLabel_; }
    RoleLabel* selectionLabel() const { return selectionLabel_; }
    // The table, the line below it and the status bar: hidden together while something
    // else takes their place.
    const QList<QWidget*>& contentViews() const { return contentViews_; }

    // What takes the browser's place.
    Spinner* spinner() const { return spinner_; }
    QWidget* errorView() const { return errorView_; }
    TintedImageView* errorIcon() const { return errorIcon_; }
    RoleLabel* errorTitle() const { return errorTitle_; }
    RoleLabel* messageLabel() const { return messageLabel_; }
    QWidget* promptView() const { return promptView_; }
    RoleLabel* promptTitle() const { return promptTitle_; }
    RoleLabel* promptMessage() const { return promptMessage_; }
    QPushButton* promptButton() const { return promptButton_; }
    QWidget* welcomeView() const { return welcomeView_; }
    QCheckBox* welcomeCheck() const { return welcomeCheck_; }
    QPushButton* welcomeButton() const { return welcomeButton_; }

    CreditFooter* footer() const { return footer_; }

    // Room for the toolbar with both capsule buttons side by side, and for a listing.
    QSize minimumSizeHint() const override;

signals:
    void navigationClicked(int segment);
    void pathItemClicked(int item);
    void badgeClicked();
    void extractClicked();
    void extractSelectedClicked();
    void supportClicked();
    // The toggle in the header strip or the pane's close button.
    void previewToggleClicked();
    // "Show Contents", or Return while the prompt shows.
    void promptConfirmed();
    void welcomeCheckChanged(bool checked);
    void welcomeDismissed();
    void openRequested();
    // "Open Inside" on the selected member, an archive to browse as a folder.
    void openInsideRequested();
    // Ctrl+O, the menu's "Open", the pane's "Open": the desktop's application for the file.
    void openWithApplicationRequested();
    // Escape while a member is being opened.
    void openCancelRequested();
    // The selected rows are being dragged out.
    void dragRequested();
    void backRequested();
    void forwardRequested();
    void upRequested();
    void selectionChanged();
    void sortChanged();

private:
    void connectSignals();
    void showRowMenu(const QPoint& globalPosition);
    void setContentVisible(bool visible);
    bool showsContent() const;
    void fitNameColumn();
    void columnDidResize(int column, int oldWidth, int newWidth);
    void reselect(const std::vector<const ArchiveNode*>& nodes);
    QWidget* makeToolbar();
    QWidget* makeContentArea(const FinderListStyle& listStyle, NodeKinds& kinds, const DateFormatter& dates);
    void configureTable(const FinderListStyle& listStyle, NodeKinds& kinds, const DateFormatter& dates);
    double nameTitleIndent() const;
    QWidget* makeStatusBar();
    QWidget* makeErrorView();
    QWidget* makePromptView();
    QWidget* makeWelcomeView();
    QWidget* makeFooter();

    SegmentedControl* navigation_ = nullptr;
    FormatBadge* formatBadge_ = nullptr;
    TintedImageView* pathSeparator_ = nullptr;
    PathBar* pathControl_ = nullptr;
    CapsuleButton* extractButton_ = nullptr;
    CapsuleButton* extractSelectedButton_ = nullptr;

    BrowserContentArea* contentArea_ = nullptr;
    BrowserTableView* tableView_ = nullptr;
    BrowserTableModel* model_ = nullptr;
    BrowserItemDelegate* delegate_ = nullptr;
    FinderHeaderCell* header_ = nullptr;
    ImagePreviewPane* previewPane_ = nullptr;
    PreviewToggleButton* previewToggle_ = nullptr;
    QWidget* listSeparator_ = nullptr;
    QWidget* statusBar_ = nullptr;
    TintedImageView* lockIcon_ = nullptr;
    RoleLabel* statusLabel_ = nullptr;
    RoleLabel* selectionLabel_ = nullptr;
    Spinner* openingSpinner_ = nullptr;
    QShortcut* cancelOpening_ = nullptr;
    QList<QWidget*> contentViews_;
    struct RowActions {
        bool canOpen = false;
        bool canOpenInside = false;
        bool offersOpenInside = false;
    } rowActions_;

    Spinner* spinner_ = nullptr;
    QWidget* errorView_ = nullptr;
    TintedImageView* errorIcon_ = nullptr;
    RoleLabel* errorTitle_ = nullptr;
    RoleLabel* messageLabel_ = nullptr;
    QWidget* promptView_ = nullptr;
    RoleLabel* promptTitle_ = nullptr;
    RoleLabel* promptMessage_ = nullptr;
    QPushButton* promptButton_ = nullptr;
    QWidget* welcomeView_ = nullptr;
    QCheckBox* welcomeCheck_ = nullptr;
    QPushButton* welcomeButton_ = nullptr;

    CreditFooter* footer_ = nullptr;
};

}  // namespace corvale
