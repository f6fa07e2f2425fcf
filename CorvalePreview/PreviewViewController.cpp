#include "CorvalePreview/PreviewViewController.h"

#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/ArchiveFormat.h"
#include "ArchiveCore/FailureDescription.h"
#include "ArchiveCore/PathComponents.h"
#include "CorvalePreview/DraggedRows.h"
#include "CorvalePreview/ErrorDisplay.h"
#include "CorvalePreview/FormatName.h"
#include "CorvalePreview/NodeName.h"
#include "CorvalePreview/PathBar.h"
#include "CorvalePreview/PreviewText.h"
#include "CorvalePreview/PreviewView.h"
#include "CorvalePreview/StatusLineText.h"
#include "Extraction/ScratchFolder.h"
#include "Platform/Core/Localized.h"
#include "Platform/Core/Logging.h"
#include "Platform/Core/PoolTask.h"
#include "Platform/Core/NumberText.h"
#include "Platform/Core/PathConversion.h"
#include "Platform/Core/SizeText.h"
#include "Platform/Core/UserDefaults.h"
#include "Platform/Gui/Colors.h"
#include "Platform/Gui/Fonts.h"
#include "Platform/Gui/TemplateIcon.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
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

}  // namespace

PreviewViewController::PreviewViewController(QWidget* parent)
    : QWidget(parent),
      root_(buildTree({})),
      isPreviewOpen_(UserDefaults::preview().boolForKey(UserDefaults::previewColumnOpenKey)),
      listStyle_(readFinderListStyle()),
      sorter_([this](const ArchiveNode& node) { return kinds_.kindText(node); })
{
    // A preview that was killed left its copies of archives inside archives behind.
    try {
        ScratchFolder::removeStale(ScratchFolder::desktopParent(), previewCopiesPrefix);
    } catch (const std::exception&) {
        // No place for them: there can be none left there either.
    }
    loadView();
}

PreviewViewController::~PreviewViewController()
{
    // A read still running ends early (libarchive) or is dropped; it holds nothing of ours.
    if (loadCancel_)
        loadCancel_->cancel();
    if (insideCancel_)
        insideCancel_->cancel();
    // A write still running holds the private folder, which goes when it ends.
    opener_.cancel();
}

// MARK: - Construction

void PreviewViewController::loadView()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new PreviewView(listStyle_, kinds_, dateFormatter_, this);
    layout->addWidget(view_);
    // Borrowed from the view, which made it; the rows are changed through it by setItems.
    model_ = view_->tableModel();
    resize(preferredSize);
    connectActions();
    applyPreviewLayout();
}

void PreviewViewController::connectActions()
{
    connect(view_, &PreviewView::navigationClicked, this, &PreviewViewController::navigationClicked);
    connect(view_, &PreviewView::pathItemClicked, this, &PreviewViewController::pathClicked);
    connect(view_, &PreviewView::badgeClicked, this, &PreviewViewController::rootClicked);
    connect(view_, &PreviewView::extractClicked, this, &PreviewViewController::extractClicked);
    connect(view_, &PreviewView::extractSelectedClicked, this, &PreviewViewController::extractSelectedClicked);
    connect(view_, &PreviewView::supportClicked, this, &PreviewViewController::supportClicked);
    connect(view_, &PreviewView::previewToggleClicked, this, &PreviewViewController::togglePreview);
    connect(view_, &PreviewView::promptConfirmed, this, &PreviewViewController::promptConfirmed);
    connect(view_, &PreviewView::welcomeCheckChanged, this, &PreviewViewController::welcomeCheckChanged);
    connect(view_, &PreviewView::welcomeDismissed, this, &PreviewViewController::welcomeDismissed);
    connect(view_, &PreviewView::openRequested, this, &PreviewViewController::openSelected);
    connect(view_, &PreviewView::openInsideRequested, this, qOverload<>(&PreviewViewController::openInside));
    connect(view_, &PreviewView::backRequested, this, &PreviewViewController::goBack);
    connect(view_, &PreviewView::forwardRequested, this, &PreviewViewController::goForward);
    connect(view_, &PreviewView::upRequested, this, &PreviewViewController::goToEnclosingFolder);
    connect(view_, &PreviewView::selectionChanged, this, &PreviewViewController::tableViewSelectionDidChange);
    connect(view_, &PreviewView::sortChanged, this, &PreviewViewController::tableViewSortDescriptorsDidChange);
    connect(view_, &PreviewView::openWithApplicationRequested, this, &PreviewViewController::openWithApplication);
    connect(view_, &PreviewView::openCancelRequested, this, &PreviewViewController::cancelOpening);
    connect(view_, &PreviewView::dragRequested, this, &PreviewViewController::dragSelectedRows);
    connect(&opener_, &MemberOpener::spinnerWanted, this, &PreviewViewController::openingWanted);
    connect(&opener_, &MemberOpener::finished, this,
            [this](ScratchExtraction::Outcome outcome, const QString& name, const ExtractionReport& report, const QString&) {
                openingFinished(outcome, name, report);
            });
}

