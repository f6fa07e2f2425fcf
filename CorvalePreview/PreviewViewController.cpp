#include "CorvalePreview/PreviewViewController.h"

#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/ArchiveFormat.h"
#include "ArchiveCore/FailureDescription.h"
#include "Controls/CapsuleButton.h"
#include "Controls/CreditFooter.h"
#include "Controls/LinkButton.h"
#include "Controls/RoleLabel.h"
#include "Controls/Spinner.h"
#include "Controls/TintedImageView.h"
#include "CorvalePreview/BalancedLines.h"
#include "CorvalePreview/BrowserContentArea.h"
#include "CorvalePreview/BrowserItemDelegate.h"
#include "CorvalePreview/BrowserTableView.h"
#include "CorvalePreview/ErrorDisplay.h"
#include "CorvalePreview/FinderHeaderCell.h"
#include "CorvalePreview/FormatBadge.h"
#include "CorvalePreview/FormatName.h"
#include "CorvalePreview/ImagePreviewPane.h"
#include "CorvalePreview/PathBar.h"
#include "CorvalePreview/PreviewView.h"
#include "CorvalePreview/PreviewToggleButton.h"
#include "CorvalePreview/SegmentedControl.h"
#include "CorvalePreview/StatusLineText.h"
#include "Platform/Core/Logging.h"
#include "Platform/Core/PathConversion.h"
#include "Platform/Core/SizeText.h"
#include "Platform/Core/UserDefaults.h"
#include "Platform/Gui/Colors.h"
#include "Platform/Gui/Fonts.h"
#include "Platform/Gui/TemplateIcon.h"
#include "Platform/Gui/TextMeasure.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace corvale {

namespace {

std::filesystem::path pathOf(const QUrl& url)
{
    const QString local = url.isLocalFile() ? url.toLocalFile() : url.toString();
    return qStringToPath(local);
}

QString fileNameOf(const std::filesystem::path& archive)
{
    return pathToQString(archive.filename());
}

// The width a stack of centred labels wants: its widest line, up to the limit.
int idealWidth(std::initializer_list<const QLabel*> labels, int limit)
{
    qreal widest = 0;
    for (const QLabel* label : labels) {
        if (label->isHidden())
            continue;
        const QFontMetricsF metrics(label->font());
        for (const QString& line : label->text().split(u'\n'))
            widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    return std::min(limit, int(std::ceil(widest)) + 2);
}

// balancedLines decides the lines; the label breaks them again only where one of them is
// still wider than the limit (a text without a space to split at).
void setBalancedText(QLabel* label, const QString& text, int limit)
{
    const QString lines = balancedLines(text, label->font(), limit);
    bool fits = true;
    for (const QString& line : lines.split(u'\n'))
        fits = fits && textWidth(line, label->font()) <= limit;
    label->setWordWrap(!fits);
    label->setText(lines);
}

QString nameOf(const ArchiveNode& node)
{
    const std::string_view name = node.name();
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

}  // namespace

PreviewViewController::PreviewViewController(QWidget* parent)
    : QWidget(parent),
      root_(buildTree({})),
      isPreviewOpen_(UserDefaults::preview().boolForKey(UserDefaults::previewColumnOpenKey)),
      listStyle_(readFinderListStyle()),
      sorter_([this](const ArchiveNode& node) { return kinds_.kindText(node); })
{
    loadView();
}

PreviewViewController::~PreviewViewController()
{
    // A read still running ends early (libarchive) or is dropped; it holds nothing of ours.
    if (loadCancel_)
        loadCancel_->cancel();
}

// MARK: - Construction

void PreviewViewController::loadView()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new PreviewView(listStyle_, kinds_, dateFormatter_, this);
    layout->addWidget(view_);
    model_ = view_->tableModel();
    resize(preferredSize);
    connectActions();
    applyPreviewLayout();
}

void PreviewViewController::connectActions()
{
    connect(view_->navigation(), &SegmentedControl::segmentClicked, this, &PreviewViewController::navigationClicked);
    connect(view_->pathControl(), &PathBar::itemClicked, this, &PreviewViewController::pathClicked);
    connect(view_->formatBadge(), &QAbstractButton::clicked, this, &PreviewViewController::rootClicked);
    connect(view_->extractButton(), &QAbstractButton::clicked, this, &PreviewViewController::extractClicked);
    connect(view_->extractSelectedButton(), &QAbstractButton::clicked, this, &PreviewViewController::extractSelectedClicked);
    connect(view_->footer()->supportLink(), &QAbstractButton::clicked, this, &PreviewViewController::supportClicked);
    connect(view_->previewToggle(), &QAbstractButton::clicked, this, &PreviewViewController::togglePreview);
    connect(view_->previewPane()->closeButton(), &QAbstractButton::clicked, this, &PreviewViewController::togglePreview);
    connect(view_->promptButton(), &QAbstractButton::clicked, this, &PreviewViewController::promptConfirmed);
    connect(view_->welcomeCheck(), &QCheckBox::toggled, this, &PreviewViewController::welcomeCheckChanged);
    connect(view_->welcomeButton(), &QAbstractButton::clicked, this, &PreviewViewController::welcomeDismissed);
    connect(view_->tableView(), &BrowserTableView::doubleAction, this, &PreviewViewController::openSelected);
    connect(view_->tableView(), &BrowserTableView::openRequested, this, &PreviewViewController::openSelected);
    connect(view_->tableView(), &BrowserTableView::backRequested, this, &PreviewViewController::goBack);
    connect(view_->tableView(), &BrowserTableView::forwardRequested, this, &PreviewViewController::goForward);
    connect(view_->tableView(), &BrowserTableView::upRequested, this, &PreviewViewController::goToEnclosingFolder);
    connect(view_->tableView(), &BrowserTableView::resized, this, &PreviewViewController::fitNameColumn);
    connect(view_->tableView()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PreviewViewController::tableViewSelectionDidChange);
    connect(view_->headerView(), &QHeaderView::sortIndicatorChanged, this, &PreviewViewController::tableViewSortDescriptorsDidChange);
    connect(view_->headerView(), &QHeaderView::sectionResized, this, &PreviewViewController::columnDidResize);

    // Return is the prompt button's key equivalent, wherever the focus is; the shortcuts
    // live on the prompt, and a hidden widget's shortcuts do not fire, so the table keeps
    // its own Return while it shows.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), view_->promptView());
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &PreviewViewController::promptConfirmed);
    }
}

