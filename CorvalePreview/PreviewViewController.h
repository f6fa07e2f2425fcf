#pragma once

#include "ArchiveCore/ArchiveNode.h"
#include "ArchiveCore/CancellationFlag.h"
#include "CorvalePreview/ArchiveLoader.h"
#include "CorvalePreview/BrowserTableModel.h"
#include "CorvalePreview/ChildSorter.h"
#include "CorvalePreview/ExtractionRequester.h"
#include "CorvalePreview/FolderHistory.h"
#include "CorvalePreview/NodeKinds.h"
#include "CorvalePreview/QuickLookPreviewing.h"
#include "CorvalePreview/SortDescriptor.h"
#include "Platform/Core/DateFormatter.h"
#include "Platform/Core/PercentFormatter.h"
#include "Platform/Gui/FinderListStyle.h"

#include <QList>
#include <QWidget>

#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;

namespace corvale {

class BrowserContentArea;
class BrowserItemDelegate;
class BrowserTableView;
class CapsuleButton;
class CreditFooter;
class FinderHeaderCell;
class FormatBadge;
class ImagePreviewPane;
class LinkButton;
class PathBar;
class PreviewToggleButton;
class RoleLabel;
class SegmentedControl;
class Spinner;
class TintedImageView;

// The preview of one archive at a time: the entry a host calls per file, the gates before a
// read (welcome hint, read prompt), the background read, the folder browser with its
// history, the bar below it and the requests to the agent. It is its own view. Everything
// here runs on the main thread; only the archive read and the picture decoding do not.
class PreviewViewController : public QWidget, public QuickLookPreviewing {
    Q_OBJECT
public:
    // What the content area shows, as the load pipeline moves through its states.
    enum class Display { constructed, welcome, prompt, loading, browsing, failed };

    static constexpr QSize preferredSize{820, 520};
    static constexpr int errorWidthLimit = 420;
    static constexpr int promptWidthLimit = 360;

    explicit PreviewViewController(QWidget* parent = nullptr);
    ~PreviewViewController() override;

    // QuickLookPreviewing
    QWidget* previewView() override { return this; }
    QSize preferredContentSize() const override { return preferredSize; }
    void preparePreviewOfFileAtURL(const QUrl& url, CompletionHandler completionHandler) override;
    void viewWillDisappear() override;

    // The load pipeline.
    void beginReading(const std::filesystem::path& archive);
    void startLoad(const std::filesystem::path& archive);
    void showError(const std::exception_ptr& error);

    // Folder navigation.
    void showFolder(const NodeRef& folder);
    void navigateTo(const NodeRef& folder);
    void goBack();
    void goForward();
    void goToEnclosingFolder();
    void updateNavigationBar();
    void navigationClicked(int segment);
    void openSelected();
    void pathClicked(int item);
    void rootClicked();

    // The table.
    std::vector<const ArchiveNode*> sortedChildren(const NodeRef& folder);
    SortDescriptor sortDescriptor() const;
    // As a click on a column header would: the indicator moves, the folder is re-sorted.
    void setSortDescriptor(const SortDescriptor& descriptor);
    void tableViewSelectionDidChange();
    void tableViewSortDescriptorsDidChange();
    void fitNameColumn();

    // The bar below the table.
    void updateStatusLine();
    void updateSelectionLine();

    // The picture pane.
    void togglePreview();
    void applyPreviewLayout();
    void refreshPreview();
    bool isPreviewOpen() const { return isPreviewOpen_; }

    // The gates.
    void welcomeCheckChanged(bool checked);
    void welcomeDismissed();
    void promptConfirmed();

    // Requests to the agent.
    void extractClicked();
    void extractSelectedClicked();
    void supportClicked();
    void showExtractionUnavailable();
    ExtractionRequester& extractionRequester() { return requester_; }

    // State, for the host, the tests and the benchmarks.
    Display display() const;
    const std::optional<std::filesystem::path>& archiveURL() const { return archiveURL_; }
    const NodeRef& root() const { return root_; }
    const NodeRef& current() const { return history_.current(); }
    const std::vector<const ArchiveNode*>& items() const { return model_->items(); }
    const std::vector<NodeRef>& backStack() const { return history_.backStack(); }
    const std::vector<NodeRef>& forwardStack() const { return history_.forwardStack(); }
    const FolderHistory& history() const { return history_; }
    const CancellationFlagRef& loadCancel() const { return loadCancel_; }
    bool hasAfterWelcome() const { return bool(afterWelcome_); }
    const FinderListStyle& listStyle() const { return listStyle_; }
    NodeKinds& nodeKinds() { return kinds_; }