// MARK: - Load pipeline

void PreviewViewController::preparePreviewOfFileAtURL(const QUrl& url, CompletionHandler completionHandler)
{
    // The work is queued, so the caller gets control back before a widget changes. The handler is
    // given nullopt once the reset is done and does not wait for the read: a failure of the read
    // shows in the error view instead.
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
    if (insideCancel_)
        insideCancel_->cancel();
    insideCancel_.reset();
    openingInside_.reset();
    failedInside_.reset();
    // The archives opened inside the last file are forgotten; what still holds their folders
    // lets them go with the next tree.
    levels_ = ArchiveLevels();
    // A member of the previous archive is no longer wanted.
    opener_.cancel();
    archiveURL_ = archive;
    updateBadge();
    view_->setNavigationEnabled(false, false);
    view_->setPath({});
    // Hiding the focused table makes Qt move the focus on, and an item view that loses focus
    // that way selects its current row: give the focus up first and hide before clearing.
    if (view_->tableHasFocus())
        setFocus();
    // The read it cancels may still be on its way, and a cancelled read ends without a word:
    // what shows now is the new request's first gate or its read.
    if (UserDefaults::preview().boolForKey(UserDefaults::welcomeArrowKeysSeenKey)) {
        beginReading(archive);
    } else {
        setDisplay(Display::welcome);
        QPointer<PreviewViewController> weakSelf(this);
        afterWelcome_ = [weakSelf, archive] {
            if (weakSelf)
                weakSelf->beginReading(archive);
        };
    }
    // The selection belongs to the listing that has gone: "Extract Selected…" must not
    // offer the old rows over a prompt, an error or the next archive's spinner.
    view_->clearSelection();
    view_->setSelectionText(QString());
    applyPreviewLayout();
    // The pane must not go on describing, or reading, a member of the previous archive.
    refreshPreview();
}

void PreviewViewController::setDisplay(Display display)
{
    display_ = display;
    view_->showDisplay(display);
}

void PreviewViewController::updateBadge()
{
    // Inside an archive opened in the archive, the badge stands for that archive and leads to
    // its top; the path bar starts with the file.
    if (const ArchiveLevels::LevelRef level = currentLevel(); level && level->depth > 0) {
        view_->setBadge(formatName(level->archive.format), QString::fromStdString(level->archive.name));
        return;
    }
    if (!archiveURL_) {
        view_->setBadgeToolTip(QString());
        return;
    }
    view_->setBadge(formatName(*archiveURL_), fileNameOf(*archiveURL_));
}

void PreviewViewController::beginReading(const std::filesystem::path& archive)
{
    if (!ArchiveFormat::of(archive).needsFullRead()) {
        startLoad(archive);
        return;
    }
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(archive, error);
    const QString message = PreviewText::tr("To show its contents, the entire archive (%1) must be read.").arg(sizeText(error ? 0 : size));
    view_->showPrompt(message);
    setDisplay(Display::prompt);
}

void PreviewViewController::startLoad(const std::filesystem::path& archive)
{
    setDisplay(Display::loading);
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
        showError(*error);
        return;
    }
    // A stale or cancelled tree is dropped without a trace.
    if (archiveURL_ != archive || flag->isCancelled())
        return;
    loadCancel_.reset();
    const auto& loaded = std::get<ArchiveLoader::LoadedArchive>(result);
    sorter_.adoptNameOrder(loaded.root, loaded.rootRisesByNumbers, loaded.rootNameKeys);
    applyLoadedTree(loaded);
}

