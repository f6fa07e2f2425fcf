#pragma once

#include "ArchiveCore/ArchiveNode.h"
#include "ArchiveCore/CancellationFlag.h"
#include "CorvalePreview/ArchiveLevels.h"
#include "CorvalePreview/ArchiveLoader.h"
#include "CorvalePreview/BrowserTableModel.h"
#include "CorvalePreview/ChildSorter.h"
#include "CorvalePreview/ExtractionRequester.h"
#include "CorvalePreview/FolderHistory.h"
#include "CorvalePreview/MemberOpener.h"
#include "CorvalePreview/NodeKinds.h"
#include "CorvalePreview/PreviewView.h"
#include "CorvalePreview/QuickLookPreviewing.h"
#include "CorvalePreview/SortDescriptor.h"
#include "Platform/Core/DateFormatter.h"
#include "Platform/Core/PercentFormatter.h"
#include "Platform/Gui/FinderListStyle.h"
#include "Extraction/ScratchFolder.h"

#include <QWidget>

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvale {

class ScratchFolder;

// The preview of one archive at a time: the entry a host calls per file, the gates before a
// read (welcome hint, read prompt), the background read, the folder browser with its
// history, the bar below it and the requests to the agent. It is its own view, which holds
// the PreviewView that builds the widgets; this class keeps the state and the operations.
// Everything here runs on the main thread; only the archive read and the picture decoding
// do not.
class PreviewViewController : public QWidget, public QuickLookPreviewing {
    Q_OBJECT
public:
    using Display = PreviewDisplay;

    static constexpr QSize preferredSize{820, 520};
    static constexpr int errorWidthLimit = PreviewView::errorWidthLimit;
    static constexpr int promptWidthLimit = PreviewView::promptWidthLimit;

    explicit PreviewViewController(QWidget* parent = nullptr);
    ~PreviewViewController() override;

    // QuickLookPreviewing
    QWidget* previewView() override { return this; }
    QSize preferredContentSize() const override { return preferredSize; }
    void preparePreviewOfFileAtURL(const QUrl& url, CompletionHandler completionHandler) override;
    void viewWillDisappear() override;
    bool cancelCurrentWork() override;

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

    // Archives inside the archive: "Open Inside" on the selected member, or on any file of an
    // open level, opens it as a folder of the same browser, one level deeper.
    void openInside();
    void openInside(const NodeRef& member);
    // Whether "Open Inside" is offered for a node: a file whose name says it is an archive.
    static bool canOpenInside(const ArchiveNode& node);
    // The level of the folder shown: the file's, or an archive's inside it.
    ArchiveLevels::LevelRef currentLevel() const;
    const ArchiveLevels& levels() const { return levels_; }
    // The member being opened inside, while it is.
    const NodeRef& openingInside() const { return openingInside_; }

    // The table.
    std::vector<const ArchiveNode*> sortedChildren(const NodeRef& folder);
    SortDescriptor sortDescriptor() const;
    // As a click on a column header would: the indicator moves, the folder is re-sorted.
    void setSortDescriptor(const SortDescriptor& descriptor);
    void tableViewSelectionDidChange();
    void tableViewSortDescriptorsDidChange();

    // The bar below the table.
    void updateStatusLine();
    void updateSelectionLine();

    // The picture pane.
    void togglePreview();
    void applyPreviewLayout();
    void refreshPreview();
    // The Kind column's width for the pane's state and the current folder's kinds.
    int kindColumnWidth();
    bool isPreviewOpen() const { return isPreviewOpen_; }

    // The gates.
    void welcomeCheckChanged(bool checked);
    void welcomeDismissed();
    void promptConfirmed();

    // Requests to the agent.
    void extractClicked();
    void extractSelectedClicked();
    void supportClicked();
    void showExtractionUnavailable(ExtractionRequester::Failure failure = ExtractionRequester::Failure::agentUnreachable, bool sessionBus = true);
    ExtractionRequester& extractionRequester() { return requester_; }

    // The file in the desktop's application, and rows dragged out, both through the private
    // folder. Double-click and Return keep showing a file in the pane.
    void openWithApplication();
    void cancelOpening();
    void dragSelectedRows();
    MemberOpener& memberOpener() { return opener_; }
    // The private folder of this preview, which also holds the copies of archives opened
    // inside, made on first use and gone with the preview; null, with the failure shown, when
    // it cannot be made.
    std::shared_ptr<ScratchFolder> privateFolder();
    const std::shared_ptr<ScratchFolder>& existingPrivateFolder() const { return privateFolder_; }

    // State, for the host, the tests and the benchmarks.
    Display display() const { return display_; }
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

    // The widgets, built by the view; the table's rows are the model's.
    PreviewView& view() const { return *view_; }
    BrowserTableModel* tableModel() const { return model_; }

private:
    void loadView();
    void connectActions();

    void resetForRequest(const std::filesystem::path& archive);
    void setDisplay(Display display);
    void applyLoadResult(const std::filesystem::path& archive, const CancellationFlagRef& flag, const ArchiveLoader::Result& result);
    void applyLoadedTree(const ArchiveLoader::LoadedArchive& loaded);
    void applyInsideResult(const CancellationFlagRef& flag, const NodeRef& member, const ArchiveLoader::Result& result);
    // Stops an "Open Inside" on its way and shows the folder it started from; false when
    // there was none. An error shown for one goes the same way.
    bool leaveInside();
    // The same folder for the steps that report their own failure; throws when it cannot be made.
    const std::filesystem::path& privateFolderPath();
    std::vector<ArchiveLevels::PathStep> pathSteps() const;
    void handOffFromInside(const ArchiveLevels::LevelRef& level, const QStringList& items);
    NodeRef refTo(const ArchiveNode* node) const { return shareNode(root_, node); }
    void requestExtraction(const QStringList& items);
    void sendExtraction(const std::filesystem::path& archive, const QStringList& items, std::shared_ptr<const void> keepUntilAnswered);
    void updateBadge();
    void updateRowActions();
    void openingWanted(const QString& name);
    void openingFinished(ScratchExtraction::Outcome outcome, const QString& name, const ExtractionReport& report);
    void showPasswordNeeded(const QString& name);
    void reportDrag(const ScratchExtraction::Result& result, const QString& name);

    std::optional<std::filesystem::path> archiveURL_;
    NodeRef root_;  // the current level's root
    FolderHistory history_;
    ArchiveLevels levels_;
    CancellationFlagRef insideCancel_;
    NodeRef openingInside_;
    // The member whose opening failed, while its error shows; back leaves it.
    NodeRef failedInside_;

    PreviewView* view_ = nullptr;
    BrowserTableModel* model_ = nullptr;
    // The one record of what the content area shows; the view only draws it.
    Display display_ = Display::constructed;
    bool isPreviewOpen_ = false;
    std::function<void()> afterWelcome_;
    CancellationFlagRef loadCancel_;

    PercentFormatter percentFormatter_;
    DateFormatter dateFormatter_;
    FinderListStyle listStyle_;
    NodeKinds kinds_;
    ChildSorter sorter_;
    ExtractionRequester requester_;
    // Members opened, rows dragged out and copies of archives opened inside the archive; a
    // write still running holds it until it ends.
    std::shared_ptr<ScratchFolder> privateFolder_;
    MemberOpener opener_;
};

}  // namespace corvale
