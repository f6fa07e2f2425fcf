/*
 * Builds the preview's toolbar, content area and footer, sends user actions out as signals, and
 * takes rows, texts and states back through setters. The constructor creates the widgets first and
 * connects them last. showDisplay chooses what the content area shows, after showPrompt or
 * showError has filled in the texts. Selection and sort order are not kept here but read from the
 * table's selection model and the header. Rows are borrowed ArchiveNode pointers, compared by
 * identity, so the nodes must stay alive while they are listed. The Name column's width follows
 * from the widths of the others.
 */
#include "CorvalePreview/PreviewView.h"

#include "Controls/Artwork.h"
#include "Controls/CapsuleButton.h"
#include "Controls/CreditFooter.h"
#include "Controls/LinkButton.h"
#include "Controls/ProminentButton.h"
#include "Controls/RoleLabel.h"
#include "Controls/SeparatorLine.h"
#include "Controls/Spinner.h"
#include "Controls/TintedImageView.h"
#include "CorvalePreview/BrowserContentArea.h"
#include "CorvalePreview/BrowserItemDelegate.h"
#include "CorvalePreview/BrowserTableModel.h"
#include "CorvalePreview/BrowserTableView.h"
#include "CorvalePreview/FinderHeaderCell.h"
#include "CorvalePreview/FormatBadge.h"
#include "CorvalePreview/ImagePreviewPane.h"
#include "CorvalePreview/OverlayScrollBars.h"
#include "CorvalePreview/PathBar.h"
#include "CorvalePreview/PreviewText.h"
#include "CorvalePreview/PreviewToggleButton.h"
#include "CorvalePreview/BalancedLines.h"
#include "CorvalePreview/SegmentedControl.h"
#include "Platform/Core/BundleInfo.h"
#include "Platform/Core/SizeText.h"
#include "Platform/Gui/Colors.h"
#include "Platform/Gui/DragSelectionServer.h"
#include "Platform/Gui/Fonts.h"
#include "Platform/Gui/TemplateIcon.h"
#include "Platform/Gui/TextMeasure.h"

#include <QCheckBox>
#include <QDrag>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace corvale {

namespace {

RoleLabel* roleLabel(const QString& text, const QFont& font, Colors::Role role, QWidget* parent)
{
    return new RoleLabel(text, font, role, parent);
}

// The width a stack of centred labels wants: its widest line, up to the limit.
int idealWidth(std::initializer_list<const QLabel*> labels, int limit)
{
    qreal widest = 0;
    for (const QLabel* label : labels) {
        // isHidden is true only for a label hidden itself, not for one whose parent is still
        // hidden, so the width can be worked out before the stack is shown.
        if (label->isHidden())
            continue;
        const QFontMetricsF metrics(label->font());
        // The text may already hold line breaks from setBalancedText, and each line is measured on
        // its own.
        for (const QString& line : label->text().split(u'\n'))
            widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    // Rounding up with two spare pixels keeps the label from being narrower than its widest line:
    // 241.3 becomes 244. The limit is applied last, so the spare pixels cannot exceed it.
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
    // With a limit of 300, lines of 280 and 290 leave wrapping off and the balanced breaks stand.
    // A single word of 340 turns it on for the whole label.
    label->setWordWrap(!fits);
    label->setText(lines);
}

}  // namespace

PreviewView::PreviewView(const FinderListStyle& listStyle, NodeKinds& kinds, const DateFormatter& dates, QWidget* parent)
    : QWidget(parent)
{
    // Comes before the make… methods below, because they ask for symbols while they build their
    // widgets.
    ensureArtwork();
    // Widgets without a font of their own (the check box) take the system font too.
    setFont(Fonts::systemFont());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);
    layout->addWidget(makeToolbar());
    layout->addSpacing(2);
    auto* contentRow = new QHBoxLayout;
    contentRow->setContentsMargins(10, 0, 10, 0);
    // Creates the table, its header, the pane and the toggle, all of which the lines after the
    // layout rely on.
    contentRow->addWidget(makeContentArea(listStyle, kinds, dates));
    layout->addLayout(contentRow, 1);
    layout->addSpacing(7);
    auto* footerRow = new QHBoxLayout;
    footerRow->setContentsMargins(10, 0, 10, 0);
    footerRow->addStretch(1);
    footerRow->addWidget(makeFooter());
    footerRow->addStretch(1);
    layout->addLayout(footerRow);

