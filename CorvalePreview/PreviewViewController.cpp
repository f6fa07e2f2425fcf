#include "CorvalePreview/PreviewViewController.h"

#include "ArchiveCore/ArchiveErrors.h"
#include "ArchiveCore/ArchiveFormat.h"
#include "Controls/Artwork.h"
#include "Controls/CapsuleButton.h"
#include "Controls/CreditFooter.h"
#include "Controls/LinkButton.h"
#include "Controls/ProminentButton.h"
#include "Controls/RoleLabel.h"
#include "Controls/SeparatorLine.h"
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
#include "CorvalePreview/OverlayScrollBars.h"
#include "CorvalePreview/PathBar.h"
#include "CorvalePreview/PreviewToggleButton.h"
#include "CorvalePreview/SegmentedControl.h"
#include "CorvalePreview/StatusLineText.h"
#include "Platform/Core/BundleInfo.h"
#include "Platform/Core/Logging.h"
#include "Platform/Core/SizeText.h"
#include "Platform/Core/UserDefaults.h"
#include "Platform/Gui/Colors.h"
#include "Platform/Gui/Fonts.h"
#include "Platform/Gui/TemplateIcon.h"

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace corvale {

namespace {

std::filesystem::path pathOf(const QUrl& url)
{
    const QString local = url.isLocalFile() ? url.toLocalFile() : url.toString();
    return std::filesystem::path(QFile::encodeName(local).toStdString());
}

QString fileNameOf(const std::filesystem::path& archive)
{
    return QFile::decodeName(QByteArray::fromStdString(archive.filename().string()));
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

QString nameOf(const ArchiveNode& node)
{
    const std::string_view name = node.name();
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

RoleLabel* roleLabel(const QString& text, const QFont& font, Colors::Role role, QWidget* parent)
{
    return new RoleLabel(text, font, role, parent);
}

}  // namespace

PreviewViewController::PreviewViewController(QWidget* parent)
    : QWidget(parent),
      root_(buildTree({})),
      isPreviewOpen_(UserDefaults::preview().boolForKey(UserDefaults::previewColumnOpenKey)),
      listStyle_(readFinderListStyle()),
      sorter_([this](const ArchiveNode& node) { return kinds_.kindText(node); })
{
    ensureArtwork();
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
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);
    layout->addWidget(makeToolbar());
    layout->addSpacing(2);
    auto* contentRow = new QHBoxLayout;
    contentRow->setContentsMargins(10, 0, 10, 0);
    contentRow->addWidget(makeContentArea());
    layout->addLayout(contentRow, 1);
    layout->addSpacing(7);
    auto* footerRow = new QHBoxLayout;
    footerRow->setContentsMargins(10, 0, 10, 0);
    footerRow->addStretch(1);
    footerRow->addWidget(makeFooter());
    footerRow->addStretch(1);
    layout->addLayout(footerRow);
    resize(preferredSize);

    contentViews_ = {tableView_, listSeparator_, statusBar_};
    const int headerHeight = header_->isHidden() ? 28 : header_->sizeHint().height();
    previewPane_->setHeaderHeight(headerHeight);
    contentArea_->setToggle(previewToggle_, headerHeight);
    connectActions();
    applyPreviewLayout();
}

QWidget* PreviewViewController::makeToolbar()
{
    auto* toolbar = new QWidget(this);
    toolbar->setFixedHeight(44);
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(0);

    navigation_ = new SegmentedControl(2, toolbar);
    navigation_->setSymbol(0, QStringLiteral("chevron.left"), tr("Back"));
    navigation_->setSymbol(1, QStringLiteral("chevron.right"), tr("Forward"));
    navigation_->setSegmentWidth(0, 28);
    navigation_->setSegmentWidth(1, 28);
    navigation_->setFocusPolicy(Qt::NoFocus);
    row->addWidget(navigation_);
    row->addSpacing(12);

    formatBadge_ = new FormatBadge(toolbar);
    formatBadge_->setFixedHeight(navigation_->sizeHint().height());
    formatBadge_->setFocusPolicy(Qt::NoFocus);
    row->addWidget(formatBadge_);
    row->addSpacing(4);

    pathSeparator_ = new TintedImageView(symbolIcon(QStringLiteral("chevron.right")), QSize(9, 9), Colors::Role::tertiaryLabel, toolbar);
    row->addWidget(pathSeparator_);
    row->addSpacing(2);

    pathControl_ = new PathBar(toolbar);
    pathControl_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(pathControl_, 0);
    row->addStretch(1);

    extractSelectedButton_ = new CapsuleButton(tr("Extract Selected\u2026"), toolbar);
    extractSelectedButton_->setToolTip(tr("Extract only the selected items to a folder of your choice"));
    extractSelectedButton_->setFocusPolicy(Qt::NoFocus);
    extractSelectedButton_->hide();
    row->addWidget(extractSelectedButton_);
    row->addSpacing(10);

    extractButton_ = new CapsuleButton(tr("Decompress To\u2026"), toolbar);
    extractButton_->setToolTip(tr("Decompress the archive to a folder of your choice"));
    // As in the file manager, the buttons are for the mouse; the keyboard stays in the list.
    extractButton_->setFocusPolicy(Qt::NoFocus);
    row->addWidget(extractButton_);
    return toolbar;
}

QWidget* PreviewViewController::makeContentArea()
{
    contentArea_ = new BrowserContentArea(this);

    tableView_ = new BrowserTableView(contentArea_);
    configureTable();
    contentArea_->setList(tableView_);

    previewPane_ = new ImagePreviewPane(contentArea_);
    previewPane_->setDescriptions({
        [this](const ArchiveNode& node) { return kinds_.kindText(node); },
        [this](const QString& extension, bool isFolder) { return kinds_.iconFor(extension, isFolder); },
        [](std::uint64_t count) { return sizeText(count); },
        [this](ArchiveTime date) { return dateFormatter_.text(date); },
    });
    contentArea_->setPane(previewPane_);

    listSeparator_ = new SeparatorLine(Qt::Horizontal, contentArea_);
    contentArea_->setSeparator(listSeparator_);
    statusBar_ = makeStatusBar();
    contentArea_->setStatusBar(statusBar_);

    spinner_ = new Spinner(contentArea_);
    contentArea_->addOverlay(spinner_, false);
    errorView_ = makeErrorView();
    contentArea_->addOverlay(errorView_, true);
    promptView_ = makePromptView();
    contentArea_->addOverlay(promptView_, true);
    previewToggle_ = new PreviewToggleButton(contentArea_);
    welcomeView_ = makeWelcomeView();
    contentArea_->addOverlay(welcomeView_, false);
    return contentArea_;
}

void PreviewViewController::configureTable()
{
    header_ = new FinderHeaderCell(Qt::Horizontal, tableView_);
    tableView_->setHorizontalHeader(header_);

    delegate_ = new BrowserItemDelegate(listStyle_, tableView_);
    model_ = new BrowserTableModel(kinds_, dateFormatter_, tableView_);
    tableView_->setItemDelegate(delegate_);
    tableView_->setModel(model_);
    tableView_->verticalHeader()->setMinimumSectionSize(1);
    tableView_->verticalHeader()->setDefaultSectionSize(delegate_->rowHeight());

    header_->setSectionsClickable(true);
    header_->setSortIndicatorShown(true);
    header_->setHighlightSections(false);
    header_->setStretchLastSection(false);
    header_->setSectionResizeMode(QHeaderView::Interactive);
    header_->setMinimumSectionSize(60);
    for (int column = 0; column < BrowserTableModel::columnCount_; ++column) {
        const auto& info = BrowserTableModel::column(column);
        header_->setSortKey(column, QString::fromLatin1(info.identifier));
        header_->setIndent(column, column == BrowserTableModel::nameColumn ? listStyle_.iconSize + 16 : 0);
        header_->resizeSection(column, info.width);
    }
    // Every new controller starts sorted by name, ascending.
    header_->setSortIndicator(BrowserTableModel::nameColumn, Qt::AscendingOrder);
    OverlayScrollBars::install(tableView_);
}

QWidget* PreviewViewController::makeStatusBar()
{
    auto* bar = new QWidget(contentArea_);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 0, 12, 0);
    row->setSpacing(8);

    lockIcon_ = new TintedImageView(symbolIcon(QStringLiteral("lock.fill")), QSize(12, 12), Colors::Role::secondaryLabel, bar);
    lockIcon_->setToolTip(tr("Password-protected"));
    lockIcon_->setAccessibleName(tr("Password-protected"));
    lockIcon_->hide();
    row->addWidget(lockIcon_);

    statusLabel_ = roleLabel(QString(), Fonts::smallSystemFont(), Colors::Role::secondaryLabel, bar);
    statusLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(statusLabel_, 1);

    selectionLabel_ = roleLabel(QString(), Fonts::smallSystemFont(), Colors::Role::secondaryLabel, bar);
    selectionLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    selectionLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(selectionLabel_);
    return bar;
}

QWidget* PreviewViewController::makeErrorView()
{
    auto* view = new QWidget(contentArea_);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    errorIcon_ = new TintedImageView(TemplateIcon(), QSize(64, 64), Colors::Role::secondaryLabel, view);
    column->addWidget(errorIcon_, 0, Qt::AlignHCenter);
    column->addSpacing(14);
    errorTitle_ = roleLabel(QString(), Fonts::sized(15, QFont::DemiBold), Colors::Role::label, view);
    errorTitle_->setAlignment(Qt::AlignHCenter);
    errorTitle_->setWordWrap(true);
    column->addWidget(errorTitle_);
    column->addSpacing(8);
    messageLabel_ = roleLabel(QString(), Fonts::smallSystemFont(), Colors::Role::secondaryLabel, view);
    messageLabel_->setAlignment(Qt::AlignHCenter);
    messageLabel_->setWordWrap(true);
    column->addWidget(messageLabel_);
    view->hide();
    return view;
}

QWidget* PreviewViewController::makePromptView()
{
    auto* view = new QWidget(contentArea_);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const std::optional<TemplateIcon> noIndex = templateIcon(QStringLiteral("noindex"));
    auto* icon = new TintedImageView(noIndex.value_or(TemplateIcon()), QSize(64, 64), Colors::Role::secondaryLabel, view);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(14);
    promptTitle_ = roleLabel(tr("This archive has no index"), Fonts::sized(15, QFont::DemiBold), Colors::Role::label, view);
    promptTitle_->setAlignment(Qt::AlignHCenter);
    column->addWidget(promptTitle_);
    column->addSpacing(8);
    promptMessage_ = roleLabel(QString(), Fonts::smallSystemFont(), Colors::Role::secondaryLabel, view);
    promptMessage_->setAlignment(Qt::AlignHCenter);
    promptMessage_->setWordWrap(true);
    promptMessage_->setMaximumWidth(promptWidthLimit);
    column->addWidget(promptMessage_, 0, Qt::AlignHCenter);
    column->addSpacing(18);
    promptButton_ = new ProminentButton(tr("Show Contents"), view);
    promptButton_->setFocusPolicy(Qt::NoFocus);
    column->addWidget(promptButton_, 0, Qt::AlignHCenter);
    view->hide();
    return view;
}

QWidget* PreviewViewController::makeWelcomeView()
{
    auto* view = new QWidget(contentArea_);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* picture = new QLabel(view);
    picture->setFixedSize(96, 96);
    const QIcon product(templateResourcePrefix + QStringLiteral("Corvale.svg"));
    if (!product.isNull())
        picture->setPixmap(product.pixmap(QSize(96, 96), devicePixelRatioF()));
    column->addWidget(picture, 0, Qt::AlignHCenter);
    column->addSpacing(18);
    auto* title = roleLabel(tr("Here you use the mouse"), Fonts::sized(20, QFont::Bold), Colors::Role::label, view);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    column->addSpacing(8);
    auto* text = roleLabel(tr("Arrow keys switch files in Finder."), Fonts::sized(13), Colors::Role::secondaryLabel, view);
    text->setAlignment(Qt::AlignHCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addSpacing(22);
    welcomeCheck_ = new QCheckBox(tr("Got it"), view);
    welcomeCheck_->setFocusPolicy(Qt::NoFocus);
    column->addWidget(welcomeCheck_, 0, Qt::AlignHCenter);
    column->addSpacing(14);
    welcomeButton_ = new ProminentButton(tr("Don\u2019t Show Again"), view);
    welcomeButton_->setFocusPolicy(Qt::NoFocus);
    welcomeButton_->setEnabled(false);
    column->addWidget(welcomeButton_, 0, Qt::AlignHCenter);
    view->hide();
    return view;
}

QWidget* PreviewViewController::makeFooter()
{
    footer_ = new CreditFooter(this);
    footer_->supportLink()->setToolTip(BundleInfo::current().supportPageURL());
    return footer_;
}

LinkButton* PreviewViewController::supportLink() const { return footer_->supportLink(); }

void PreviewViewController::connectActions()
{
    connect(navigation_, &SegmentedControl::segmentClicked, this, &PreviewViewController::navigationClicked);
    connect(pathControl_, &PathBar::itemClicked, this, &PreviewViewController::pathClicked);
    connect(formatBadge_, &QAbstractButton::clicked, this, &PreviewViewController::rootClicked);
    connect(extractButton_, &QAbstractButton::clicked, this, &PreviewViewController::extractClicked);
    connect(extractSelectedButton_, &QAbstractButton::clicked, this, &PreviewViewController::extractSelectedClicked);
    connect(footer_->supportLink(), &QAbstractButton::clicked, this, &PreviewViewController::supportClicked);
    connect(previewToggle_, &QAbstractButton::clicked, this, &PreviewViewController::togglePreview);
    connect(previewPane_->closeButton(), &QAbstractButton::clicked, this, &PreviewViewController::togglePreview);
    connect(promptButton_, &QAbstractButton::clicked, this, &PreviewViewController::promptConfirmed);
    connect(welcomeCheck_, &QCheckBox::toggled, this, &PreviewViewController::welcomeCheckChanged);
    connect(welcomeButton_, &QAbstractButton::clicked, this, &PreviewViewController::welcomeDismissed);
    connect(tableView_, &BrowserTableView::doubleAction, this, &PreviewViewController::openSelected);
    connect(tableView_, &BrowserTableView::openRequested, this, &PreviewViewController::openSelected);
    connect(tableView_, &BrowserTableView::backRequested, this, &PreviewViewController::goBack);
    connect(tableView_, &BrowserTableView::forwardRequested, this, &PreviewViewController::goForward);
    connect(tableView_, &BrowserTableView::upRequested, this, &PreviewViewController::goToEnclosingFolder);
    connect(tableView_, &BrowserTableView::resized, this, &PreviewViewController::fitNameColumn);
    connect(tableView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PreviewViewController::tableViewSelectionDidChange);
    connect(header_, &QHeaderView::sortIndicatorChanged, this, &PreviewViewController::tableViewSortDescriptorsDidChange);

    // Return is the prompt button's key equivalent, wherever the focus is; the shortcuts
    // live on the prompt, and a hidden widget's shortcuts do not fire, so the table keeps
    // its own Return while it shows.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), promptView_);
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
    archiveURL_ = archive;
    updateBadge();
    navigation_->setSegmentEnabled(0, false);
    navigation_->setSegmentEnabled(1, false);
    errorView_->hide();
    promptView_->hide();
    pathSeparator_->hide();
    pathControl_->setItems({});
    // Hiding the focused table makes Qt move the focus on, and an item view that loses focus
    // that way selects its current row: give the focus up first and hide before clearing.
    if (tableView_->hasFocus())
        setFocus();
    setContentVisible(false);
    // The selection belongs to the listing that is going away: "Extract Selected…" must
    // not offer the old rows over a prompt, an error or the next archive's spinner.
    {
        const QSignalBlocker quiet(tableView_->selectionModel());
        tableView_->selectionModel()->clear();
    }
    extractSelectedButton_->hide();
    selectionLabel_->clear();
    applyPreviewLayout();

    if (UserDefaults::preview().boolForKey(UserDefaults::welcomeArrowKeysSeenKey)) {
        welcomeView_->hide();
        beginReading(archive);
        return;
    }
    welcomeView_->show();
    QPointer<PreviewViewController> weakSelf(this);
    afterWelcome_ = [weakSelf, archive] {
        if (weakSelf)
            weakSelf->beginReading(archive);
    };
}

void PreviewViewController::updateBadge()
{
    if (!archiveURL_) {
        formatBadge_->setToolTip(QString());
        return;
    }
    formatBadge_->setBadgeText(formatName(*archiveURL_));
    formatBadge_->setToolTip(fileNameOf(*archiveURL_));
}

void PreviewViewController::setContentVisible(bool visible)
{
    for (QWidget* view : contentViews_)
        view->setVisible(visible);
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
    promptMessage_->setText(balancedLines(message, promptMessage_->font(), promptWidthLimit));
    promptView_->setMaximumWidth(std::max(promptTitle_->sizeHint().width(), idealWidth({promptMessage_}, promptWidthLimit)));
    promptView_->show();
    contentArea_->relayout();
}

void PreviewViewController::startLoad(const std::filesystem::path& archive)
{
    promptView_->hide();
    errorView_->hide();
    spinner_->startAnimation();
    auto flag = std::make_shared<CancellationFlag>();
    loadCancel_ = flag;
    QPointer<PreviewViewController> weakSelf(this);
    ArchiveLoader::start(this, archive, flag, [weakSelf, archive, flag](const ArchiveLoader::Result& result) {
        if (weakSelf)
            weakSelf->applyLoadResult(archive, flag, result);
    });
}

void PreviewViewController::applyLoadResult(const std::filesystem::path& archive, const CancellationFlagRef& flag,
                                            const ArchiveLoader::Result& result)
{
    if (const auto* error = std::get_if<std::exception_ptr>(&result)) {
        if (describeFailure(*error).cancelled) {
            qCInfo(lcPreview) << "Archive read cancelled";
            return;
        }
        if (archiveURL_ != archive)
            return;
        loadCancel_.reset();
        spinner_->stopAnimation();
        showError(*error);
        return;
    }
    // A stale or cancelled tree is dropped without a trace.
    if (archiveURL_ != archive || flag->isCancelled())
        return;
    loadCancel_.reset();
    spinner_->stopAnimation();
    applyLoadedTree(std::get<NodeRef>(result));
}

void PreviewViewController::applyLoadedTree(const NodeRef& tree)
{
    setContentVisible(true);
    applyPreviewLayout();
    // The rows still point into the old tree until showFolder replaces them.
    const NodeRef previous = history_.current();
    root_ = tree;
    history_.restart(root_);
    showFolder(root_);
    tableView_->setFocus();
}

void PreviewViewController::showError(const std::exception_ptr& error)
{
    const ErrorDisplay display = ErrorDisplay::forError(error);
    const std::optional<TemplateIcon> icon = templateIcon(display.iconName);
    errorIcon_->setIcon(icon.value_or(TemplateIcon()));
    if (const auto* failure = errorOf<LibArchiveError>(error); failure && failure->code() == LibArchiveError::Code::failed)
        qCCritical(lcPreview, "Archive read failed: %s", failure->raw().c_str());
    errorTitle_->setText(balancedLines(display.title, errorTitle_->font(), errorWidthLimit));
    messageLabel_->setText(balancedLines(display.message, messageLabel_->font(), errorWidthLimit));
    messageLabel_->setVisible(!display.message.isEmpty());
    errorView_->setMaximumWidth(std::max(64, idealWidth({errorTitle_, messageLabel_}, errorWidthLimit)));
    errorView_->show();
    contentArea_->relayout();
}

void PreviewViewController::viewWillDisappear()
{
    if (loadCancel_) {
        qCInfo(lcPreview) << "Preview closing: cancelling archive read";
        loadCancel_->cancel();
    }
    // The picture pane's read would otherwise go on decoding for a preview nobody sees.
    previewPane_->cancelLoad();
}

PreviewViewController::Display PreviewViewController::display() const
{
    if (!welcomeView_->isHidden())
        return Display::welcome;
    if (!promptView_->isHidden())
        return Display::prompt;
    if (!errorView_->isHidden())
        return Display::failed;
    if (spinner_->isAnimating())
        return Display::loading;
    if (history_.current() && !contentViews_.isEmpty() && !contentViews_.front()->isHidden())
        return Display::browsing;
    return Display::constructed;
}

// MARK: - Folder navigation

void PreviewViewController::showFolder(const NodeRef& folder)
{
    history_.setCurrent(folder);
    const bool hadSelection = tableView_->selectionModel()->hasSelection();
    // A reset drops the selection without a signal; a selection that was there is reported
    // as cleared like any other change.
    model_->setItems(sortedChildren(folder));
    if (hadSelection)
        tableViewSelectionDidChange();
    tableView_->scrollToTop();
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
    const int clicked = tableView_->clickedRow();
    const int row = clicked >= 0 ? clicked : tableView_->selectedRow();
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
    if (item < 0 || item >= int(pathControl_->items().size()))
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
    navigation_->setSegmentEnabled(0, !history_.backStack().empty());
    navigation_->setSegmentEnabled(1, !history_.forwardStack().empty());
    updateBadge();

    const std::vector<const ArchiveNode*> chain = history_.path();
    pathSeparator_->setVisible(!chain.empty());

    const QIcon folderIcon = kinds_.iconFor(QString(), true);
    QVector<PathBar::Item> pathItems;
    pathItems.reserve(qsizetype(chain.size()));
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const bool last = i + 1 == chain.size();
        pathItems.push_back({nameOf(*chain[i]), folderIcon, Fonts::systemSizeDelta(1, last ? QFont::Bold : QFont::Normal),
                             last ? Colors::Role::label : Colors::Role::secondaryLabel});
    }
    pathControl_->setItems(pathItems);
}

// MARK: - Table

SortDescriptor PreviewViewController::sortDescriptor() const
{
    const int section = header_->sortIndicatorSection();
    if (section < 0 || section >= BrowserTableModel::columnCount_)
        return {};
    return {header_->sortKey(section), header_->sortIndicatorOrder() == Qt::AscendingOrder};
}

void PreviewViewController::setSortDescriptor(const SortDescriptor& descriptor)
{
    const int column = std::max(0, BrowserTableModel::columnForIdentifier(descriptor.key));
    header_->setSortIndicator(column, descriptor.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

std::vector<const ArchiveNode*> PreviewViewController::sortedChildren(const NodeRef& folder)
{
    return sorter_.sorted(folder, sortDescriptor());
}

std::vector<const ArchiveNode*> PreviewViewController::selectedNodes() const
{
    std::vector<const ArchiveNode*> nodes;
    for (int row : tableView_->selectedRowsAscending()) {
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
    tableView_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void PreviewViewController::tableViewSelectionDidChange()
{
    updateSelectionLine();
    refreshPreview();
}

void PreviewViewController::tableViewSortDescriptorsDidChange()
{
    header_->viewport()->update();
    if (!history_.current())
        return;
    // The same nodes stay selected in their new rows, so that the selection line, the pane
    // and "Extract Selected…" keep describing what the table shows as selected.
    const std::vector<const ArchiveNode*> selected = selectedNodes();
    const int scroll = tableView_->verticalScrollBar()->value();
    {
        const QSignalBlocker quiet(tableView_->selectionModel());
        model_->setItems(sortedChildren(history_.current()));
        reselect(selected);
    }
    tableView_->verticalScrollBar()->setValue(scroll);
    tableView_->viewport()->update();
}

void PreviewViewController::fitNameColumn()
{
    // The Name column takes up every change of width; the others keep theirs.
    int others = 0;
    for (int column = 1; column < BrowserTableModel::columnCount_; ++column)
        others += header_->sectionSize(column);
    const int minimum = BrowserTableModel::column(BrowserTableModel::nameColumn).minimumWidth;
    header_->resizeSection(BrowserTableModel::nameColumn, std::max(minimum, tableView_->viewport()->width() - others));
}

// MARK: - Status and selection line

void PreviewViewController::updateStatusLine()
{
    if (!history_.current())
        return;
    const FolderTotals totals{root_->totalSize(), root_->fileCount(), root_->folderCount(), root_->compressedSize(),
                              root_->containsEncrypted()};
    const std::uint64_t compressed = StatusLineText::compressedSize(root_->compressedSize(), archiveURL_);
    statusLabel_->setText(StatusLineText::summary(totals, compressed, percentFormatter_));
    statusLabel_->setRole(Colors::Role::secondaryLabel);
    lockIcon_->setVisible(root_->containsEncrypted());
}

void PreviewViewController::updateSelectionLine()
{
    const std::vector<const ArchiveNode*> nodes = selectedNodes();
    extractSelectedButton_->setVisible(!nodes.empty());
    if (nodes.empty()) {
        selectionLabel_->setText(QString());
        return;
    }
    std::uint64_t sum = 0;
    for (const ArchiveNode* node : nodes) {
        const std::uint64_t size = ChildSorter::sizeOf(*node);
        sum = size > UINT64_MAX - sum ? UINT64_MAX : sum + size;
    }
    selectionLabel_->setText(StatusLineText::selection(qsizetype(nodes.size()), sum));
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
    const bool showsContent = !contentViews_.isEmpty() && !contentViews_.front()->isHidden();
    contentArea_->setPaneOpen(isPreviewOpen_);
    previewPane_->setVisible(isPreviewOpen_ && showsContent);
    previewToggle_->setOn(false);
    header_->resizeSection(BrowserTableModel::dateColumn, isPreviewOpen_ ? 130 : 170);
    header_->resizeSection(BrowserTableModel::kindColumn, isPreviewOpen_ ? 120 : 160);
    fitNameColumn();
    previewToggle_->setVisible(showsContent && !isPreviewOpen_);
    previewToggle_->setToolTip(isPreviewOpen_ ? tr("Hide Preview") : tr("Show Preview"));
    previewToggle_->raise();
}

void PreviewViewController::refreshPreview()
{
    previewPane_->cancelLoad();
    if (!isPreviewOpen_ || !archiveURL_)
        return;
    std::vector<NodeRef> selection;
    for (const ArchiveNode* node : selectedNodes())
        selection.push_back(refTo(node));
    previewPane_->showSelection(selection, *archiveURL_);
}

// MARK: - Welcome hint and read prompt

void PreviewViewController::welcomeCheckChanged(bool checked) { welcomeButton_->setEnabled(checked); }

void PreviewViewController::welcomeDismissed()
{
    UserDefaults::preview().setBool(UserDefaults::welcomeArrowKeysSeenKey, true);
    welcomeView_->hide();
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
    const QString path = QFile::decodeName(QByteArray::fromStdString(std::filesystem::absolute(*archiveURL_).string()));
    QPointer<PreviewViewController> weakSelf(this);
    requester_.requestExtraction(path, items, this, [weakSelf] {
        if (weakSelf)
            weakSelf->showExtractionUnavailable();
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

void PreviewViewController::showExtractionUnavailable()
{
    statusLabel_->setText(StatusLineText::extractionUnavailable());
    statusLabel_->setFixedColor(Colors::systemOrange(palette()));
}

}  // namespace corvale
