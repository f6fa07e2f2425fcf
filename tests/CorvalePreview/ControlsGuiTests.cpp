/*
 * Checks small custom Qt widgets one at a time, then renders them together. The tests mostly build
 * a control on the stack, give it a palette, text or size, and compare the fonts, colours and
 * rectangles it reports; some send mouse, hover or tool tip events and watch the signal or state
 * that follows. Tests that depend on a finished layout show the widget and process events before
 * they measure. The last test puts the controls into one window, once per palette, and can save
 * the result as pictures.
 */
#include "Controls/Artwork.h"
#include "Controls/CapsuleButton.h"
#include "Controls/LinkButton.h"
#include "Controls/OutlineBox.h"
#include "Controls/SeparatorLine.h"
#include "Controls/Spinner.h"
#include "Controls/TintedImageView.h"
#include "CorvalePreview/FinderHeaderCell.h"
#include "CorvalePreview/FormatBadge.h"
#include "CorvalePreview/HoverButton.h"
#include "CorvalePreview/OverlayScrollBars.h"
#include "CorvalePreview/OverlayScrollView.h"
#include "CorvalePreview/OverlayScroller.h"
#include "CorvalePreview/PathBar.h"
#include "CorvalePreview/PreviewToggleButton.h"
#include "CorvalePreview/SegmentedControl.h"
#include "Platform/Gui/Colors.h"
#include "Platform/Gui/Fonts.h"
#include "Platform/Gui/TemplateIcon.h"
#include "Platform/Gui/TextMeasure.h"
#include "Platform/Gui/TypeRegistry.h"
#include "tests/support/GuiFixtures.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>

using namespace corvale;
using test::darkPalette;
using test::grabbed;
using test::lightPalette;

// The list has one value per character, and the last is zero because there is no next letter to
// stand off from. The six characters of TAR.GZ give five times 1.1 and a zero, and an empty text
// gives an empty list.
TEST(FormatBadge, KernsEveryCharacterButTheLast)
{
    EXPECT_EQ(FormatBadge::kerning(QStringLiteral("Z"), 1.1), QList<double>({0.0}));
    EXPECT_EQ(FormatBadge::kerning(QStringLiteral("TAR.GZ"), 1.1), QList<double>({1.1, 1.1, 1.1, 1.1, 1.1, 0.0}));
    EXPECT_TRUE(FormatBadge::kerning(QString(), 1.1).isEmpty());
}

TEST(FormatBadge, SizeFollowsTheKernedLabel)
{
    FormatBadge badge;
    EXPECT_EQ(badge.badgeText(), QStringLiteral("ZIP"));
    EXPECT_EQ(badge.labelFont().weight(), QFont::ExtraBold) << "heavy, not black";
    // Kerning counts only the gaps between letters: ZIP adds 2 × 1.1 = 2.2 and TAR.GZ adds 5 × 1.1
    // = 5.5. The sum is rounded up before the fixed 22 is added, so the order of these steps
    // matters to the pixel.
    const auto expected = [&](const QString& text) {
        return int(std::ceil(textWidth(text, badge.labelFont()) + 1.1 * (text.size() - 1))) + 22;
    };
    EXPECT_EQ(badge.sizeHint(), QSize(expected(QStringLiteral("ZIP")), 24));
    badge.setBadgeText(QStringLiteral("TAR.GZ"));
    EXPECT_EQ(badge.sizeHint(), QSize(expected(QStringLiteral("TAR.GZ")), 24));
    badge.setBadgeText(QStringLiteral("Z"));
    // One letter has no gap, so its width is the bare text plus 22.
    EXPECT_EQ(badge.sizeHint().width(), int(std::ceil(textWidth(QStringLiteral("Z"), badge.labelFont()))) + 22);
}

TEST(FormatBadge, PressedShowsAFaintFillInsideTheOutline)
{
    FormatBadge badge;
    badge.setPalette(lightPalette());
    badge.resize(badge.sizeHint());
    // The point has to miss both the outline and the letters, otherwise the badge at rest would
    // already show a painted pixel there. It lies halfway down the 24 pixel height.
    const QPoint inside(4, 12);
    EXPECT_EQ(qAlpha(grabbed(badge).pixel(inside)), 0);
    badge.setDown(true);
    EXPECT_GT(qAlpha(grabbed(badge).pixel(inside)), 0);
}