// MARK: - Load pipeline

void PreviewViewController::preparePreviewOfFileAtURL(const QUrl& url, CompletionHandler completionHandler)
{
    QPointer<PreviewViewController> weakSelf(this);
    QMetaObject::invokeMethod(
        this,
        [weakSelf, url, completionHandler = std::move(completionHandler)] {
            if (weakSelf)
                weakSelf->resetForRequest(pathOf(url));
            if (completionHandler)
                completionHandler(std::nullopt);
        },
        Qt::QueuedConnection);
}

void PreviewViewController::resetForRequest(const std::filesystem::path& archive)
{
    if (loadCancel_)
        loadCancel_->cancel();
    // The read it cancels may still be on its way, and a cancelled read ends without a word.
    view_->spinner()->stopAnimation();
    archiveURL_ = archive;
    updateBadge();
    view_->navigation()->setSegmentEnabled(0, false);
    view_->navigation()->setSegmentEnabled(1, false);
    view_->errorView()->hide();
    view_->promptView()->hide();
    view_->pathSeparator()->hide();
    view_->pathControl()->setItems({});
    // Hiding the focused table makes Qt move the focus on, and an item view that loses focus
    // that way selects its current row: give the focus up first and hide before clearing.
    if (view_->tableView()->hasFocus())
        setFocus();
    view_->setContentVisible(false);
    // The selection belongs to the listing that is going away: "Extract Selected…" must
    // not offer the old rows over a prompt, an error or the next archive's spinner.
    {
        const QSignalBlocker quiet(view_->tableView()->selectionModel());
        view_->tableView()->selectionModel()->clear();
    }
    view_->extractSelectedButton()->hide();
    view_->selectionLabel()->clear();
    applyPreviewLayout();
    // The pane must not go on describing, or reading, a member of the previous archive.
    refreshPreview();

    if (UserDefaults::preview().boolForKey(UserDefaults::welcomeArrowKeysSeenKey)) {
        view_->welcomeView()->hide();
        beginReading(archive);
        return;
    }
    view_->welcomeView()->show();
    QPointer<PreviewViewController> weakSelf(this);
    afterWelcome_ = [weakSelf, archive] {
        if (weakSelf)
            weakSelf->beginReading(archive);
    };
}

void PreviewViewController::updateBadge()
{
    if (!archiveURL_) {
        view_->formatBadge()->setToolTip(QString());
        return;
    }
    view_->formatBadge()->setBadgeText(formatName(*archiveURL_));
    view_->formatBadge()->setToolTip(fileNameOf(*archiveURL_));
}

