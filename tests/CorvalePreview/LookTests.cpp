// What the preview shows at a glance: column widths, titles lined up with the names, the sort
// indicator clear of the toggle, lines that end in "…", room for the toolbar, text sizes.
#include "tests/CorvalePreview/PreviewFixture.h"

#include "CorvalePreview/BrowserContentArea.h"
#include "CorvalePreview/BrowserItemDelegate.h"
#include "CorvalePreview/BrowserTableModel.h"
#include "CorvalePreview/FinderHeaderCell.h"
#include "CorvalePreview/PreviewToggleButton.h"
#include "CorvalePreview/PreviewView.h"
#include "Platform/Gui/Fonts.h"
#include "Platform/Gui/TextMeasure.h"
#include "tests/support/LibArchiveWriter.h"

#include <QApplication>
#include <QCheckBox>
#include <QLayout>
#include <QTest>

namespace corvale {
namespace {

using test::ArchiveLayout;
using test::ArchiveMember;
using test::ZipBuilder;
using test::ZipMember;

// Most tests here start from the state SetUp() leaves: pane closed, look.zip listed at its root,
// with three files and one folder. The accessors go through the controller on each call, so they
// stay right when a test calls makeController() again.
class LookTest : public test::PreviewFixture {
protected:
    void SetUp() override
    {
        PreviewFixture::SetUp();
        // Written before makeController(), so the controller starts with the pane closed whatever
        // was stored before.
        setDefault(UserDefaults::previewColumnOpenKey, false);
        ZipBuilder zip;
        zip.add("notes.txt", std::string(300, 'n'));
        zip.add("readme.md", "r");
        zip.add("data.json", "{}");
        // Thirty files give the folder the rows 0 to 29; the End key test counts on the last one
        // being 29.
        for (int i = 0; i < 30; ++i)
            zip.add("folder/file " + std::to_string(i) + ".txt", "f");
        makeController();
        controller->show();
        open(writeZip("look.zip", zip));
        ASSERT_EQ(controller->display(), PreviewViewController::Display::browsing);
    }
    PreviewView& view() { return controller->view(); }
    FinderHeaderCell& header() { return *view().headerView(); }
    int width(int column) { return header().sectionSize(column); }
    // In the coordinates of the header's viewport, so a horizontal scroll offset is already
    // included. titleRect() and indicatorRect() are given this rectangle.
    QRect sectionRect(int column)
    {
        return QRect(header().sectionViewportPosition(column), 0, header().sectionSize(column), header().viewport()->height());
    }
    // One pass delivers what is queued, but handling a resize or layout event can post more, so
    // several passes are made before a test reads any geometry.
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

TEST_F(LookTest, NameColumnNeverGoesBelowItsMinimum)
{
    const int minimum = BrowserTableModel::column(BrowserTableModel::nameColumn).minimumWidth;
    const int kind = BrowserTableModel::kindColumn;
    // A drag on the Name column's own edge, a drag that widens another column, a narrow window.
    header().resizeSection(BrowserTableModel::nameColumn, 90);
    EXPECT_EQ(width(BrowserTableModel::nameColumn), minimum);
    // Name already stands at its minimum, so the extra width of Kind cannot be taken from it.
    header().resizeSection(kind, 500);
    EXPECT_EQ(width(BrowserTableModel::nameColumn), minimum);
    header().resizeSection(kind, 160);
    // Name gets the viewport less the other three columns, 170 + 90 + 160 = 420. In a viewport 700
    // wide it would be 280. The equality holds only while that remainder is at least the minimum.
    EXPECT_EQ(width(BrowserTableModel::nameColumn), view().tableView()->viewport()->width() - 170 - 90 - 160)
        << "the Name column takes up what the Kind column gave back";
    controller->resize(300, 400);
    settle();
    EXPECT_GE(width(BrowserTableModel::nameColumn), minimum);
}

TEST_F(LookTest, NameTitleStartsWhereTheNamesStart)
{
    // Only the left edges are compared: the cell is in the table's viewport and the title in the
    // header's, and the two share their horizontal positions but not their vertical ones.
    const QRect cell = view().tableView()->visualRect(view().tableModel()->index(0, BrowserTableModel::nameColumn));
    const QRect text = view().itemDelegate()->textRect(cell, BrowserTableModel::nameColumn);
    const QRectF title = header().titleRect(BrowserTableModel::nameColumn, sectionRect(BrowserTableModel::nameColumn));
    EXPECT_EQ(title.left(), text.left());
}

TEST_F(LookTest, SortIndicatorStaysClearOfThePaneToggle)
{
    for (const char* key : {"kind", "name"}) {
        for (const bool ascending : {true, false}) {
            controller->setSortDescriptor({QString::fromLatin1(key), ascending});
            settle();
            const int column = BrowserTableModel::columnForIdentifier(QString::fromLatin1(key));
            const QRectF mark = header().indicatorRect(sectionRect(column));
            // The mark is moved from the header's viewport to the content area, because the
            // toggle's geometry is compared there. toAlignedRect() rounds outwards, so a mark from
            // 10.4 to 18.2 counts as 10 to 19 and even a partly covered pixel is an overlap.
            const QRect onArea(header().viewport()->mapTo(view().contentArea(), mark.toAlignedRect().topLeft()), mark.toAlignedRect().size());
            // A hidden toggle would make the overlap check below say nothing.
            ASSERT_FALSE(view().previewToggle()->isHidden());
            EXPECT_FALSE(onArea.intersects(view().previewToggle()->geometry())) << key << ascending;
            EXPECT_LE(header().titleRect(column, sectionRect(column)).right(), mark.left()) << "the title stops before it";
        }
    }
}

TEST_F(LookTest, KindsEndInAnEllipsisAndNamesKeepBothEnds)
{
    // A kind is readable from its beginning; a name needs its extension as well, so it loses its
    // middle.
    EXPECT_EQ(BrowserItemDelegate::elideMode(BrowserTableModel::kindColumn), Qt::ElideRight);
    EXPECT_EQ(BrowserItemDelegate::elideMode(BrowserTableModel::nameColumn), Qt::ElideMiddle);
}

// With the pane open the Date and Kind columns are narrow; a date keeps its year in a shorter
// form, and the Kind column makes room for the folder's kinds.
TEST_F(LookTest, NarrowColumnsKeepTheYearAndTheWholeKind)
{
    // A fixed locale makes the date text the same on every machine. It is set before the model is
    // asked for any date.
    QLocale::setDefault(QLocale::c());
    ZipBuilder zip;
    for (const char* name : {"old.txt", "older.md", "photo.png"}) {
        ZipMember& member = zip.add(std::string("dated/") + name, "x");
        member.dosDate = test::dosDateWord(2020, 6, 1);
        member.dosTime = test::dosTimeWord(12, 0, 0);
    }
    makeController();
    controller->show();
    open(writeZip("dated.zip", zip));
    controller->navigateTo(shareNode(controller->root(), controller->root()->child("dated")));
    // Taken after makeController(), so it is the delegate of the new controller and not of the one
    // SetUp() made.
    BrowserItemDelegate& delegate = *view().itemDelegate();
    // Gives the text the delegate has room for at the cell's present width. The rectangle is asked
    // for on each call, so the same lambda serves before and after the columns change.
    const auto shown = [&](int row, int column) {
        const QModelIndex index = view().tableModel()->index(row, column);
        return delegate.fittedText(index, delegate.textRect(view().tableView()->visualRect(index), column).width());
    };
    const int old = rowOf("old.txt");
    const QString full = view().tableModel()->index(old, BrowserTableModel::dateColumn).data().toString();
    ASSERT_TRUE(full.contains(u"2020")) << full.toStdString();
    EXPECT_EQ(shown(old, BrowserTableModel::dateColumn), full) << "room enough with the pane closed";

    controller->togglePreview();
    settle();
    EXPECT_EQ(width(BrowserTableModel::dateColumn), 130);
    for (int row = 0; row < 3; ++row) {
        const QString date = shown(row, BrowserTableModel::dateColumn);
        // The year must be there and the ellipsis must not: this tells a shorter date form from a
        // full date that was cut.
        EXPECT_TRUE(date.contains(u"2020") && !date.contains(u'\u2026')) << date.toStdString();
        const QString kind = view().tableModel()->index(row, BrowserTableModel::kindColumn).data().toString();
        EXPECT_EQ(shown(row, BrowserTableModel::kindColumn), kind);
    }
    EXPECT_LE(width(BrowserTableModel::kindColumn), 160);
    EXPECT_GE(width(BrowserTableModel::nameColumn), BrowserTableModel::column(BrowserTableModel::nameColumn).minimumWidth);

    // A folder of short kinds gives the room back; so does closing the pane.
    controller->rootClicked();
    // The root of this archive holds only the folder "dated", so the front item is the only kind
    // to fit. With the pane open 120 is the floor: a kind that needs 84 gets 120, one that needs
    // 135 gets 135.
    EXPECT_EQ(width(BrowserTableModel::kindColumn), std::max(120, delegate.columnWidthFor(controller->nodeKinds().kindText(*controller->items().front()))));
    controller->togglePreview();
    EXPECT_EQ(width(BrowserTableModel::kindColumn), 160);
    EXPECT_EQ(width(BrowserTableModel::dateColumn), 170);

    // Narrower still, the narrowest form, and only then an ellipsis.
    controller->goBack();
    // The index is made anew because the listing was replaced twice since `old` was found. The row
    // number still holds, as the folder and its order are the same.
    const QModelIndex cell = view().tableModel()->index(old, BrowserTableModel::dateColumn);
    const QStringList forms = cell.data(BrowserTableModel::shorterTextsRole).toStringList();
    ASSERT_GE(forms.size(), 2);
    int narrowest = INT_MAX;
    // Measured in the delegate's own font, so the narrowest form just fits at `narrowest`. Eight
    // pixels less and no form fits, which leaves the ellipsis as the only way.
    for (const QString& form : forms)
        narrowest = std::min(narrowest, QFontMetrics(delegate.cellFont()).horizontalAdvance(form));
    EXPECT_TRUE(forms.contains(delegate.fittedText(cell, narrowest)));
    EXPECT_TRUE(delegate.fittedText(cell, narrowest - 8).contains(u'\u2026'));
    QLocale::setDefault(QLocale::system());
}

TEST_F(LookTest, EndAndHomeGoToTheLastAndFirstRow)
{
    controller->navigateTo(shareNode(controller->root(), controller->root()->child("folder")));
    auto* table = view().tableView();
    table->setFocus();
    // Starting in the middle means that both End and Home have to move the selection.
    selectRows({3});
    QTest::keyClick(table, Qt::Key_End);
    EXPECT_EQ(table->selectedRow(), 29);
    EXPECT_EQ(table->selectedRowsAscending().size(), 1u);
    QTest::keyClick(table, Qt::Key_Home);
    EXPECT_EQ(table->selectedRow(), 0);
}

TEST_F(LookTest, StatusAndSelectionLinesEndInAnEllipsis)
{
    selectRows({0, 1, 2});
    controller->resize(200, 300);  // below the minimum: the window keeps its minimum
    // Applies the layout at once instead of waiting for the posted request.
    controller->layout()->activate();
    settle();
    for (const RoleLabel* label : {view().statusLabel(), view().selectionLabel()}) {
        const QString shown = label->shownText();
        // The text width can be a fraction while the rectangle is whole pixels; the half pixel
        // lets 120.4 pass in 120.
        EXPECT_LE(textWidth(shown, label->font()), label->contentsRect().width() + 0.5) << shown.toStdString();
        if (shown != label->text()) {
            EXPECT_TRUE(shown.endsWith(u'\u2026')) << shown.toStdString();
        }
    }
    RoleLabel* status = view().statusLabel();
    // Resized directly, past the layout, to a width the status text cannot fit. The text is read
    // with no event handled in between, so it must follow the label's size at once.
    status->resize(60, status->height());
    EXPECT_TRUE(status->shownText().endsWith(u'\u2026')) << status->shownText().toStdString();
}

TEST_F(LookTest, TheWindowKeepsRoomForBothCapsuleButtons)
{
    selectRows({0});
    ASSERT_FALSE(view().extractSelectedButton()->isHidden());
    controller->resize(120, 100);
    controller->layout()->activate();
    settle();
    EXPECT_GE(controller->width(), PreviewView::minimumListWidth);
    EXPECT_GE(controller->height(), PreviewView::minimumHeight);
    const QRect selected = view().extractSelectedButton()->geometry();
    const QRect decompress = view().extractButton()->geometry();
    // QRect::right() is left + width - 1, so a strict "less than" means no shared pixel: a button
    // at 100 that is 80 wide ends at 179, and the next may begin at 180.
    EXPECT_LT(selected.right(), decompress.left());
    EXPECT_GE(selected.width(), view().extractSelectedButton()->sizeHint().width());
    EXPECT_GE(decompress.width(), view().extractButton()->sizeHint().width());
    EXPECT_LT(view().formatBadge()->geometry().right(), selected.left());
}

TEST_F(LookTest, ThePromptsMessageStaysOnTheLineItFits)
{
    // Bytes that do not compress, so that the size reads "(3 KB)" and the sentence fits.
    std::string noise(3000, ' ');
    // The fixed seed gives the same bytes, and so the same archive size, in every run. Unsigned
    // arithmetic wraps without harm, and the byte is taken from bit 16 up because the low eight
    // bits of this generator repeat every 256 steps, which gzip would find.
    unsigned state = 7;
    for (char& byte : noise)
        byte = char((state = state * 1103515245u + 12345u) >> 16);
    test::writeArchive(scratch / "backup.tar.gz", ArchiveLayout::tarGz, {ArchiveMember::file("a.bin", noise)});
    request(scratch / "backup.tar.gz");
    ASSERT_EQ(controller->display(), PreviewViewController::Display::prompt);
    settle();
    const RoleLabel* message = view().promptMessage();
    ASSERT_FALSE(message->text().contains(u'\n')) << message->text().toStdString();
    // With a line spacing of 16 the label must stay below 32: one line with some margin passes,
    // two lines do not.
    EXPECT_LT(message->height(), 2 * message->fontMetrics().lineSpacing()) << message->text().toStdString();
}

TEST_F(LookTest, TextSizesArePixelsOfTheLayout)
{
    // 13 is 13 px, the small size 11 px; the header, the status line and the names follow.
    const QFont original = QApplication::font();
    QFont desktop = original;
    desktop.setPixelSize(12);
    QApplication::setFont(desktop);
    EXPECT_EQ(Fonts::systemFont().pixelSize(), 13);
    EXPECT_EQ(Fonts::smallSystemFont().pixelSize(), 11);
    EXPECT_EQ(Fonts::sized(20, QFont::Bold).pixelSize(), 20);
    EXPECT_EQ(Fonts::sized(8).pixelSize(), 11) << "nothing below the smallest size (10.5)";
    // A larger desktop font scales every size by the same ratio.
    desktop.setPixelSize(26);
    QApplication::setFont(desktop);
    EXPECT_EQ(Fonts::systemFont().pixelSize(), 26);
    EXPECT_EQ(Fonts::smallSystemFont().pixelSize(), 22);
    EXPECT_EQ(Fonts::sized(20).pixelSize(), 40);
    QApplication::setFont(original);

    // These widgets were made in SetUp() under the machine's own font, which may be larger, so
    // only lower limits can be checked.
    EXPECT_GE(view().statusLabel()->font().pixelSize(), 11);
    EXPECT_GE(header().titleFont(0).pixelSize(), 11);
    EXPECT_GE(view().itemDelegate()->cellFont().pixelSize(), 13);
    EXPECT_GE(view().welcomeCheck()->font().pixelSize(), 13);
}

}  // namespace
}  // namespace corvale