// A header on its own, without a table. Its model has four titled columns and no rows; the first
// column is indented by 32 and starts as the sorted one.
class HeaderTest : public ::testing::Test {
protected:
    HeaderTest()
    {
        model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Date Modified"), QStringLiteral("Size"), QStringLiteral("Kind")});
        header.setModel(&model);
        const char* keys[] = {"name", "date", "size", "kind"};
        for (int i = 0; i < 4; ++i)
            header.setSortKey(i, QString::fromLatin1(keys[i]));
        header.setIndent(0, 32);
        header.setSortIndicatorShown(true);
        header.setSortIndicator(0, Qt::AscendingOrder);
    }
    // Declared before the header, which points to it, so that it is destroyed after the header.
    QStandardItemModel model{0, 4};
    FinderHeaderCell header;
};

TEST_F(HeaderTest, TheSortingColumnIsBoldAndPrimary)
{
    header.setPalette(lightPalette());
    // Runs through all sixteen pairs of sorted and inspected column, so a column that stops being
    // the sorted one must also return to the plain look.
    for (int sorting = 0; sorting < 4; ++sorting) {
        header.setSortIndicator(sorting, Qt::DescendingOrder);
        for (int column = 0; column < 4; ++column) {
            const bool active = column == sorting;
            EXPECT_EQ(header.titleFont(column).weight(), active ? QFont::Bold : QFont::Normal) << sorting << column;
            EXPECT_EQ(header.titleColor(column), active ? Colors::label(header.palette()) : Colors::secondaryLabel(header.palette()));
        }
    }
    // Qt keeps the sort section while the indicator is hidden, column 3 after the loop, so an
    // empty key shows that the header takes the hidden indicator into account too.
    header.setSortIndicatorShown(false);
    EXPECT_TRUE(header.activeSortKey().isEmpty());
    EXPECT_EQ(header.titleFont(0).weight(), QFont::Normal);
}

TEST_F(HeaderTest, IndentShiftsAndNarrowsTheTitleButNeverBelowZero)
{
    header.setSortIndicator(2, Qt::AscendingOrder);  // leave the Name column without the indicator's room
    const QRectF wide = header.titleRect(0, QRect(0, 0, 200, 28));
    EXPECT_EQ(wide.left(), FinderHeaderCell::titlePadding + 32);
    // The indent moves the left edge and comes off the width once, while the padding comes off
    // both sides.
    EXPECT_EQ(wide.width(), 200 - 32 - 2 * FinderHeaderCell::titlePadding);
    EXPECT_EQ(header.titleRect(1, QRect(0, 0, 200, 28)).left(), FinderHeaderCell::titlePadding);
    // A 20 pixel section is 12 short of the 32 pixel indent even before padding, so the width is
    // held at zero instead of turning negative.
    EXPECT_EQ(header.titleRect(0, QRect(0, 0, 20, 28)).width(), 0);
    EXPECT_EQ(header.sizeHint().height(), FinderHeaderCell::preferredHeight);
}