void PreviewViewController::applyLoadedTree(const ArchiveLoader::LoadedArchive& loaded)
{
    setDisplay(Display::browsing);
    applyPreviewLayout();
    // The rows still point into the old tree until showFolder replaces them.
    const NodeRef previous = history_.current();
    root_ = levels_.restart(loaded.archive, loaded.root);
    history_.restart(root_);
    showFolder(root_);
    view_->focusTable();
}

void PreviewViewController::showError(const std::exception_ptr& error)
{
    const ErrorDisplay display = ErrorDisplay::forError(error, archiveURL_.value_or(std::filesystem::path()));
    if (const auto* failure = errorOf<LibArchiveError>(error); failure && failure->code() == LibArchiveError::Code::failed)
        qCCritical(lcPreview, "Archive read failed: %s", failure->raw().c_str());
    view_->showError(templateIcon(display.iconName).value_or(TemplateIcon()), display.title, display.message);
    setDisplay(Display::failed);
}

void PreviewViewController::viewWillDisappear()
{
    if (loadCancel_) {
        qCInfo(lcPreview) << "Preview closing: cancelling archive read";
        loadCancel_->cancel();
    }
    if (insideCancel_) {
        qCInfo(lcPreview) << "Preview closing: cancelling the archive opened inside";
        insideCancel_->cancel();
    }
    // The picture pane's read would otherwise go on decoding for a preview nobody sees.
    view_->cancelPaneLoad();
    // Leaving stops an open too: its application would show up over whatever comes next.
    opener_.cancel();
}

// MARK: - Folder navigation

void PreviewViewController::showFolder(const NodeRef& folder)
{
    history_.setCurrent(folder);
    // Back and forward cross from one archive into another: the rows, the status line, the
    // pane and the requests go to the archive of the folder shown.
    if (const NodeRef root = ArchiveLevels::rootOf(levels_.levelOf(folder.get())))
        root_ = root;
    const bool hadSelection = view_->hasSelection();
    // A reset drops the selection without a signal; a selection that was there is reported
    // as cleared like any other change.
    view_->setRows(sortedChildren(folder));
    if (isPreviewOpen_)
        view_->setKindColumnWidth(kindColumnWidth());
    if (hadSelection)
        tableViewSelectionDidChange();
    view_->scrollToTop();
    updateNavigationBar();
    updateStatusLine();
    updateSelectionLine();
}

void PreviewViewController::navigateTo(const NodeRef& folder)
{
    leaveInside();
    if (history_.navigate(folder))
        showFolder(folder);
}

void PreviewViewController::goBack()
{
    // Back from an archive being opened, or from its error, is the folder it was opened in.
    if (leaveInside())
        return;
    if (const NodeRef target = history_.stepBack())
        showFolder(target);
}

void PreviewViewController::goForward()
{
    leaveInside();
    if (const NodeRef target = history_.stepForward())
        showFolder(target);
}

void PreviewViewController::goToEnclosingFolder()
{
    if (leaveInside())
        return;
    if (const NodeRef parent = levels_.enclosingFolder(history_.current()))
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
    const ArchiveNode* node = view_->activatedNode();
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
    if (item < 0 || item >= view_->pathItemCount())
        return;
    // The last item is the current folder, where navigateTo does nothing; while an archive
    // is being opened it is that archive, which leads nowhere yet.
    const std::vector<ArchiveLevels::PathStep> steps = pathSteps();
    if (std::size_t(item) < steps.size() && steps[std::size_t(item)].target)
        navigateTo(steps[std::size_t(item)].target);
}

void PreviewViewController::rootClicked() { navigateTo(root_); }

// MARK: - Archives inside the archive

bool PreviewViewController::canOpenInside(const ArchiveNode& node)
{
    return !node.isDirectory() && ArchiveFormat::isArchiveName(std::string(node.name()));
}

ArchiveLevels::LevelRef PreviewViewController::currentLevel() const { return levels_.levelOf(history_.current().get()); }

const std::filesystem::path& PreviewViewController::privateFolderPath()
{
    if (!privateFolder_)
        privateFolder_ = std::make_shared<ScratchFolder>(ScratchFolder::makeDesktopParent(), previewCopiesPrefix);
    return privateFolder_->path();
}

void PreviewViewController::openInside()
{
    const ArchiveNode* node = view_->activatedNode();
    if (node && !node->isDirectory())
        openInside(refTo(node));
}