    // The widgets that setContentVisible shows and hides together. The table must stay first,
    // since showsContent asks the first one for all of them.
    contentViews_ = {tableView_, listSeparator_, statusBar_};
    // The pane's header and the toggle are given the list header's height, so that they line up
    // with it; 28 stands in when the header is hidden.
    const int headerHeight = header_->isHidden() ? 28 : header_->sizeHint().height();
    previewPane_->setHeaderHeight(headerHeight);
    contentArea_->setToggle(previewToggle_, headerHeight);
    // Comes last: it needs every widget, and the selection model exists only once the table has
    // its model. Connecting this late also means that the column widths and sort order set up
    // during construction emit nothing to the owner.
    connectSignals();
}

void PreviewView::connectSignals()
{
    connect(navigation_, &SegmentedControl::segmentClicked, this, &PreviewView::navigationClicked);
    connect(pathControl_, &PathBar::itemClicked, this, &PreviewView::pathItemClicked);
    connect(formatBadge_, &QAbstractButton::clicked, this, &PreviewView::badgeClicked);
    connect(extractButton_, &QAbstractButton::clicked, this, &PreviewView::extractClicked);
    connect(extractSelectedButton_, &QAbstractButton::clicked, this, &PreviewView::extractSelectedClicked);
    connect(footer_->supportLink(), &QAbstractButton::clicked, this, &PreviewView::supportClicked);
    connect(previewToggle_, &QAbstractButton::clicked, this, &PreviewView::previewToggleClicked);
    // The toggle and the pane's close button share one signal, so the receiver decides from its
    // own state whether to open or close. Nothing here switches the pane by itself.
    connect(previewPane_->closeButton(), &QAbstractButton::clicked, this, &PreviewView::previewToggleClicked);
    connect(promptButton_, &QAbstractButton::clicked, this, &PreviewView::promptConfirmed);
    connect(welcomeCheck_, &QCheckBox::toggled, this, &PreviewView::welcomeCheckChanged);
    connect(welcomeButton_, &QAbstractButton::clicked, this, &PreviewView::welcomeDismissed);
    connect(tableView_, &BrowserTableView::doubleAction, this, &PreviewView::openRequested);
    connect(tableView_, &BrowserTableView::openRequested, this, &PreviewView::openRequested);
    connect(tableView_, &BrowserTableView::backRequested, this, &PreviewView::backRequested);
    connect(tableView_, &BrowserTableView::forwardRequested, this, &PreviewView::forwardRequested);
    connect(tableView_, &BrowserTableView::upRequested, this, &PreviewView::upRequested);
    connect(tableView_, &BrowserTableView::resized, this, &PreviewView::fitNameColumn);
    connect(tableView_, &BrowserTableView::openWithApplicationRequested, this, &PreviewView::openWithApplicationRequested);
    connect(tableView_, &BrowserTableView::contextMenuRequested, this, &PreviewView::showRowMenu);
    connect(tableView_, &BrowserTableView::dragRequested, this, &PreviewView::dragRequested);
    connect(previewPane_->openButton(), &QAbstractButton::clicked, this, &PreviewView::openWithApplicationRequested);
    // This is the selection model made by setModel in configureTable. Setting another model on the
    // table would replace it, and this connection would then have to be made again.
    connect(tableView_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &PreviewView::selectionChanged);
    // The table does not sort. The owner hears sortChanged, can read sortDescriptor, and passes
    // the rows back in their new order through reorderRows.
    connect(header_, &QHeaderView::sortIndicatorChanged, this, [this] {
        header_->viewport()->update();
        emit sortChanged();
    });
    // Also fires for resizes made by this class, so columnDidResize must come to rest by itself.
    connect(header_, &QHeaderView::sectionResized, this, &PreviewView::columnDidResize);

    // Return is the prompt button's key equivalent, wherever the focus is; the shortcuts
    // live on the prompt, and a hidden widget's shortcuts do not fire, so the table keeps
    // its own Return while it shows.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Qt reports Return on the main keyboard and Enter on the keypad as different keys, so
        // each gets a shortcut.
        auto* shortcut = new QShortcut(QKeySequence(key), promptView_);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &PreviewView::promptConfirmed);
    }
    // Escape closes the window, except while a member is being opened: then it stops that.
    cancelOpening_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    cancelOpening_->setContext(Qt::WindowShortcut);
    // Enabled by setOpening alone. While disabled it does not take Escape, which then stays
    // available to the window.
    cancelOpening_->setEnabled(false);
    connect(cancelOpening_, &QShortcut::activated, this, &PreviewView::openCancelRequested);
}