TEST(PreviewToggleButton, LooksOnAndOffInBothSchemes)
{
    PreviewToggleButton toggle;
    EXPECT_EQ(toggle.size(), QSize(26, 20));
    EXPECT_EQ(toggle.focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(toggle.isOn());
    // The fill is black in both schemes and only its opacity differs, 0.12 on light and 0.35 on
    // dark.
    const struct {
        QPalette palette;
        float onAlpha;
    } rows[] = {{lightPalette(), 0.12f}, {darkPalette(), 0.35f}};
    for (const auto& row : rows) {
        toggle.setPalette(row.palette);
        // The same toggle serves both rounds and leaves the first one switched on, so it is
        // switched off before the resting look is checked.
        toggle.setOn(false);
        EXPECT_EQ(toggle.backgroundColor().alpha(), 0);
        EXPECT_EQ(toggle.tintColor(), Colors::secondaryLabel(row.palette));
        toggle.setOn(true);
        EXPECT_EQ(toggle.backgroundColor(), QColor::fromRgbF(0, 0, 0, row.onAlpha));
        EXPECT_EQ(toggle.tintColor(), Colors::label(row.palette));
    }
}

TEST(OverlayScrollView, ScrollersNeverTakeLayoutSpace)
{
    OverlayScrollView view;
    auto* content = new QWidget;
    // The content is ten times as tall as the 200 pixel view, so there is something to scroll.
    content->setFixedSize(200, 2000);
    view.setWidget(content);
    view.resize(300, 200);
    view.show();
    // Geometry is valid only after the show and layout events have run.
    QApplication::processEvents();
    // Asking for the legacy style has no effect: the view still reports overlay, and its viewport
    // keeps the full width instead of giving up a strip for a bar.
    view.setScrollerStyle(OverlayScrollView::ScrollerStyle::legacy);
    QApplication::processEvents();
    EXPECT_EQ(view.scrollerStyle(), OverlayScrollView::ScrollerStyle::overlay);
    EXPECT_EQ(view.viewport()->width(), view.width());
    OverlayScroller* vertical = view.overlayBars()->vertical();
    EXPECT_TRUE(vertical->isVisible());
    EXPECT_EQ(vertical->geometry().right(), view.viewport()->geometry().right());
    // Both ways: moving either scroller moves the other.
    vertical->setValue(300);
    EXPECT_EQ(view.verticalScrollBar()->value(), 300);
    view.verticalScrollBar()->setValue(120);
    EXPECT_EQ(vertical->value(), 120);
}

TEST(OverlayScrollBars, WorkOnAnItemView)
{
    QStandardItemModel model(500, 2);
    QTableView table;
    table.setModel(&model);
    table.resize(300, 200);
    OverlayScrollBars* bars = OverlayScrollBars::install(&table);
    // A second install on the same table returns the existing bars, which lets later code use
    // install() to look them up.
    EXPECT_EQ(OverlayScrollBars::install(&table), bars);  // once per area
    table.show();
    QApplication::processEvents();
    EXPECT_EQ(table.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Checked before the comparison, since two bars with nothing to scroll would also agree, both
    // at zero. The 500 rows far exceed the 200 pixel height.
    EXPECT_GT(bars->vertical()->maximum(), 0);
    EXPECT_EQ(bars->vertical()->maximum(), table.verticalScrollBar()->maximum());
}

TEST(HoverButton, TintFollowsThePointerAlsoInAnInactiveWindow)
{
    HoverButton button;
    button.setSymbol(QStringLiteral("xmark"), 10);
    EXPECT_EQ(button.size(), QSize(18, 18));
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(button.tintRole(), Colors::Role::tertiaryLabel);
    // The button is not shown, so its window cannot be active. This guards the condition the test
    // is about.
    ASSERT_FALSE(button.isActiveWindow());
    // Sent by hand because no real pointer enters a widget that is not on screen. The three points
    // are the local, window and global positions.
    QEnterEvent enter(QPointF(9, 9), QPointF(9, 9), QPointF(9, 9));
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.tintRole(), Colors::Role::secondaryLabel);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(button.tintRole(), Colors::Role::tertiaryLabel);
}

TEST(SegmentedControl, IsMomentaryAndIgnoresDisabledSegments)
{
    SegmentedControl control;
    control.setSymbol(0, QStringLiteral("chevron.left"), QStringLiteral("Back"));
    control.setSymbol(1, QStringLiteral("chevron.right"), QStringLiteral("Forward"));
    control.resize(control.sizeHint());
    // Two segments of 28 with the gap between them; there is no margin at the ends.
    EXPECT_EQ(control.sizeHint(), QSize(28 + SegmentedControl::gap + 28, SegmentedControl::controlHeight));
    QList<int> seen;
    // The lambda runs inside the click, while the signal is being sent. Only there does
    // selectedSegment() have to name the segment; after the clicks it reads -1 again.
    QObject::connect(&control, &SegmentedControl::segmentClicked, [&](int segment) {
        EXPECT_EQ(control.selectedSegment(), segment);
        seen.append(segment);
    });
    QTest::mouseClick(&control, Qt::LeftButton, {}, control.segmentRect(1).center());
    QTest::mouseClick(&control, Qt::LeftButton, {}, control.segmentRect(0).center());
    // The same click that was reported a moment ago now adds nothing, so the list stays at 1, 0.
    control.setSegmentEnabled(0, false);
    QTest::mouseClick(&control, Qt::LeftButton, {}, control.segmentRect(0).center());
    EXPECT_EQ(seen, QList<int>({1, 0}));
    EXPECT_EQ(control.selectedSegment(), -1);
    EXPECT_EQ(control.segmentDescription(1), QStringLiteral("Forward"));
}

namespace {

PathBar::Item pathItem(const char* name)
{
    PathBar::Item item;
    item.title = QString::fromLatin1(name);
    item.font = QApplication::font();
    return item;
}

}  // namespace

TEST(PathBar, ClicksReportTheItemAndEveryItemNamesItsFolder)
{
    PathBar bar;
    QVector<PathBar::Item> items{pathItem("Documents"), pathItem("Projects"), pathItem("Corvale")};
    items.last().color = Colors::Role::label;
    bar.setItems(items);
    bar.resize(bar.sizeHint());
    QList<int> clicked;
    // As with the segments, clickedItem() holds the index during the signal and is back at -1 once
    // the click is over.
    QObject::connect(&bar, &PathBar::itemClicked, [&](int index) {
        EXPECT_EQ(bar.clickedItem(), index);
        clicked.append(index);
    });
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.itemRects().at(1).center());
    EXPECT_EQ(clicked, QList<int>({1}));
    EXPECT_EQ(bar.clickedItem(), -1);

    // Full width and as narrow as it goes, each item's tool tip is its whole name.
    for (const int width : {bar.sizeHint().width(), bar.minimumSizeHint().width()}) {
        // Narrowing may cut the title that is drawn, but the tool tip still has to give the whole
        // name.
        bar.resize(width, bar.height());
        const QVector<QRect> rects = bar.itemRects();
        for (int i = 0; i < rects.size(); ++i)
            EXPECT_EQ(bar.toolTipAt(rects[i].center()), items[i].title) << width;
        // Half a separator beyond the first item's right edge lies between two items, where there
        // is no name to show.
        EXPECT_EQ(bar.toolTipAt(QPoint(rects[0].right() + PathBar::separatorWidth / 2, rects[0].center().y())), QString());
    }
    bar.show();
    // The event carries the position twice, in the bar's own coordinates and in the screen's.
    // Sending it directly spares the test the hover delay.
    QHelpEvent help(QEvent::ToolTip, bar.itemRects().at(0).center(), bar.mapToGlobal(bar.itemRects().at(0).center()));
    QCoreApplication::sendEvent(&bar, &help);
    EXPECT_EQ(QToolTip::text(), "Documents");
    // Qt has one tool tip for the whole application, so it is hidden here and does not stay up for
    // the tests that follow.
    QToolTip::hideText();
}