void PreviewViewController::openInside(const NodeRef& member)
{
    const ArchiveLevels::LevelRef level = levels_.levelOf(member.get());
    if (!level || !member || member->isDirectory() || display_ != Display::browsing)
        return;
    leaveInside();
    std::filesystem::path folder;
    try {
        folder = privateFolderPath();
    } catch (...) {
        failedInside_ = member;
        const ErrorDisplay display = ErrorDisplay::forInnerArchive(std::current_exception(), QString::fromStdString(std::string(member->name())));
        view_->showError(templateIcon(display.iconName).value_or(TemplateIcon()), display.title, display.message);
        setDisplay(Display::failed);
        updateNavigationBar();
        return;
    }
    auto flag = std::make_shared<CancellationFlag>();
    insideCancel_ = flag;
    openingInside_ = member;
    // The table goes for the spinner: what it listed stays the current folder, where back
    // and Escape return to.
    if (view_->tableHasFocus())
        setFocus();
    view_->cancelPaneLoad();
    setDisplay(Display::loading);
    updateNavigationBar();
    QPointer<PreviewViewController> weakSelf(this);
    ArchiveLoader::startInside(QCoreApplication::instance(), levels_.chainTo(level), member, folder, flag, sorter_.locale(),
                               [weakSelf, flag, member](const ArchiveLoader::Result& result) {
                                   if (weakSelf)
                                       weakSelf->applyInsideResult(flag, member, result);
                               });
}

void PreviewViewController::applyInsideResult(const CancellationFlagRef& flag, const NodeRef& member, const ArchiveLoader::Result& result)
{
    // One that was left, or replaced by another, is dropped with whatever it wrote.
    if (flag != insideCancel_ || flag->isCancelled())
        return;
    insideCancel_.reset();
    openingInside_.reset();
    if (const auto* error = std::get_if<std::exception_ptr>(&result)) {
        failedInside_ = member;
        const ErrorDisplay display = ErrorDisplay::forInnerArchive(*error, QString::fromStdString(std::string(member->name())));
        if (const auto* failure = errorOf<LibArchiveError>(*error); failure && failure->code() == LibArchiveError::Code::failed)
            qCCritical(lcPreview, "Archive read failed inside the archive: %s", failure->raw().c_str());
        view_->showError(templateIcon(display.iconName).value_or(TemplateIcon()), display.title, display.message);
        setDisplay(Display::failed);
        updateNavigationBar();
        return;
    }
    const auto& loaded = std::get<ArchiveLoader::LoadedArchive>(result);
    sorter_.adoptNameOrder(loaded.root, loaded.rootRisesByNumbers, loaded.rootNameKeys);
    const NodeRef innerRoot = levels_.enter(loaded.archive, loaded.root, member);
    setDisplay(Display::browsing);
    applyPreviewLayout();
    navigateTo(innerRoot);
    view_->focusTable();
}

bool PreviewViewController::leaveInside()
{
    if (!openingInside_ && !failedInside_)
        return false;
    if (insideCancel_)
        insideCancel_->cancel();
    insideCancel_.reset();
    openingInside_.reset();
    failedInside_.reset();
    setDisplay(Display::browsing);
    applyPreviewLayout();
    showFolder(history_.current());
    view_->focusTable();
    return true;
}

bool PreviewViewController::cancelCurrentWork() { return openingInside_ && leaveInside(); }

// Folders, and inside an archive opened in the archive every archive on the way, which shows
// with its own icon; an archive being opened, or failed to open, comes last.
std::vector<ArchiveLevels::PathStep> PreviewViewController::pathSteps() const
{
    std::vector<ArchiveLevels::PathStep> steps = levels_.pathTo(history_.current());
    const NodeRef& pending = openingInside_ ? openingInside_ : failedInside_;
    if (pending) {
        // As it will read once the archive is open: from the file down.
        if (const ArchiveLevels::LevelRef level = currentLevel(); level && level->depth == 0)
            steps.insert(steps.begin(), {level->archive.name, root_, {}, true});
        steps.push_back({std::string(pending->name()), {}, pending, true});
    }
    return steps;
}