void PreviewViewController::beginReading(const std::filesystem::path& archive)
{
    if (!ArchiveFormat::of(archive).needsFullRead()) {
        startLoad(archive);
        return;
    }
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(archive, error);
    const QString message = tr("To show its contents, the entire archive (%1) must be read.").arg(sizeText(error ? 0 : size));
    setBalancedText(view_->promptMessage(), message, promptWidthLimit);
    view_->promptView()->setMaximumWidth(std::max(view_->promptTitle()->sizeHint().width(), idealWidth({view_->promptMessage()}, promptWidthLimit)));
    view_->promptView()->show();
    view_->contentArea()->relayout();
}

void PreviewViewController::startLoad(const std::filesystem::path& archive)
{
    view_->promptView()->hide();
    view_->errorView()->hide();
    view_->spinner()->startAnimation();
    auto flag = std::make_shared<CancellationFlag>();
    loadCancel_ = flag;
    QPointer<PreviewViewController> weakSelf(this);
    // The result comes back through the application, not the controller: a window closed
    // during the read has taken the controller with it, and the read's end is still logged.
    ArchiveLoader::start(QCoreApplication::instance(), archive, flag, sorter_.locale(), [weakSelf, archive, flag](const ArchiveLoader::Result& result) {
        if (const auto* error = std::get_if<std::exception_ptr>(&result); error && describeFailure(*error).cancelled)
            qCInfo(lcPreview) << "Archive read cancelled";
        if (weakSelf)
            weakSelf->applyLoadResult(archive, flag, result);
    });
}

void PreviewViewController::applyLoadResult(const std::filesystem::path& archive, const CancellationFlagRef& flag,
                                            const ArchiveLoader::Result& result)
{
    if (const auto* error = std::get_if<std::exception_ptr>(&result)) {
        if (describeFailure(*error).cancelled)
            return;
        if (archiveURL_ != archive)
            return;
        loadCancel_.reset();
        view_->spinner()->stopAnimation();
        showError(*error);
        return;
    }
    // A stale or cancelled tree is dropped without a trace.
    if (archiveURL_ != archive || flag->isCancelled())
        return;
    loadCancel_.reset();
    view_->spinner()->stopAnimation();
    const auto& loaded = std::get<ArchiveLoader::LoadedArchive>(result);
    sorter_.adoptNameOrder(loaded.root, loaded.rootRisesByNumbers, loaded.rootNameKeys);
    applyLoadedTree(loaded.root);
}

void PreviewViewController::applyLoadedTree(const NodeRef& tree)
{
    view_->setContentVisible(true);
    applyPreviewLayout();
    // The rows still point into the old tree until showFolder replaces them.
    const NodeRef previous = history_.current();
    root_ = tree;
    history_.restart(root_);
    showFolder(root_);
    view_->tableView()->setFocus();
}

void PreviewViewController::showError(const std::exception_ptr& error)
{
    const ErrorDisplay display = ErrorDisplay::forError(error, archiveURL_.value_or(std::filesystem::path()));
    const std::optional<TemplateIcon> icon = templateIcon(display.iconName);
    view_->errorIcon()->setIcon(icon.value_or(TemplateIcon()));
    if (const auto* failure = errorOf<LibArchiveError>(error); failure && failure->code() == LibArchiveError::Code::failed)
        qCCritical(lcPreview, "Archive read failed: %s", failure->raw().c_str());
    setBalancedText(view_->errorTitle(), display.title, errorWidthLimit);
    setBalancedText(view_->messageLabel(), display.message, errorWidthLimit);
    view_->messageLabel()->setVisible(!display.message.isEmpty());
    view_->errorView()->setMaximumWidth(std::max(64, idealWidth({view_->errorTitle(), view_->messageLabel()}, errorWidthLimit)));
    view_->errorView()->show();
    view_->contentArea()->relayout();
}

void PreviewViewController::viewWillDisappear()
{
    if (loadCancel_) {
        qCInfo(lcPreview) << "Preview closing: cancelling archive read";
        loadCancel_->cancel();
    }
    // The picture pane's read would otherwise go on decoding for a preview nobody sees.
    view_->previewPane()->cancelLoad();
}