// Short of room, the folders between the first and the current one give way first, by their
// middles, and every item keeps some of its name for as long as it can.
TEST(PathBar, NarrowBarsShortenTheMiddleItemsFirst)
{
    PathBar bar;
    const QVector<PathBar::Item> items{pathItem("Documents"), pathItem("Photographs of 2024"), pathItem("Summer holidays by the sea"),
                                       pathItem("Corvale")};
    bar.setItems(items);
    // Sets the width and returns the titles as shown at that width. The bar stays at the last
    // width asked for, which the rectangle checks at the end rely on.
    const auto titles = [&](int width) {
        bar.resize(width, bar.sizeHint().height());
        return bar.shownTitles();
    };
    const int full = bar.sizeHint().width();
    EXPECT_EQ(titles(full), (QStringList{"Documents", "Photographs of 2024", "Summer holidays by the sea", "Corvale"}));

    // With 60 pixels too few, the two middle items have to absorb the loss while the first and
    // last stay whole.
    QStringList shown = titles(full - 60);
    EXPECT_EQ(shown[0], "Documents");
    EXPECT_EQ(shown[3], "Corvale");
    EXPECT_TRUE(shown[1].contains(u'\u2026') || shown[2].contains(u'\u2026')) << shown.join('|').toStdString();
    EXPECT_TRUE(shown[2].startsWith("Sum") && shown[2].endsWith("sea")) << "cut in the middle: " << shown[2].toStdString();

    // Narrower: every title shortened, none gone yet, the current folder's the last to go.
    int width = full;
    // Steps down one pixel at a time to the first width at which the first title gets an ellipsis.
    // The minimum width is the lower bound, so the loop ends even if that does not happen.
    while (width > bar.minimumSizeHint().width() && !titles(width)[0].contains(u'\u2026'))
        --width;
    shown = titles(width);
    for (const QString& title : shown)
        EXPECT_FALSE(title.isEmpty()) << shown.join('|').toStdString();
    EXPECT_EQ(shown[3], "Corvale") << "the first is shortened before the current folder";

    // Just 30 pixels above the minimum the middle items have no text left, yet they keep their
    // rectangles, and the tool tips there still give the full names.
    shown = titles(bar.minimumSizeHint().width() + 30);
    EXPECT_TRUE(shown[1].isEmpty() && shown[2].isEmpty()) << shown.join('|').toStdString();
    EXPECT_FALSE(shown[3].isEmpty());
    const QVector<QRect> rects = bar.itemRects();
    EXPECT_LE(rects.last().right(), bar.width());
    for (int i = 0; i < rects.size(); ++i)
        EXPECT_EQ(bar.toolTipAt(rects[i].center()), items[i].title);
}