void PreviewViewController::updateNavigationBar()
{
    if (!history_.current())
        return;
    const NodeRef& pending = openingInside_ ? openingInside_ : failedInside_;
    view_->setNavigationEnabled(!history_.backStack().empty() || pending, !history_.forwardStack().empty() && !pending);
    updateBadge();

    const std::vector<ArchiveLevels::PathStep> steps = pathSteps();
    const QIcon folderIcon = kinds_.iconFor(QString(), true);
    QVector<PathBar::Item> pathItems;
    pathItems.reserve(qsizetype(steps.size()));
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const bool last = i + 1 == steps.size();
        const QIcon icon = steps[i].member ? kinds_.iconFor(*steps[i].member)
                           : steps[i].isArchive ? kinds_.iconFor(QString::fromUtf8(nameExtension(steps[i].name)).toLower(), false)
                                                : folderIcon;
        pathItems.push_back({QString::fromStdString(steps[i].name), icon, Fonts::systemSizeDelta(1, last ? QFont::Bold : QFont::Normal),
                             last ? Colors::Role::label : Colors::Role::secondaryLabel});
    }
    view_->setPath(pathItems);
}

// MARK: - Table

SortDescriptor PreviewViewController::sortDescriptor() const { return view_->sortDescriptor(); }

void PreviewViewController::setSortDescriptor(const SortDescriptor& descriptor) { view_->setSortDescriptor(descriptor); }

std::vector<const ArchiveNode*> PreviewViewController::sortedChildren(const NodeRef& folder)
{
    return sorter_.sorted(folder, sortDescriptor());
}

void PreviewViewController::tableViewSelectionDidChange()
{
    updateSelectionLine();
    updateRowActions();
    refreshPreview();
}

void PreviewViewController::updateRowActions()
{
    const ArchiveNode* node = view_->activatedNode();
    const bool single = view_->selectedNodes().size() == 1;
    const bool openable = node && (node->isDirectory() || MemberOpener::canOpen(*node));
    const bool inside = single && node && canOpenInside(*node);
    view_->setRowActions(openable, inside, true);
}

void PreviewViewController::tableViewSortDescriptorsDidChange()
{
    if (!history_.current())
        return;
    // The same nodes stay selected in their new rows, so that the selection line, the pane
    // and "Extract Selected…" keep describing what the table shows as selected.
    view_->reorderRows(sortedChildren(history_.current()));
}

// MARK: - Opening with the desktop's application, dragging out

std::shared_ptr<ScratchFolder> PreviewViewController::privateFolder()
{
    try {
        privateFolderPath();
    } catch (const std::exception& error) {
        qCWarning(lcPreview) << "Cannot make the private folder:" << error.what();
        view_->showFailure(PreviewText::tr("Corvale could not make a private folder for the files it opens."), QString::fromLocal8Bit(error.what()));
    }
    return privateFolder_;
}

void PreviewViewController::openWithApplication()
{
    const ArchiveNode* node = view_->activatedNode();
    if (!node || !archiveURL_ || display_ != Display::browsing)
        return;
    // A folder opens here, as Return opens it.
    if (node->isDirectory()) {
        navigateTo(refTo(node));
        return;
    }
    if (!MemberOpener::canOpen(*node))
        return;
    if (const std::shared_ptr<ScratchFolder> folder = privateFolder())
        opener_.open(*archiveURL_, refTo(node), folder);
}

void PreviewViewController::cancelOpening() { opener_.cancel(); }

void PreviewViewController::openingWanted(const QString& name)
{
    view_->setOpening(true);
    view_->setStatus(PreviewText::tr("Opening \u201c%1\u201d\u2026").arg(name), false);
}

void PreviewViewController::openingFinished(ScratchExtraction::Outcome outcome, const QString& name, const ExtractionReport& report)
{
    view_->setOpening(false);
    updateStatusLine();
    if (outcome == ScratchExtraction::Outcome::passwordRequired)
        showPasswordNeeded(name);
    else if (outcome == ScratchExtraction::Outcome::failed)
        view_->showFailure(localized(report.localizableMessage), localizedLines(report.localizableInformative));
}

void PreviewViewController::showPasswordNeeded(const QString& name)
{
    view_->showPasswordNeeded(PreviewText::tr("\u201c%1\u201d needs its password.").arg(name),
                              PreviewText::tr("It cannot be opened from here. Extract Selected\u2026 asks for the password and extracts it to a "
                                 "folder of your choice."));
}