PreviewViewController::Display PreviewViewController::display() const
{
    if (!view_->welcomeView()->isHidden())
        return Display::welcome;
    if (!view_->promptView()->isHidden())
        return Display::prompt;
    if (!view_->errorView()->isHidden())
        return Display::failed;
    if (view_->spinner()->isAnimating())
        return Display::loading;
    if (history_.current() && view_->showsContent())
        return Display::browsing;
    return Display::constructed;
}

// MARK: - Folder navigation

void PreviewViewController::showFolder(const NodeRef& folder)
{
    history_.setCurrent(folder);
    const bool hadSelection = view_->tableView()->selectionModel()->hasSelection();
    // A reset drops the selection without a signal; a selection that was there is reported
    // as cleared like any other change.
    model_->setItems(sortedChildren(folder));
    if (isPreviewOpen_)
        view_->headerView()->resizeSection(BrowserTableModel::kindColumn, kindColumnWidth());
    if (hadSelection)
        tableViewSelectionDidChange();
    view_->tableView()->scrollToTop();
    updateNavigationBar();
    updateStatusLine();
    updateSelectionLine();
}

void PreviewViewController::navigateTo(const NodeRef& folder)
{
    if (history_.navigate(folder))
        showFolder(folder);
}

void PreviewViewController::goBack()
{
    if (const NodeRef target = history_.stepBack())
        showFolder(target);
}

void PreviewViewController::goForward()
{
    if (const NodeRef target = history_.stepForward())
        showFolder(target);
}

void PreviewViewController::goToEnclosingFolder()
{
    if (const NodeRef parent = history_.enclosingFolder())
        navigateTo(parent);
}

void PreviewViewController::navigationClicked(int segment)
{
    if (segment == 0)
        goBack();
    else
        goForward();
}

void PreviewViewController::openSelected()
{
    const int clicked = view_->tableView()->clickedRow();
    const int row = clicked >= 0 ? clicked : view_->tableView()->selectedRow();
    const ArchiveNode* node = model_->nodeAt(row);
    if (!node)
        return;
    if (node->isDirectory()) {
        navigateTo(refTo(node));
        return;
    }
    // Opening a file never launches anything: it shows the file in the pane.
    if (isPreviewOpen_)
        return;
    isPreviewOpen_ = true;
    UserDefaults::preview().setBool(UserDefaults::previewColumnOpenKey, true);
    applyPreviewLayout();
    refreshPreview();
}

void PreviewViewController::pathClicked(int item)
{
    if (item < 0 || item >= int(view_->pathControl()->items().size()))
        return;
    // The last item is the current folder, where navigateTo does nothing.
    if (const NodeRef target = history_.pathTarget(item))
        navigateTo(target);
}

void PreviewViewController::rootClicked() { navigateTo(root_); }

void PreviewViewController::updateNavigationBar()
{
    if (!history_.current())
        return;
    view_->navigation()->setSegmentEnabled(0, !history_.backStack().empty());
    view_->navigation()->setSegmentEnabled(1, !history_.forwardStack().empty());
    updateBadge();

    const std::vector<const ArchiveNode*> chain = history_.path();
    view_->pathSeparator()->setVisible(!chain.empty());

    const QIcon folderIcon = kinds_.iconFor(QString(), true);
    QVector<PathBar::Item> pathItems;
    pathItems.reserve(qsizetype(chain.size()));
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const bool last = i + 1 == chain.size();
        pathItems.push_back({nameOf(*chain[i]), folderIcon, Fonts::systemSizeDelta(1, last ? QFont::Bold : QFont::Normal),
                             last ? Colors::Role::label : Colors::Role::secondaryLabel});
    }
    view_->pathControl()->setItems(pathItems);
}

// MARK: - Table

SortDescriptor PreviewViewController::sortDescriptor() const
{
    const int section = view_->headerView()->sortIndicatorSection();
    if (section < 0 || section >= BrowserTableModel::columnCount_)
        return {};
    return {view_->headerView()->sortKey(section), view_->headerView()->sortIndicatorOrder() == Qt::AscendingOrder};
}