namespace {

// A strip of every control, as they sit in the preview, for looking at.
QWidget* gallery(const QPalette& palette, QStandardItemModel* model)
{
    // The caller owns the returned root, and Qt's parent links through the layouts delete the rest
    // with it. The model is only borrowed and has to outlive the root.
    auto* root = new QWidget;
    root->setPalette(palette);
    root->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 10);

    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(12, 10, 12, 10);
    toolbar->setSpacing(10);
    auto* navigation = new SegmentedControl;
    navigation->setSymbol(0, QStringLiteral("chevron.left"), QStringLiteral("Back"));
    navigation->setSymbol(1, QStringLiteral("chevron.right"), QStringLiteral("Forward"));
    navigation->setSegmentEnabled(1, false);
    toolbar->addWidget(navigation);
    toolbar->addSpacing(2);
    auto* badge = new FormatBadge;
    badge->setBadgeText(QStringLiteral("TAR.GZ"));
    toolbar->addWidget(badge);
    // addSpacing() comes on top of the layout's own spacing of 10, so -6 leaves 4 pixels between
    // badge and chevron, and the -8 further down leaves 2 between chevron and path.
    toolbar->addSpacing(-6);
    toolbar->addWidget(new TintedImageView(symbolIcon(QStringLiteral("chevron.right")), QSize(6, 9), Colors::Role::tertiaryLabel));
    toolbar->addSpacing(-8);
    auto* path = new PathBar;
    QVector<PathBar::Item> items;
    TypeRegistry registry;
    for (const char* name : {"photos", "2024"}) {
        PathBar::Item item{QString::fromLatin1(name), registry.iconFor(QString(), true), Fonts::systemSizeDelta(1), Colors::Role::secondaryLabel};
        items.append(item);
    }
    // The last item is the current folder, set apart by bold type and the primary label colour.
    items.last().font.setBold(true);
    items.last().color = Colors::Role::label;
    path->setItems(items);
    toolbar->addWidget(path);
    toolbar->addStretch(1);
    toolbar->addWidget(new CapsuleButton(QStringLiteral("Extract Selected\u2026")));
    auto* pressed = new CapsuleButton(QStringLiteral("Decompress To\u2026"));
    // Draws the pressed look without a mouse.
    pressed->setDown(true);
    toolbar->addWidget(pressed);
    column->addLayout(toolbar);

    auto* table = new QTableView;
    // Installed before horizontalHeader() is asked for, which is what makes the static_cast below
    // valid. The model has to follow before the sections are resized, because Qt ignores a resize
    // for a section that does not exist yet.
    table->setHorizontalHeader(new FinderHeaderCell);
    auto* header = static_cast<FinderHeaderCell*>(table->horizontalHeader());
    table->setModel(model);
    const char* keys[] = {"name", "date", "size", "kind"};
    for (int i = 0; i < 4; ++i)
        header->setSortKey(i, QString::fromLatin1(keys[i]));
    header->setIndent(0, 32);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(0, Qt::AscendingOrder);
    header->setMinimumHeight(FinderHeaderCell::preferredHeight);
    header->resizeSection(0, 260);
    header->resizeSection(1, 150);
    table->verticalHeader()->hide();
    table->setShowGrid(false);
    table->setFrameShape(QFrame::NoFrame);
    table->setFixedHeight(120);
    auto* tableRow = new QHBoxLayout;
    tableRow->setContentsMargins(10, 0, 10, 0);
    tableRow->addWidget(table);
    column->addLayout(tableRow);
    OverlayScrollBars::install(table);
    auto* toggle = new PreviewToggleButton(table);
    // The toggle floats over the table instead of sitting in a layout, so its place is worked out
    // by hand. The table is 640 - 20 = 620 wide after the row's margins; x = 586 plus the toggle's
    // 26 ends at 612 and leaves 8 at the right. Changing the root's width or those margins means
    // changing this too.
    toggle->move(640 - 20 - 26 - 8, 4);
    column->addWidget(new SeparatorLine);