    // The views.
    BrowserTableView* tableView() const { return tableView_; }
    BrowserTableModel* tableModel() const { return model_; }
    FinderHeaderCell* headerView() const { return header_; }
    SegmentedControl* navigation() const { return navigation_; }
    CapsuleButton* extractButton() const { return extractButton_; }
    CapsuleButton* extractSelectedButton() const { return extractSelectedButton_; }
    PathBar* pathControl() const { return pathControl_; }
    FormatBadge* formatBadge() const { return formatBadge_; }
    TintedImageView* pathSeparator() const { return pathSeparator_; }
    TintedImageView* lockIcon() const { return lockIcon_; }
    RoleLabel* statusLabel() const { return statusLabel_; }
    RoleLabel* selectionLabel() const { return selectionLabel_; }
    Spinner* spinner() const { return spinner_; }
    QWidget* errorView() const { return errorView_; }
    RoleLabel* errorTitle() const { return errorTitle_; }
    TintedImageView* errorIcon() const { return errorIcon_; }
    RoleLabel* messageLabel() const { return messageLabel_; }
    QWidget* promptView() const { return promptView_; }
    RoleLabel* promptMessage() const { return promptMessage_; }
    QPushButton* promptButton() const { return promptButton_; }
    const QList<QWidget*>& contentViews() const { return contentViews_; }
    ImagePreviewPane* previewPane() const { return previewPane_; }
    PreviewToggleButton* previewToggle() const { return previewToggle_; }
    BrowserContentArea* contentArea() const { return contentArea_; }
    QWidget* welcomeView() const { return welcomeView_; }
    QCheckBox* welcomeCheck() const { return welcomeCheck_; }
    QPushButton* welcomeButton() const { return welcomeButton_; }
    LinkButton* supportLink() const;

private:
    void loadView();
    QWidget* makeToolbar();
    QWidget* makeContentArea();
    QWidget* makeStatusBar();
    QWidget* makeErrorView();
    QWidget* makePromptView();
    QWidget* makeWelcomeView();
    QWidget* makeFooter();
    void configureTable();
    void connectActions();

    void resetForRequest(const std::filesystem::path& archive);
    void applyLoadResult(const std::filesystem::path& archive, const CancellationFlagRef& flag, const ArchiveLoader::Result& result);
    void applyLoadedTree(const NodeRef& tree);
    void reselect(const std::vector<const ArchiveNode*>& nodes);
    std::vector<const ArchiveNode*> selectedNodes() const;
    NodeRef refTo(const ArchiveNode* node) const { return shareNode(root_, node); }
    void setContentVisible(bool visible);
    void requestExtraction(const QStringList& items);
    void updateBadge();

    std::optional<std::filesystem::path> archiveURL_;
    NodeRef root_;
    FolderHistory history_;

    BrowserTableView* tableView_ = nullptr;
    BrowserTableModel* model_ = nullptr;
    BrowserItemDelegate* delegate_ = nullptr;
    FinderHeaderCell* header_ = nullptr;
    SegmentedControl* navigation_ = nullptr;
    CapsuleButton* extractButton_ = nullptr;
    CapsuleButton* extractSelectedButton_ = nullptr;
    PathBar* pathControl_ = nullptr;
    FormatBadge* formatBadge_ = nullptr;
    TintedImageView* pathSeparator_ = nullptr;
    TintedImageView* lockIcon_ = nullptr;
    RoleLabel* statusLabel_ = nullptr;
    RoleLabel* selectionLabel_ = nullptr;
    Spinner* spinner_ = nullptr;
    QWidget* errorView_ = nullptr;
    RoleLabel* errorTitle_ = nullptr;
    TintedImageView* errorIcon_ = nullptr;
    RoleLabel* messageLabel_ = nullptr;
    QWidget* promptView_ = nullptr;
    RoleLabel* promptTitle_ = nullptr;
    RoleLabel* promptMessage_ = nullptr;
    QPushButton* promptButton_ = nullptr;
    QList<QWidget*> contentViews_;
    ImagePreviewPane* previewPane_ = nullptr;
    PreviewToggleButton* previewToggle_ = nullptr;
    BrowserContentArea* contentArea_ = nullptr;
    QWidget* listSeparator_ = nullptr;
    QWidget* statusBar_ = nullptr;
    bool isPreviewOpen_ = false;
    QWidget* welcomeView_ = nullptr;
    QCheckBox* welcomeCheck_ = nullptr;
    QPushButton* welcomeButton_ = nullptr;
    CreditFooter* footer_ = nullptr;
    std::function<void()> afterWelcome_;
    CancellationFlagRef loadCancel_;

    PercentFormatter percentFormatter_;
    DateFormatter dateFormatter_;
    FinderListStyle listStyle_;
    NodeKinds kinds_;
    ChildSorter sorter_;
    ExtractionRequester requester_;
};

}  // namespace corvale