void PreviewViewController::dragSelectedRows()
{
    const std::vector<const ArchiveNode*> nodes = view_->selectedNodes();
    if (nodes.empty() || !archiveURL_ || display_ != Display::browsing)
        return;
    const QString name = nodes.size() == 1 ? nameOf(*nodes.front()) : PreviewText::tr("%1 items").arg(numberText(qint64(nodes.size())));
    // Without its password nothing of an encrypted member can be written, and half a
    // selection is not what the user dragged.
    for (const ArchiveNode* node : nodes) {
        if (node->isDirectory() ? node->containsEncrypted() : node->entry() && node->entry()->isEncrypted) {
            showPasswordNeeded(name);
            return;
        }
    }
    const std::shared_ptr<ScratchFolder> folder = privateFolder();
    if (!folder)
        return;
    std::vector<std::string> items;
    for (const ArchiveNode* node : nodes)
        items.push_back(node->itemPath());
    auto* rows = new DraggedRows(*archiveURL_, std::move(items), folder);
    const QFuture<ScratchExtraction::Result> write = rows->write();
    const CancellationFlagRef cancellation = rows->cancellation();
    if (view_->runDrag(rows) == Qt::IgnoreAction) {
        cancellation->cancel();
        return;
    }
    // The drop target has the files, or nothing when the write failed: that is told here.
    auto* watcher = new QFutureWatcher<ScratchExtraction::Result>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, name] {
        watcher->deleteLater();
        reportDrag(watcher->result(), name);
    });
    watcher->setFuture(write);
}

void PreviewViewController::reportDrag(const ScratchExtraction::Result& result, const QString& name)
{
    if (result.outcome == ScratchExtraction::Outcome::passwordRequired)
        showPasswordNeeded(name);
    else if (result.outcome == ScratchExtraction::Outcome::failed)
        view_->showFailure(localized(result.report.localizableMessage), localizedLines(result.report.localizableInformative));
}

// MARK: - Status and selection line

void PreviewViewController::updateStatusLine()
{
    if (!history_.current())
        return;
    const FolderTotals totals{root_->totalSize(), root_->fileCount(), root_->folderCount(), root_->compressedSize(),
                              root_->containsEncrypted()};
    const ArchiveLevels::LevelRef level = currentLevel();
    const std::uint64_t compressed = level && level->depth > 0
                                         ? (level->archive.format.isZip() ? root_->compressedSize() : level->archive.size)
                                         : StatusLineText::compressedSize(root_->compressedSize(), archiveURL_);
    view_->setStatus(StatusLineText::summary(totals, compressed, percentFormatter_), root_->containsEncrypted());
}

void PreviewViewController::updateSelectionLine()
{
    const std::vector<const ArchiveNode*> nodes = view_->selectedNodes();
    if (nodes.empty()) {
        view_->setSelectionText(QString());
        return;
    }
    view_->setSelectionText(StatusLineText::selection(qsizetype(nodes.size()), totalContentSize(nodes)));
}

// MARK: - Picture pane

void PreviewViewController::togglePreview()
{
    // The new state is set and saved before the two calls, as both read isPreviewOpen_. On
    // closing, refreshPreview only cancels the pane's read.
    isPreviewOpen_ = !isPreviewOpen_;
    UserDefaults::preview().setBool(UserDefaults::previewColumnOpenKey, isPreviewOpen_);
    applyPreviewLayout();
    refreshPreview();
}

void PreviewViewController::applyPreviewLayout()
{
    view_->setPaneOpen(isPreviewOpen_, kindColumnWidth(), isPreviewOpen_ ? PreviewText::tr("Hide Preview") : PreviewText::tr("Show Preview"));
}

int PreviewViewController::kindColumnWidth()
{
    const BrowserTableModel::ColumnInfo& column = BrowserTableModel::column(BrowserTableModel::kindColumn);
    const int closedWidth = column.widthFor(false);
    if (!isPreviewOpen_)
        return closedWidth;
    // With the pane open the column is narrower than common kinds ("Plain text document"):
    // it takes what this folder's widest kind needs, up to its closed width, from the Name
    // column. The kinds come from the cache, so equal kinds share their text and each one
    // is measured once.
    std::unordered_set<const QChar*> measured;
    int wanted = column.widthFor(true);
    for (const ArchiveNode* node : model_->items()) {
        const QString kind = kinds_.kindText(*node);
        if (!measured.insert(kind.constData()).second)
            continue;
        wanted = std::max(wanted, view_->columnWidthFor(kind));
        if (wanted >= closedWidth)
            return closedWidth;
    }
    return wanted;
}