    auto* status = new QHBoxLayout;
    status->setContentsMargins(10, 4, 12, 4);
    status->setSpacing(8);
    status->addWidget(new TintedImageView(symbolIcon(QStringLiteral("lock.fill")), QSize(11, 13), Colors::Role::secondaryLabel));
    auto* label = new QLabel(QStringLiteral("12 files, 3 folders \u00b7 8.4 MB, 3.1 MB compressed (-63%)"));
    label->setFont(Fonts::smallSystemFont());
    // Only the text colour is replaced, in a copy of the palette, so the label otherwise follows
    // the scheme.
    QPalette secondary = palette;
    secondary.setColor(QPalette::WindowText, Colors::secondaryLabel(palette));
    label->setPalette(secondary);
    status->addWidget(label);
    status->addStretch(1);
    auto* spinner = new Spinner;
    spinner->startAnimation();
    status->addWidget(spinner);
    auto* close = new HoverButton;
    close->setSymbol(QStringLiteral("xmark"), 10);
    status->addWidget(close);
    auto* toggleOn = new PreviewToggleButton;
    // Shows the on state next to the off state of the toggle above the table.
    toggleOn->setOn(true);
    status->addWidget(toggleOn);
    status->addWidget(new LinkButton(QStringLiteral("Buy Me a Coffee")));
    column->addLayout(status);

    auto* art = new QHBoxLayout;
    art->setContentsMargins(10, 4, 10, 0);
    for (const char* name : {"damaged", "unsupported", "invalidzip", "encrypted", "unreadable", "noindex"})
        art->addWidget(new TintedImageView(*templateIcon(QString::fromLatin1(name)), QSize(48, 48), Colors::Role::secondaryLabel));
    auto* box = new OutlineBox;
    box->setCornerRadius(10);
    box->setFixedSize(90, 48);
    art->addWidget(box);
    auto* product = new QLabel;
    product->setPixmap(templateIcon(QStringLiteral("Corvale"))->shape().pixmap(QSize(48, 48)));
    art->addWidget(product);
    art->addStretch(1);
    column->addLayout(art);
    // The 640 is the width the toggle's position over the table was computed from.
    root->resize(640, 300);
    return root;
}

}  // namespace

// Writes light and dark pictures of the controls when CORVALE_SCREENSHOT_DIR names a folder.
TEST(Gallery, RendersInBothSchemes)
{
    // gallery() dereferences what templateIcon() returns for each name, so the artwork has to be
    // in place before it runs.
    ensureArtwork();
    // Forty rows overflow the table's 120 pixels, so the scroller has a range to show. The model
    // lives outside the loop because both galleries use it in turn.
    QStandardItemModel model(40, 4);
    model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Date Modified"), QStringLiteral("Size"), QStringLiteral("Kind")});
    const QString folder = qEnvironmentVariable("CORVALE_SCREENSHOT_DIR");
    for (const auto& [name, palette] : {std::pair{QStringLiteral("light"), lightPalette()}, std::pair{QStringLiteral("dark"), darkPalette()}}) {
        std::unique_ptr<QWidget> root(gallery(palette, &model));
        root->show();
        QApplication::processEvents();
        auto* table = root->findChild<QTableView*>();
        // Scrolls away from the top so that the scroller's knob is seen part of the way down.
        table->scrollTo(model.index(12, 0));
        // gallery() has already installed the bars, so this call only fetches them. The flash
        // makes the scroller appear without any scrolling by hand.
        OverlayScrollBars::install(table)->vertical()->flash();
        QTest::qWait(300);  // let the scroller fade in
        const QPixmap picture = root->grab();
        // The test itself requires only that a picture came out; how it looks is for a person to
        // judge.
        EXPECT_FALSE(picture.isNull());
        if (!folder.isEmpty())
            picture.save(folder + QStringLiteral("/controls-") + name + QStringLiteral(".png"));
    }
}