void PreviewViewController::setSortDescriptor(const SortDescriptor& descriptor)
{
    const int column = std::max(0, BrowserTableModel::columnForIdentifier(descriptor.key));
    view_->headerView()->setSortIndicator(column, descriptor.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

std::vector<const ArchiveNode*> PreviewViewController::sortedChildren(const NodeRef& folder)
{
    return sorter_.sorted(folder, sortDescriptor());
}

std::vector<const ArchiveNode*> PreviewViewController::selectedNodes() const
{
    std::vector<const ArchiveNode*> nodes;
    for (int row : view_->tableView()->selectedRowsAscending()) {
        if (const ArchiveNode* node = model_->nodeAt(row))
            nodes.push_back(node);
    }
    return nodes;
}

void PreviewViewController::reselect(const std::vector<const ArchiveNode*>& nodes)
{
    if (nodes.empty())
        return;
    const std::unordered_set<const ArchiveNode*> wanted(nodes.begin(), nodes.end());
    QItemSelection selection;
    int runStart = -1;
    const int lastColumn = BrowserTableModel::columnCount_ - 1;
    const auto closeRun = [&](int end) {
        if (runStart >= 0)
            selection.select(model_->index(runStart, 0), model_->index(end, lastColumn));
        runStart = -1;
    };
    const std::vector<const ArchiveNode*>& items = model_->items();
    for (std::size_t row = 0; row < items.size(); ++row) {
        if (wanted.count(items[row])) {
            if (runStart < 0)
                runStart = int(row);
        } else {
            closeRun(int(row) - 1);
        }
    }
    closeRun(int(items.size()) - 1);
    view_->tableView()->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void PreviewViewController::tableViewSelectionDidChange()
{
    updateSelectionLine();
    refreshPreview();
}

void PreviewViewController::tableViewSortDescriptorsDidChange()
{
    view_->headerView()->viewport()->update();
    if (!history_.current())
        return;
    // The same nodes stay selected in their new rows, so that the selection line, the pane
    // and "Extract Selected…" keep describing what the table shows as selected.
    const std::vector<const ArchiveNode*> selected = selectedNodes();
    const int scroll = view_->tableView()->verticalScrollBar()->value();
    {
        const QSignalBlocker quiet(view_->tableView()->selectionModel());
        model_->setItems(sortedChildren(history_.current()));
        reselect(selected);
    }
    view_->tableView()->verticalScrollBar()->setValue(scroll);
    view_->tableView()->viewport()->update();
}

void PreviewViewController::columnDidResize(int column, int, int width)
{
    // The Name column takes up what another column gave or took, and never goes below its
    // minimum, whoever resized what.
    if (column != BrowserTableModel::nameColumn) {
        fitNameColumn();
        return;
    }
    const int minimum = BrowserTableModel::column(BrowserTableModel::nameColumn).minimumWidth;
    if (width < minimum)
        view_->headerView()->resizeSection(BrowserTableModel::nameColumn, minimum);
}

void PreviewViewController::fitNameColumn()
{
    // The Name column takes up every change of width; the others keep theirs.
    int others = 0;
    for (int column = 1; column < BrowserTableModel::columnCount_; ++column)
        others += view_->headerView()->sectionSize(column);
    const int minimum = BrowserTableModel::column(BrowserTableModel::nameColumn).minimumWidth;
    view_->headerView()->resizeSection(BrowserTableModel::nameColumn, std::max(minimum, view_->tableView()->viewport()->width() - others));
}

// MARK: - Status and selection line

void PreviewViewController::updateStatusLine()
{
    if (!history_.current())
        return;
    const FolderTotals totals{root_->totalSize(), root_->fileCount(), root_->folderCount(), root_->compressedSize(),
                              root_->containsEncrypted()};
    const std::uint64_t compressed = StatusLineText::compressedSize(root_->compressedSize(), archiveURL_);
    view_->statusLabel()->setText(StatusLineText::summary(totals, compressed, percentFormatter_));
    view_->statusLabel()->setRole(Colors::Role::secondaryLabel);
    view_->lockIcon()->setVisible(root_->containsEncrypted());
}

void PreviewViewController::updateSelectionLine()
{
    const std::vector<const ArchiveNode*> nodes = selectedNodes();
    view_->extractSelectedButton()->setVisible(!nodes.empty());
    if (nodes.empty()) {
        view_->selectionLabel()->setText(QString());
        return;
    }
    std::uint64_t sum = 0;
    for (const ArchiveNode* node : nodes) {
        const std::uint64_t size = ChildSorter::sizeOf(*node);
        sum = size > UINT64_MAX - sum ? UINT64_MAX : sum + size;
    }
    view_->selectionLabel()->setText(StatusLineText::selection(qsizetype(nodes.size()), sum));
}

// MARK: - Picture pane

void PreviewViewController::togglePreview()
{
    isPreviewOpen_ = !isPreviewOpen_;
    UserDefaults::preview().setBool(UserDefaults::previewColumnOpenKey, isPreviewOpen_);
    applyPreviewLayout();
    refreshPreview();
}

void PreviewViewController::applyPreviewLayout()
{
    const bool showsContent = view_->showsContent();
    view_->contentArea()->setPaneOpen(isPreviewOpen_);
    view_->previewPane()->setVisible(isPreviewOpen_ && showsContent);
    view_->previewToggle()->setOn(false);
    view_->headerView()->resizeSection(BrowserTableModel::dateColumn, isPreviewOpen_ ? 130 : 170);
    view_->headerView()->resizeSection(BrowserTableModel::kindColumn, kindColumnWidth());
    fitNameColumn();
    view_->previewToggle()->setVisible(showsContent && !isPreviewOpen_);
    view_->headerView()->setTrailingReserve(isPreviewOpen_ ? 0 : PreviewView::toggleReserve);
    view_->previewToggle()->setToolTip(isPreviewOpen_ ? tr("Hide Preview") : tr("Show Preview"));
    view_->previewToggle()->raise();
}

int PreviewViewController::kindColumnWidth()
{
    constexpr int closedWidth = 160;
    constexpr int openWidth = 120;
    if (!isPreviewOpen_)
        return closedWidth;
    // With the pane open the column is narrower than common kinds ("Plain text document"):
    // it takes what this folder's widest kind needs, up to its closed width, from the Name
    // column. The kinds come from the cache, so equal kinds share their text and each one
    // is measured once.
    std::unordered_set<const QChar*> measured;
    int wanted = openWidth;
    for (const ArchiveNode* node : model_->items()) {
        const QString kind = kinds_.kindText(*node);
        if (!measured.insert(kind.constData()).second)
            continue;
        wanted = std::max(wanted, view_->itemDelegate()->columnWidthFor(kind));
        if (wanted >= closedWidth)
            return closedWidth;
    }
    return wanted;
}

void PreviewViewController::refreshPreview()
{
    view_->previewPane()->cancelLoad();
    if (!isPreviewOpen_ || !archiveURL_)
        return;
    std::vector<NodeRef> selection;
    for (const ArchiveNode* node : selectedNodes())
        selection.push_back(refTo(node));
    view_->previewPane()->showSelection(selection, *archiveURL_);
}

// MARK: - Welcome hint and read prompt

void PreviewViewController::welcomeCheckChanged(bool checked) { view_->welcomeButton()->setEnabled(checked); }

void PreviewViewController::welcomeDismissed()
{
    UserDefaults::preview().setBool(UserDefaults::welcomeArrowKeysSeenKey, true);
    view_->welcomeView()->hide();
    if (afterWelcome_) {
        // Moved out first: the continuation may itself store a new one.
        auto continuation = std::move(afterWelcome_);
        afterWelcome_ = nullptr;
        continuation();
    }
}

void PreviewViewController::promptConfirmed()
{
    if (archiveURL_)
        startLoad(*archiveURL_);
}

// MARK: - Requests to the agent

void PreviewViewController::requestExtraction(const QStringList& items)
{
    if (!archiveURL_)
        return;
    const QString path = pathToQString(std::filesystem::absolute(*archiveURL_));
    QPointer<PreviewViewController> weakSelf(this);
    requester_.requestExtraction(path, items, this, [weakSelf](ExtractionRequester::Failure failure) {
        if (weakSelf)
            weakSelf->showExtractionUnavailable(failure, weakSelf->requester_.hasBus());
    });
}

void PreviewViewController::extractClicked() { requestExtraction({}); }

void PreviewViewController::extractSelectedClicked()
{
    QStringList paths;
    for (const ArchiveNode* node : selectedNodes())
        paths.push_back(QString::fromStdString(node->itemPath()));
    if (!paths.isEmpty())
        requestExtraction(paths);
}

void PreviewViewController::supportClicked() { requester_.openSupportPage(); }

void PreviewViewController::showExtractionUnavailable(ExtractionRequester::Failure failure, bool sessionBus)
{
    // Opening the application does not help where there is no bus to reach it through, and
    // opening it once registers the agent, which does nothing for an agent that is there and
    // could not start the application.
    const QString text = !sessionBus ? StatusLineText::noSessionBus()
                         : failure == ExtractionRequester::Failure::agentUnreachable ? StatusLineText::extractionUnavailable()
                                                                                    : StatusLineText::handOffFailed();
    view_->statusLabel()->setText(text);
    view_->statusLabel()->setFixedColor(Colors::systemOrange(palette()));
}

}  // namespace corvale