// Builds a fresh menu from the rowActions_ last stored by setRowActions; a menu already open does
// not follow later changes. The items emit the same signals as the buttons and keys, so the owner
// has one path for each action.
void PreviewView::showRowMenu(const QPoint& globalPosition)
{
    auto* menu = new QMenu(this);
    // popup returns at once, so the menu has to outlive this method and deletes itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* open = menu->addAction(PreviewText::tr("Open"), this, &PreviewView::openWithApplicationRequested);
    open->setEnabled(rowActions_.canOpen);
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // Some platforms leave shortcuts out of context menus unless asked to show them.
    open->setShortcutVisibleInContextMenu(true);
    if (rowActions_.offersOpenInside)
        menu->addAction(PreviewText::tr("Open Inside"), this, &PreviewView::openInsideRequested)->setEnabled(rowActions_.canOpenInside);
    menu->addSeparator();
    // Asks the selection directly, since rowActions_ says nothing about extracting.
    menu->addAction(PreviewText::tr("Extract Selected\u2026"), this, &PreviewView::extractSelectedClicked)->setEnabled(hasSelection());
    menu->popup(globalPosition);
}

// Lays out one row: navigation, badge, path, then the two extract buttons. minimumSizeHint adds up
// the same margins and gaps by hand, so a change here must be repeated there.
QWidget* PreviewView::makeToolbar()
{
    auto* toolbar = new QWidget(this);
    toolbar->setFixedHeight(44);
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(0);

    // Segment 0 is back and segment 1 is forward; setNavigationEnabled uses the same numbers, and
    // navigationClicked passes the clicked segment on.
    navigation_ = new SegmentedControl(2, toolbar);
    navigation_->setSymbol(0, QStringLiteral("chevron.left"), PreviewText::tr("Back"));
    navigation_->setSymbol(1, QStringLiteral("chevron.right"), PreviewText::tr("Forward"));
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
    // Takes the spare width after the path, which keeps the extract buttons at the right edge.
    row->addStretch(1);

    extractSelectedButton_ = new CapsuleButton(PreviewText::tr("Extract Selected\u2026"), toolbar);
    extractSelectedButton_->setToolTip(PreviewText::tr("Extract only the selected items to a folder of your choice"));
    extractSelectedButton_->setFocusPolicy(Qt::NoFocus);
    // Stays hidden until setSelectionText receives a text that is not empty.
    extractSelectedButton_->hide();
    row->addWidget(extractSelectedButton_);
    row->addSpacing(10);

    extractButton_ = new CapsuleButton(PreviewText::tr("Decompress To\u2026"), toolbar);
    extractButton_->setToolTip(PreviewText::tr("Decompress the archive to a folder of your choice"));
    // As in the file manager, the buttons are for the mouse; the keyboard stays in the list.
    extractButton_->setFocusPolicy(Qt::NoFocus);
    row->addWidget(extractButton_);
    return toolbar;
}