void PreviewViewController::refreshPreview()
{
    view_->cancelPaneLoad();
    if (!isPreviewOpen_ || !archiveURL_)
        return;
    std::vector<NodeRef> selection;
    for (const ArchiveNode* node : view_->selectedNodes())
        selection.push_back(refTo(node));
    if (const ArchiveLevels::LevelRef level = currentLevel())
        view_->showInPane(selection, level->archive);
    else
        view_->showInPane(selection, *archiveURL_);
}

// MARK: - Welcome hint and read prompt

void PreviewViewController::welcomeCheckChanged(bool checked) { view_->setWelcomeDismissable(checked); }

void PreviewViewController::welcomeDismissed()
{
    UserDefaults::preview().setBool(UserDefaults::welcomeArrowKeysSeenKey, true);
    if (!afterWelcome_) {
        if (display_ == Display::welcome)
            setDisplay(Display::constructed);
        return;
    }
    // Moved out first: the continuation may itself store a new one.
    auto continuation = std::move(afterWelcome_);
    afterWelcome_ = nullptr;
    continuation();
}

void PreviewViewController::promptConfirmed()
{
    // The prompt on screen belongs to this path, because resetForRequest hides an earlier prompt
    // whenever it sets a new one.
    if (archiveURL_)
        startLoad(*archiveURL_);
}

// MARK: - Requests to the agent

void PreviewViewController::requestExtraction(const QStringList& items)
{
    if (!archiveURL_)
        return;
    if (const ArchiveLevels::LevelRef level = currentLevel(); level && level->depth > 0) {
        handOffFromInside(level, items);
        return;
    }
    sendExtraction(std::filesystem::absolute(*archiveURL_), items, {});
}

void PreviewViewController::sendExtraction(const std::filesystem::path& archive, const QStringList& items,
                                           std::shared_ptr<const void> keepUntilAnswered)
{
    QPointer<PreviewViewController> weakSelf(this);
    requester_.requestExtraction(
        pathToQString(archive), items, this,
        [weakSelf](ExtractionRequester::Failure failure) {
            if (weakSelf)
                weakSelf->showExtractionUnavailable(failure, weakSelf->requester_.hasBus());
        },
        std::move(keepUntilAnswered));
}

// The application reads files, not windows of them nor our copies, which go when we close: an
// archive opened inside the archive is handed over as a file of its own in the private
// folder, which the application takes over before the agent answers, and which goes with
// the answer when it did not.
void PreviewViewController::handOffFromInside(const ArchiveLevels::LevelRef& level, const QStringList& items)
{
    std::filesystem::path folder;
    try {
        folder = privateFolderPath();
    } catch (const std::exception&) {
        showExtractionUnavailable(ExtractionRequester::Failure::handOffRefused, requester_.hasBus());
        return;
    }
    using Written = std::variant<NestedArchive, std::exception_ptr>;
    QPointer<PreviewViewController> weakSelf(this);
    runOnPool(
        ArchiveLoader::readerPool(), this,
        [archive = level->archive, folder]() -> Written {
            try {
                return writtenOut(archive, folder);
            } catch (...) {
                return std::current_exception();
            }
        },
        [weakSelf, items, name = QString::fromStdString(level->archive.name)](const Written& written) {
            if (!weakSelf)
                return;
            if (const auto* error = std::get_if<std::exception_ptr>(&written)) {
                const ErrorDisplay display = ErrorDisplay::forInnerArchive(*error, name);
                weakSelf->view_->setStatusWarning(display.message.isEmpty() ? display.title : display.message);
                return;
            }
            const NestedArchive& copy = std::get<NestedArchive>(written);
            weakSelf->sendExtraction(copy.writtenFile(), items, copy.copy);
        });
}

void PreviewViewController::extractClicked() { requestExtraction({}); }

void PreviewViewController::extractSelectedClicked()
{
    QStringList paths;
    for (const ArchiveNode* node : view_->selectedNodes())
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
    view_->setStatusWarning(text);
}

}  // namespace corvale