// Creates the list, the pane, the status bar and the overlays as children of one content area,
// which is told the part each of them plays. configureTable must run before the table is used any
// further, because it installs the header and the model.
QWidget* PreviewView::makeContentArea(const FinderListStyle& listStyle, NodeKinds& kinds, const DateFormatter& dates)
{
    contentArea_ = new BrowserContentArea(this);

    tableView_ = new BrowserTableView(contentArea_);
    configureTable(listStyle, kinds, dates);
    contentArea_->setList(tableView_);

    previewPane_ = new ImagePreviewPane(contentArea_);
    // These functions hold references to kinds and dates, not copies. Both objects must therefore
    // outlive the pane, which may call them at any time to describe a node.
    previewPane_->setDescriptions({
        [&kinds](const ArchiveNode& node) { return kinds.kindText(node); },
        [&kinds](const QString& extension, bool isFolder) { return kinds.iconFor(extension, isFolder); },
        [](std::uint64_t count) { return sizeText(count); },
        [&dates](ArchiveTime date) { return dates.text(date); },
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

// The order matters: the header is installed before the model, so that setModel connects the two,
// and the delegate exists before its row height and text position are asked for.
void PreviewView::configureTable(const FinderListStyle& listStyle, NodeKinds& kinds, const DateFormatter& dates)
{
    header_ = new FinderHeaderCell(Qt::Horizontal, tableView_);
    tableView_->setHorizontalHeader(header_);

    delegate_ = new BrowserItemDelegate(listStyle, tableView_);
    model_ = new BrowserTableModel(kinds, dates, tableView_);
    tableView_->setItemDelegate(delegate_);
    tableView_->setModel(model_);
    // Without this the style's own minimum could overrule a smaller row height from the delegate.
    tableView_->verticalHeader()->setMinimumSectionSize(1);
    tableView_->verticalHeader()->setDefaultSectionSize(delegate_->rowHeight());

    header_->setSectionsClickable(true);
    header_->setSortIndicatorShown(true);
    header_->setHighlightSections(false);
    header_->setStretchLastSection(false);
    header_->setSectionResizeMode(QHeaderView::Interactive);
    header_->setMinimumSectionSize(60);
    // Runs after setModel, because until then the header has no sections to resize. The sort key
    // stored for each section is what sortDescriptor returns later.
    for (int column = 0; column < BrowserTableModel::columnCount_; ++column) {
        const auto& info = BrowserTableModel::column(column);
        header_->setSortKey(column, QString::fromLatin1(info.identifier));
        header_->setIndent(column, column == BrowserTableModel::nameColumn ? nameTitleIndent() : 0);
        header_->resizeSection(column, info.width);
    }
    // Every new controller starts sorted by name, ascending.
    header_->setSortIndicator(BrowserTableModel::nameColumn, Qt::AscendingOrder);
    OverlayScrollBars::install(tableView_);
}

double PreviewView::nameTitleIndent() const
{
    // The Name title starts where the names start, beside their icons.
    const QRect cell(0, 0, BrowserTableModel::column(BrowserTableModel::nameColumn).width, delegate_->rowHeight());
    // The header adds titlePadding itself, so it is taken off here. If names began at 30 and the
    // padding were 6, the indent would be 24 and the title would begin at 30 too.
    return delegate_->textRect(cell, BrowserTableModel::nameColumn).left() - FinderHeaderCell::titlePadding;
}

QWidget* PreviewView::makeStatusBar()
{
    auto* bar = new QWidget(contentArea_);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 0, 12, 0);
    row->setSpacing(8);

    lockIcon_ = new TintedImageView(symbolIcon(QStringLiteral("lock.fill")), QSize(12, 12), Colors::Role::secondaryLabel, bar);
    lockIcon_->setToolTip(PreviewText::tr("Password-protected"));
    lockIcon_->setAccessibleName(PreviewText::tr("Password-protected"));
    lockIcon_->hide();
    row->addWidget(lockIcon_);

    statusLabel_ = roleLabel(QString(), Fonts::smallSystemFont(), Colors::Role::secondaryLabel, bar);
    // Ignored lets the label shrink below its text, so a long status is elided instead of widening
    // the window.
    statusLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusLabel_->setElideMode(Qt::ElideRight);
    row->addWidget(statusLabel_, 1);

    openingSpinner_ = new Spinner(bar);
    openingSpinner_->setFixedSize(14, 14);
    openingSpinner_->hide();
    // Position 1 puts the spinner between the lock and the status text, giving the order lock,
    // spinner, status, selection. Hidden ones take up no room in the row.
    row->insertWidget(1, openingSpinner_);

    selectionLabel_ = roleLabel(QString(), Fonts::smallSystemFont(), Colors::Role::secondaryLabel, bar);
    selectionLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    selectionLabel_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    selectionLabel_->setElideMode(Qt::ElideRight);
    row->addWidget(selectionLabel_);
    return bar;
}

// Built without icon or texts; showError fills them in each time, and showDisplay makes the view
// visible.
QWidget* PreviewView::makeErrorView()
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

QWidget* PreviewView::makePromptView()
{
    auto* view = new QWidget(contentArea_);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // If the artwork is not found, an empty icon takes its place and keeps the same 64 × 64 space.
    const std::optional<TemplateIcon> noIndex = templateIcon(QStringLiteral("noindex"));
    auto* icon = new TintedImageView(noIndex.value_or(TemplateIcon()), QSize(64, 64), Colors::Role::secondaryLabel, view);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(14);
    promptTitle_ = roleLabel(PreviewText::tr("This archive has no index"), Fonts::sized(15, QFont::DemiBold), Colors::Role::label, view);
    promptTitle_->setAlignment(Qt::AlignHCenter);
    column->addWidget(promptTitle_);
    column->addSpacing(8);
    promptMessage_ = roleLabel(QString(), Fonts::smallSystemFont(), Colors::Role::secondaryLabel, view);
    promptMessage_->setAlignment(Qt::AlignHCenter);
    promptMessage_->setWordWrap(true);
    promptMessage_->setMaximumWidth(promptWidthLimit);
    column->addWidget(promptMessage_, 0, Qt::AlignHCenter);
    column->addSpacing(18);
    promptButton_ = new ProminentButton(PreviewText::tr("Show Contents"), view);
    promptButton_->setFocusPolicy(Qt::NoFocus);
    column->addWidget(promptButton_, 0, Qt::AlignHCenter);
    view->hide();
    return view;
}

QWidget* PreviewView::makeWelcomeView()
{
    auto* view = new QWidget(contentArea_);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* picture = new QLabel(view);
    picture->setFixedSize(96, 96);
    // A missing picture leaves the label empty, but its fixed size keeps the texts below in place.
    const QIcon product(templateResourcePrefix + QStringLiteral("Corvale.svg"));
    if (!product.isNull())
        picture->setPixmap(product.pixmap(QSize(96, 96), devicePixelRatioF()));
    column->addWidget(picture, 0, Qt::AlignHCenter);
    column->addSpacing(18);
    auto* title = roleLabel(PreviewText::tr("Here you use the mouse"), Fonts::sized(20, QFont::Bold), Colors::Role::label, view);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    column->addSpacing(8);
    auto* text = roleLabel(PreviewText::tr("With several files, the arrow keys switch between them."), Fonts::sized(13), Colors::Role::secondaryLabel, view);
    text->setAlignment(Qt::AlignHCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addSpacing(22);
    welcomeCheck_ = new QCheckBox(PreviewText::tr("Got it"), view);
    welcomeCheck_->setFocusPolicy(Qt::NoFocus);
    column->addWidget(welcomeCheck_, 0, Qt::AlignHCenter);
    column->addSpacing(14);
    welcomeButton_ = new ProminentButton(PreviewText::tr("Don\u2019t Show Again"), view);
    welcomeButton_->setFocusPolicy(Qt::NoFocus);
    // Ticking the box only emits welcomeCheckChanged. The owner answers with
    // setWelcomeDismissable, which enables this button.
    welcomeButton_->setEnabled(false);
    column->addWidget(welcomeButton_, 0, Qt::AlignHCenter);
    view->hide();
    return view;
}

QWidget* PreviewView::makeFooter()
{
    footer_ = new CreditFooter(this);
    footer_->supportLink()->setToolTip(BundleInfo::current().supportPageURL());
    return footer_;
}

QSize PreviewView::minimumSizeHint() const
{
    // The path bar gives way first; a badge as wide as "TAR.BZ2" and a little path stay.
    constexpr int badgeRoom = 80;
    constexpr int pathRoom = 60;
    // Follows the toolbar's row from left to right. With 56 for the navigation, a badge of 50
    // raised to 80, 9 for the chevron, and buttons of 130 and 120, it comes to 507. The Extract
    // Selected button counts even while hidden, so the minimum width does not jump when something
    // is selected.
    const int toolbar = 12 + navigation_->sizeHint().width() + 12 + std::max(badgeRoom, formatBadge_->sizeHint().width()) + 4 +
                        pathSeparator_->sizeHint().width() + 2 + pathRoom + extractSelectedButton_->sizeHint().width() + 10 +
                        extractButton_->sizeHint().width() + 12;
    return QSize(std::max(toolbar, minimumListWidth), minimumHeight);
}

// MARK: - What the content area shows

void PreviewView::showDisplay(PreviewDisplay display)
{
    // The visibility of each overlay is set on every call, so any state can follow any other
    // without leaving a view of the former one behind.
    welcomeView_->setVisible(display == PreviewDisplay::welcome);
    promptView_->setVisible(display == PreviewDisplay::prompt);
    errorView_->setVisible(display == PreviewDisplay::failed);
    if (display == PreviewDisplay::loading)
        spinner_->startAnimation();
    else
        spinner_->stopAnimation();
    // Before the first request the empty table stands in for the listing to come.
    setContentVisible(display == PreviewDisplay::browsing || display == PreviewDisplay::constructed);
    // These two hold texts that change from one request to the next. showPrompt and showError ask
    // for no relayout themselves, so the texts belong in place before this call.
    if (display == PreviewDisplay::prompt || display == PreviewDisplay::failed)
        contentArea_->relayout();
}

void PreviewView::showPrompt(const QString& message)
{
    setBalancedText(promptMessage_, message, promptWidthLimit);
    // The message may use the width up to the limit, but a wider title still gets the room it
    // needs.
    promptView_->setMaximumWidth(std::max(promptTitle_->sizeHint().width(), idealWidth({promptMessage_}, promptWidthLimit)));
}

// Fills the error view without showing it. An empty message hides its label, leaving the title
// alone under the icon.
void PreviewView::showError(const TemplateIcon& icon, const QString& title, const QString& message)
{
    errorIcon_->setIcon(icon);
    setBalancedText(errorTitle_, title, errorWidthLimit);
    setBalancedText(messageLabel_, message, errorWidthLimit);
    // Must come before idealWidth, which skips hidden labels. Otherwise a label left hidden by an
    // earlier error would not be counted for the new message.
    messageLabel_->setVisible(!message.isEmpty());
    // 64 is the icon's width, which a very short title must not undercut.
    errorView_->setMaximumWidth(std::max(64, idealWidth({errorTitle_, messageLabel_}, errorWidthLimit)));
}

// MARK: - Toolbar

void PreviewView::setNavigationEnabled(bool back, bool forward)
{
    navigation_->setSegmentEnabled(0, back);
    navigation_->setSegmentEnabled(1, forward);
}

void PreviewView::setBadge(const QString& text, const QString& toolTip)
{
    formatBadge_->setBadgeText(text);
    formatBadge_->setToolTip(toolTip);
}

void PreviewView::setBadgeToolTip(const QString& toolTip) { formatBadge_->setToolTip(toolTip); }

void PreviewView::setPath(const QVector<PathBar::Item>& items)
{
    // The chevron leads from the badge to the path, so it goes when there is no path.
    pathSeparator_->setVisible(!items.isEmpty());
    pathControl_->setItems(items);
}

int PreviewView::pathItemCount() const { return int(pathControl_->items().size()); }

// MARK: - Table

void PreviewView::setRows(std::vector<const ArchiveNode*> rows) { model_->setItems(std::move(rows)); }

// For the same nodes in another order: selection and scroll position survive, and no
// selectionChanged reaches the owner, since the set of selected nodes stays the same. Nodes
// missing from the new rows drop out of the selection without notice.
void PreviewView::reorderRows(std::vector<const ArchiveNode*> rows)
{
    // Taken as nodes before the model changes, because row numbers mean something else afterwards.
    const std::vector<const ArchiveNode*> selected = selectedNodes();
    const int scroll = tableView_->verticalScrollBar()->value();
    {
        // The block covers both the model change and the reselection, which would otherwise report
        // a lost and then a regained selection.
        const QSignalBlocker quiet(tableView_->selectionModel());
        model_->setItems(std::move(rows));
        reselect(selected);
    }
    tableView_->verticalScrollBar()->setValue(scroll);
    // The table listens to the blocked selection signals too, so it has to be told to repaint.
    tableView_->viewport()->update();
}

// Selects the rows whose nodes are given, joining neighbours into one range instead of adding a
// range per row. An empty list returns early and leaves the present selection as it is.
void PreviewView::reselect(const std::vector<const ArchiveNode*>& nodes)
{
    if (nodes.empty())
        return;
    const std::unordered_set<const ArchiveNode*> wanted(nodes.begin(), nodes.end());
    QItemSelection selection;
    int runStart = -1;
    const int lastColumn = BrowserTableModel::columnCount_ - 1;
    // Ends the run in progress at the given row and does nothing when there is none. With rows 1,
    // 2 and 4 wanted out of 0 to 5, row 3 closes 1 to 2 and row 5 closes 4 to 4.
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
    // Closes a run that reaches the last row, where no unwanted row follows to end it.
    closeRun(int(items.size()) - 1);
    tableView_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// Returns the nodes in row order, from top to bottom, leaving out rows for which the model has no
// node.
std::vector<const ArchiveNode*> PreviewView::selectedNodes() const
{
    std::vector<const ArchiveNode*> nodes;
    for (int row : tableView_->selectedRowsAscending()) {
        if (const ArchiveNode* node = model_->nodeAt(row))
            nodes.push_back(node);
    }
    return nodes;
}

bool PreviewView::hasSelection() const { return tableView_->selectionModel()->hasSelection(); }

// The owner gets no selectionChanged from this, so it must bring its selection text and row
// actions up to date itself.
void PreviewView::clearSelection()
{
    const QSignalBlocker quiet(tableView_->selectionModel());
    tableView_->selectionModel()->clear();
}

const ArchiveNode* PreviewView::activatedNode() const
{
    const int clicked = tableView_->clickedRow();
    // A clicked row goes before the selected one; a negative number means that no row was clicked.
    // The model's answer is passed on as it is, null included, so callers must test it.
    return model_->nodeAt(clicked >= 0 ? clicked : tableView_->selectedRow());
}

bool PreviewView::tableHasFocus() const { return tableView_->hasFocus(); }

void PreviewView::focusTable() { tableView_->setFocus(); }

void PreviewView::scrollToTop() { tableView_->scrollToTop(); }

SortDescriptor PreviewView::sortDescriptor() const
{
    const int section = header_->sortIndicatorSection();
    // With no valid sort section the caller gets a default descriptor instead of a key read out of
    // range.
    if (section < 0 || section >= BrowserTableModel::columnCount_)
        return {};
    return {header_->sortKey(section), header_->sortIndicatorOrder() == Qt::AscendingOrder};
}

void PreviewView::setSortDescriptor(const SortDescriptor& descriptor)
{
    // An unknown key gives a negative column and falls back to column 0. Changing the indicator
    // emits sortChanged, just as a click on the header does.
    const int column = std::max(0, BrowserTableModel::columnForIdentifier(descriptor.key));
    header_->setSortIndicator(column, descriptor.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

int PreviewView::columnWidthFor(const QString& kind) const { return delegate_->columnWidthFor(kind); }

// The resize comes back through columnDidResize, which then fits the Name column to the new width.
void PreviewView::setKindColumnWidth(int width) { header_->resizeSection(BrowserTableModel::kindColumn, width); }

void PreviewView::columnDidResize(int column, int, int width)
{
    // The Name column takes up what another column gave or took, and never goes below its
    // minimum, whoever resized what.
    if (column != BrowserTableModel::nameColumn) {
        // This resizes the Name column and so calls columnDidResize again, for that column. The
        // width is then at least the minimum, so the chain ends there.
        fitNameColumn();
        return;
    }
    const int minimum = BrowserTableModel::column(BrowserTableModel::nameColumn).minimumWidth;
    // Only too small a width is corrected. A Name column dragged wider stays so until another
    // column or the table changes size.
    if (width < minimum)
        header_->resizeSection(BrowserTableModel::nameColumn, minimum);
}

void PreviewView::fitNameColumn()
{
    // The Name column takes up every change of width; the others keep theirs.
    int others = 0;
    // Starting at 1 relies on Name being column 0.
    for (int column = 1; column < BrowserTableModel::columnCount_; ++column)
        others += header_->sectionSize(column);
    const int minimum = BrowserTableModel::column(BrowserTableModel::nameColumn).minimumWidth;
    // With a viewport of 700 and 380 for the others, Name gets 320. At 400 only 20 would be left,
    // so the minimum applies and the columns together become wider than the viewport.
    header_->resizeSection(BrowserTableModel::nameColumn, std::max(minimum, tableView_->viewport()->width() - others));
}

// MARK: - Picture pane

void PreviewView::setPaneOpen(bool open, int kindWidth, const QString& toggleToolTip)
{
    // Pane and toggle appear only together with the list. showDisplay changes neither of them, so
    // after a change of display this method has to run again, and after showDisplay, not before.
    const bool content = showsContent();
    // Comes before the column widths, which are to suit the room the list has with or without the
    // pane.
    contentArea_->setPaneOpen(open);
    previewPane_->setVisible(open && content);
    previewToggle_->setOn(false);
    header_->resizeSection(BrowserTableModel::dateColumn, BrowserTableModel::column(BrowserTableModel::dateColumn).widthFor(open));
    header_->resizeSection(BrowserTableModel::kindColumn, kindWidth);
    // Needed even though resizing a column fits Name already: if date and kind keep their widths,
    // the header sends no signal.
    fitNameColumn();
    // While the pane is open its own close button takes over from the toggle.
    previewToggle_->setVisible(content && !open);
    // Keeps the end of the header free for the toggle, and gives the room back while the pane is
    // open.
    header_->setTrailingReserve(open ? 0 : toggleReserve);
    previewToggle_->setToolTip(toggleToolTip);
    // Keeps the toggle above its siblings in the content area, so that it is neither covered nor
    // cut off from clicks.
    previewToggle_->raise();
}

void PreviewView::showInPane(const std::vector<NodeRef>& selection, const std::filesystem::path& archive)
{
    previewPane_->showSelection(selection, archive);
}

void PreviewView::showInPane(const std::vector<NodeRef>& selection, const NestedArchive& archive)
{
    previewPane_->showSelection(selection, archive);
}

void PreviewView::cancelPaneLoad() { previewPane_->cancelLoad(); }

// MARK: - Rows' actions

void PreviewView::setRowActions(bool canOpen, bool canOpenInside, bool offersOpenInside)
{
    // Filled by position, so the order must match the struct's fields. The row menu reads these
    // values when it next opens, while the pane's button changes at once.
    rowActions_ = {canOpen, canOpenInside, offersOpenInside};
    previewPane_->openButton()->setEnabled(canOpen);
}

// Returns only when the drag is over, with the action the target took, or IgnoreAction if nothing
// was dropped. The QDrag takes ownership of data, so the caller must neither delete nor reuse it.
Qt::DropAction PreviewView::runDrag(QMimeData* data)
{
    auto* drag = new QDrag(tableView_);
    drag->setMimeData(data);
    const std::vector<int> rows = tableView_->selectedRowsAscending();
    if (!rows.empty()) {
        // The first selected row's icon stands for the whole selection; without one the drag keeps
        // Qt's default picture.
        const QIcon icon = model_->index(rows.front(), BrowserTableModel::nameColumn).data(Qt::DecorationRole).value<QIcon>();
        if (!icon.isNull())
            drag->setPixmap(icon.pixmap(32, 32));
    }
    // Has to be a named local: it lives until exec returns and so covers the whole drag.
    const DragSelectionServer server(data);
    return drag->exec(Qt::CopyAction, Qt::CopyAction);
}

// Opens a window-modal message and returns at once; the choice arrives later as a signal. Extract
// Selected takes the same path as the toolbar button, while Cancel merely closes the message.
void PreviewView::showPasswordNeeded(const QString& message, const QString& detail)
{
    auto* alert = new QMessageBox(QMessageBox::Information, QStringLiteral("Corvale"), message, QMessageBox::NoButton, this);
    alert->setInformativeText(detail);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    QPushButton* extract = alert->addButton(PreviewText::tr("Extract Selected\u2026"), QMessageBox::AcceptRole);
    alert->addButton(QMessageBox::Cancel);
    alert->setDefaultButton(extract);
    connect(extract, &QAbstractButton::clicked, this, &PreviewView::extractSelectedClicked);
    alert->open();
}

// Returns without waiting for an answer, and the box deletes itself when closed.
void PreviewView::showFailure(const QString& message, const QString& detail)
{
    auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Corvale"), message, QMessageBox::Ok, this);
    alert->setInformativeText(detail);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->open();
}

// MARK: - Status bar

void PreviewView::setStatus(const QString& text, bool encrypted)
{
    statusLabel_->setText(text);
    // Brings back the normal colour after setStatusWarning, which would otherwise tint this text
    // too.
    statusLabel_->setRole(Colors::Role::secondaryLabel);
    lockIcon_->setVisible(encrypted);
}

// Changes only text and colour; the lock keeps the state that the last setStatus gave it.
void PreviewView::setStatusWarning(const QString& text)
{
    statusLabel_->setText(text);
    statusLabel_->setFixedColor(Colors::systemOrange(palette()));
}

void PreviewView::setOpening(bool opening)
{
    openingSpinner_->setVisible(opening);
    if (opening)
        openingSpinner_->startAnimation();
    else
        openingSpinner_->stopAnimation();
    // Escape cancels only while the spinner runs. Each setOpening(true) therefore needs a
    // setOpening(false) on every way out, failures included, or Escape would stay taken.
    cancelOpening_->setEnabled(opening);
}

// The text also decides about the button: an empty one hides Extract Selected, any other shows it.
void PreviewView::setSelectionText(const QString& text)
{
    extractSelectedButton_->setVisible(!text.isEmpty());
    selectionLabel_->setText(text);
}

void PreviewView::setWelcomeDismissable(bool dismissable) { welcomeButton_->setEnabled(dismissable); }

void PreviewView::setContentVisible(bool visible)
{
    for (QWidget* view : contentViews_)
        view->setVisible(visible);
}

bool PreviewView::showsContent() const
{
    // The list is empty until the constructor fills it, and the answer is then false. isHidden
    // reports the table's own state, so the answer also holds before the window is on screen.
    return !contentViews_.isEmpty() && !contentViews_.front()->isHidden();
}

}  // namespace corvale
