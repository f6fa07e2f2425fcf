/*
 * Checks what a move between the folders of an archive does to the current path, the back and
 * forward stacks, the table's selection and the picture pane. The tests drive a real controller
 * and its view: keys and clicks go to the table, other moves are direct calls, and the results are
 * read back from both. An archive has to be open before any folder can be looked up, because nodes
 * are found from the controller's root. The stored default for the pane is set before the
 * controller is made, so each fixture chooses whether it starts open. Archives and pictures are
 * read in a thread pool, so the last tests hold that pool to catch a picture that is still on its
 * way.
 */
#include "tests/CorvalePreview/PoolBlocker.h"
#include "tests/CorvalePreview/PreviewFixture.h"

#include <QApplication>
#include <QBuffer>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>

namespace corvale {
namespace {

using test::ZipBuilder;

// The tree used here has A, D and top.txt at the root, B and x.txt in A, and C and deep.txt in
// A/B. It is deep enough for a path of three items and has a second branch to leave the history
// by.
class NavigationTest : public test::PreviewFixture {
protected:
    void SetUp() override
    {
        PreviewFixture::SetUp();
        setDefault(UserDefaults::previewColumnOpenKey, false);
        ZipBuilder zip;
        zip.add("A/B/deep.txt", "d");
        zip.add("A/B/C/deepest.txt", "e");
        zip.add("A/x.txt", "x");
        zip.add("D/y.txt", "y");
        zip.add("top.txt", "t");
        makeController();
        controller->show();
        open(writeZip("tree.zip", zip));
        ASSERT_EQ(controller->display(), PreviewViewController::Display::browsing);
    }

    // The lookup starts at the root of the archive now open, so the path is always a full one, and
    // it must exist.
    NodeRef folder(std::string_view path)
    {
        return shareNode(controller->root(), controller->root()->descendant(path));
    }
    // Opens a row the way a user does, through the selection. The name must be a row of the
    // current folder, unlike the paths folder() takes.
    void openRow(std::string_view name)
    {
        selectRows({rowOf(name)});
        controller->openSelected();
    }
    // The key goes straight to the table, whichever widget has the focus.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(controller->view().tableView(), Qt::Key(key), modifiers);
    }
    std::vector<std::string> pathTitles() const
    {
        std::vector<std::string> titles;
        for (const auto& item : controller->view().pathControl()->items())
            titles.push_back(item.title.toStdString());
        return titles;
    }
    // Oldest entry first, as the stacks are kept: the last path in the result is where the next
    // step back or forward leads.
    std::vector<std::string> stackPaths(const std::vector<NodeRef>& stack) const
    {
        std::vector<std::string> paths;
        for (const auto& node : stack)
            paths.push_back(node->itemPath());
        return paths;
    }
};

TEST_F(NavigationTest, RootAfterAReadHasNoHistoryAndNoPath)
{
    EXPECT_EQ(currentPath(), "");
    EXPECT_FALSE(controller->view().navigation()->isSegmentEnabled(0));
    EXPECT_FALSE(controller->view().navigation()->isSegmentEnabled(1));
    EXPECT_TRUE(pathTitles().empty());
    EXPECT_TRUE(controller->view().pathSeparator()->isHidden());
    // There is nothing above the root, so the key must neither move nor leave an entry in the
    // history.
    key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(currentPath(), "");
    EXPECT_TRUE(controller->backStack().empty());
}

TEST_F(NavigationTest, BackTwiceFillsTheForwardStack)
{
    openRow("A");
    openRow("B");
    EXPECT_EQ(currentPath(), "A/B");
    EXPECT_EQ(pathTitles(), (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(controller->view().pathSeparator()->isHidden());
    EXPECT_TRUE(controller->view().pathControl()->items().back().font.bold());
    EXPECT_FALSE(controller->view().pathControl()->items().front().font.bold());

    // The back stack is now "", "A". The first step back puts A/B on the forward stack and the
    // second puts A on top of it, which gives "A/B", "A" below. One step forward then takes A off
    // again and puts the root on the back stack.
    controller->navigationClicked(0);
    EXPECT_EQ(currentPath(), "A");
    controller->navigationClicked(0);
    EXPECT_EQ(currentPath(), "");
    EXPECT_EQ(stackPaths(controller->forwardStack()), (std::vector<std::string>{"A/B", "A"}));
    EXPECT_TRUE(controller->backStack().empty());
    EXPECT_TRUE(controller->view().navigation()->isSegmentEnabled(1));
    EXPECT_FALSE(controller->view().navigation()->isSegmentEnabled(0));

    controller->navigationClicked(1);
    EXPECT_EQ(currentPath(), "A");
    EXPECT_EQ(stackPaths(controller->backStack()), (std::vector<std::string>{""}));
}

TEST_F(NavigationTest, OpeningAnotherFolderAfterGoingBackClearsForward)
{
    openRow("A");
    controller->goBack();
    // Without an entry here the check after openRow("D") would pass even if nothing were cleared.
    ASSERT_FALSE(controller->forwardStack().empty());
    openRow("D");
    EXPECT_TRUE(controller->forwardStack().empty());
    EXPECT_FALSE(controller->view().navigation()->isSegmentEnabled(1));
    EXPECT_EQ(stackPaths(controller->backStack()), (std::vector<std::string>{""}));
}

TEST_F(NavigationTest, BadgeAndLastPathItemDoNothingWhereTheyAlreadyAre)
{
    controller->rootClicked();
    EXPECT_TRUE(controller->backStack().empty());

    // A jump over several levels is one move: the back stack gets the root alone, not the folders
    // in between.
    controller->navigateTo(folder("A/B/C"));
    controller->pathClicked(2);  // C, the current folder
    EXPECT_EQ(currentPath(), "A/B/C");
    EXPECT_EQ(stackPaths(controller->backStack()), (std::vector<std::string>{""}));

    // The root is no item of the path bar, so item 0 is A. A click there is an ordinary move and
    // puts A/B/C on the back stack.
    controller->pathClicked(0);
    EXPECT_EQ(currentPath(), "A");
    EXPECT_EQ(stackPaths(controller->backStack()), (std::vector<std::string>{"", "A/B/C"}));
    // Only one item is left in the path bar, so index 7 is out of range and is ignored.
    controller->pathClicked(7);
    EXPECT_EQ(currentPath(), "A");

    controller->rootClicked();
    EXPECT_EQ(currentPath(), "");
    // The three are the root, A/B/C and A: going to the root by the badge is recorded like any
    // other move.
    EXPECT_EQ(controller->backStack().size(), 3u);
}

TEST_F(NavigationTest, EveryFolderOpensAtTheTopWithNothingSelected)
{
    openRow("A");
    // Something has to be selected first, so that going back has a selection to clear and going
    // forward has one it could wrongly bring back.
    selectRows({0});
    EXPECT_FALSE(controller->view().selectionLabel()->text().isEmpty());
    controller->goBack();
    EXPECT_FALSE(controller->view().tableView()->selectionModel()->hasSelection());
    EXPECT_TRUE(controller->view().selectionLabel()->text().isEmpty()) << "a cleared selection is reported like any other";
    EXPECT_TRUE(controller->view().extractSelectedButton()->isHidden());
    controller->goForward();
    EXPECT_FALSE(controller->view().tableView()->selectionModel()->hasSelection());
    EXPECT_EQ(controller->view().tableView()->verticalScrollBar()->value(), 0);
}

// From this start the path tells what a key did: "A/B" means it opened the selection, "" that it
// went up or back, "D" that it went forward, and "A" that the folder stayed.
struct KeyCase {
    const char* label;
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* expectedPath;  // where we are after the key, starting in A with "B" selected and history root → A → D → back
};

// Each KeyCase gets its own fixture, so no key inherits the history left by the one before.
class NavigationKeyTest : public NavigationTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(NavigationKeyTest, FollowsTheKeyTable)
{
    const KeyCase& c = GetParam();
    // History: root → A → D, back to A: both stacks hold something.
    openRow("A");
    controller->navigateTo(folder("D"));
    controller->goBack();
    ASSERT_EQ(currentPath(), "A");
    selectRows({rowOf("B")});
    key(c.key, c.modifiers);
    EXPECT_EQ(currentPath(), c.expectedPath) << c.label;
}

// The labels hold spaces, hyphens and brackets, which GoogleTest does not allow in a test name.
// The tests are therefore named by index, as in case0 for Return, and the label appears only in
// the failure message.
INSTANTIATE_TEST_SUITE_P(
    Keys, NavigationKeyTest,
    ::testing::Values(KeyCase{"Return", Qt::Key_Return, Qt::NoModifier, "A/B"},
                      KeyCase{"Shift-Return", Qt::Key_Return, Qt::ShiftModifier, "A/B"},
                      KeyCase{"Alt-Return", Qt::Key_Return, Qt::AltModifier, "A/B"},
                      KeyCase{"Enter", Qt::Key_Enter, Qt::KeypadModifier, "A/B"},
                      KeyCase{"Ctrl-Down", Qt::Key_Down, Qt::ControlModifier, "A/B"},
                      KeyCase{"Ctrl-Up", Qt::Key_Up, Qt::ControlModifier, ""},
                      KeyCase{"Ctrl-[", Qt::Key_BracketLeft, Qt::ControlModifier, ""},
                      KeyCase{"Ctrl-]", Qt::Key_BracketRight, Qt::ControlModifier, "D"},
                      KeyCase{"Alt-Left", Qt::Key_Left, Qt::AltModifier, ""},
                      KeyCase{"Alt-Right", Qt::Key_Right, Qt::AltModifier, "D"},
                      KeyCase{"Backspace", Qt::Key_Backspace, Qt::NoModifier, ""},
                      KeyCase{"Ctrl-Backspace", Qt::Key_Backspace, Qt::ControlModifier, "A"},
                      KeyCase{"plain [", Qt::Key_BracketLeft, Qt::NoModifier, "A"},
                      KeyCase{"plain Down", Qt::Key_Down, Qt::NoModifier, "A"},
                      KeyCase{"plain Up", Qt::Key_Up, Qt::NoModifier, "A"}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(NavigationTest, PlainArrowsMoveTheSelection)
{
    // A has the two rows B and x.txt, so Down has exactly one row to go to.
    openRow("A");
    selectRows({0});
    controller->view().tableView()->setFocus();
    key(Qt::Key_Down);
    EXPECT_EQ(controller->view().tableView()->selectedRow(), 1);
}

TEST_F(NavigationTest, ReturnOnAFileOpensThePaneOnce)
{
    ASSERT_FALSE(controller->isPreviewOpen());
    selectRows({rowOf("top.txt")});
    key(Qt::Key_Return);
    EXPECT_TRUE(controller->isPreviewOpen());
    EXPECT_TRUE(storedDefault(UserDefaults::previewColumnOpenKey));
    EXPECT_FALSE(controller->view().previewPane()->isHidden());
    EXPECT_EQ(currentPath(), "");
    // The second Return tells opening from toggling: a toggle would close the pane again.
    key(Qt::Key_Return);
    EXPECT_TRUE(controller->isPreviewOpen()) << "an open pane stays open";
}

TEST_F(NavigationTest, ReturnWithoutSelectionOrControllerDoesNothing)
{
    key(Qt::Key_Return);
    EXPECT_EQ(currentPath(), "");
    EXPECT_FALSE(controller->isPreviewOpen());

    selectRows({rowOf("A")});
    // Cuts the table off from the controller, so the events below are handled by the table alone.
    // It must still accept them, because Qt passes a key event that a widget ignores on to its
    // parent.
    QObject::disconnect(controller->view().tableView(), nullptr, controller.get(), nullptr);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(controller->view().tableView(), &press);
    EXPECT_TRUE(press.isAccepted()) << "swallowed";
    QKeyEvent back(QEvent::KeyPress, Qt::Key_BracketLeft, Qt::ControlModifier);
    QCoreApplication::sendEvent(controller->view().tableView(), &back);
    EXPECT_TRUE(back.isAccepted());
    EXPECT_EQ(currentPath(), "");
}

TEST_F(NavigationTest, ReturnWithSeveralRowsOpensTheRowTheTableReports)
{
    // Several rows cannot all be opened; the row that counts is the one selected last, which the
    // table gives as its selected row.
    selectRows({rowOf("A"), rowOf("D")});  // D selected last
    key(Qt::Key_Return);
    EXPECT_EQ(currentPath(), "D");
}

TEST_F(NavigationTest, DoubleClickOpensTheRowUnderThePointer)
{
    // D is selected beforehand so that opening the old selection instead of the clicked row would
    // end in the wrong folder.
    selectRows({rowOf("D")});
    auto* table = controller->view().tableView();
    const QRect rowRect = table->visualRect(table->model()->index(rowOf("A"), 0));
    // visualRect() is in the coordinates of the viewport, so the click has to go to the viewport
    // and not to the table.
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, rowRect.center());
    EXPECT_EQ(currentPath(), "A");
}

// A view that reads the model while it is told of a reset must see the old rows at the start
// and the new ones at the end, whether another folder or another order replaced them.
TEST_F(NavigationTest, RowsChangeInsideTheModelReset)
{
    BrowserTableModel* model = controller->tableModel();
    std::vector<std::string> before;
    std::vector<std::string> after;
    // Reads the names through the model's own index() and data(), as a view would, so the check
    // covers what a view sees during the two signals.
    const auto namesNow = [model] {
        std::vector<std::string> result;
        for (int row = 0; row < model->rowCount(); ++row)
            result.push_back(model->index(row, BrowserTableModel::nameColumn).data().toString().toStdString());
        return result;
    };
    QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, [&] { before = namesNow(); });
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { after = namesNow(); });

    const std::vector<std::string> root = names();
    openRow("A");
    EXPECT_EQ(before, root);
    EXPECT_EQ(after, (std::vector<std::string>{"B", "x.txt"}));

    // A new order goes through a reset as well. Descending by name puts x.txt before the folder B,
    // so folders are not held at the top.
    controller->setSortDescriptor({"name", false});
    EXPECT_EQ(before, (std::vector<std::string>{"B", "x.txt"}));
    EXPECT_EQ(after, (std::vector<std::string>{"x.txt", "B"}));
}

// The first key on a new listing, as a person presses it: the window active, the table with
// the focus Qt gives it, nothing selected.
class FirstKeyTest : public test::PreviewFixture {
protected:
    void SetUp() override
    {
        PreviewFixture::SetUp();
        setDefault(UserDefaults::previewColumnOpenKey, false);
        makeController();
        controller->show();
        // A widget has the keyboard focus only while its window is active, so openListing() could
        // not check hasFocus() without this.
        QApplication::setActiveWindow(controller.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller.get()));
    }
    // Opens a new archive of one-byte members and checks the starting point of these tests: the
    // listing is shown, the table has the focus and no row is selected.
    void openListing(const std::string& file, std::initializer_list<const char*> members)
    {
        ZipBuilder zip;
        for (const char* member : members)
            zip.add(member, "x");
        open(writeZip(file, zip));
        ASSERT_EQ(controller->display(), PreviewViewController::Display::browsing);
        ASSERT_TRUE(controller->view().tableView()->hasFocus());
        ASSERT_FALSE(controller->view().tableView()->selectionModel()->hasSelection());
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(controller->view().tableView(), Qt::Key(key), modifiers);
    }
    // The controller's items are in the order of the table's rows, so a row number serves as the
    // index. The names come out from top to bottom.
    std::vector<std::string> selectedNames() const
    {
        std::vector<std::string> result;
        for (int row : controller->view().tableView()->selectedRowsAscending())
            result.emplace_back(controller->items()[std::size_t(row)]->name());
        return result;
    }
};

TEST_F(FirstKeyTest, WithNothingSelectedTheArrowsStartAtTheEnds)
{
    // The expected ends hold only if names sort without regard to case: in plain byte order
    // "B.txt" would come first and Down would not give "a.txt".
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* selected;
    } rows[] = {
        {Qt::Key_Down, Qt::NoModifier, "a.txt"}, {Qt::Key_Home, Qt::NoModifier, "a.txt"},
        {Qt::Key_Up, Qt::NoModifier, "c.txt"},   {Qt::Key_End, Qt::NoModifier, "c.txt"},
        {Qt::Key_Down, Qt::ShiftModifier, "a.txt"},
    };
    int archive = 0;
    for (const auto& row : rows) {
        // Each case opens a file of its own, list0.zip to list4.zip, so that no selection is
        // carried over from the case before.
        openListing("list" + std::to_string(archive++) + ".zip", {"a.txt", "B.txt", "c.txt"});
        key(row.key, row.modifiers);
        EXPECT_EQ(selectedNames(), std::vector<std::string>{row.selected}) << QKeySequence(row.key).toString().toStdString();
        // The current index must match too, since the next arrow key moves on from there and not
        // from the selection.
        EXPECT_EQ(controller->view().tableView()->currentIndex().row(), rowOf(row.selected));
    }
    // From there on the arrows move as always.
    key(Qt::Key_Down);
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"B.txt"});
    key(Qt::Key_Down);
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"c.txt"});
    key(Qt::Key_Up);
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"B.txt"});
}

TEST_F(FirstKeyTest, TheOneTopLevelFolderOpensWithDownAndReturn)
{
    openListing("one.zip", {"project/readme.txt", "project/src/main.c"});
    key(Qt::Key_Down);
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"project"});
    key(Qt::Key_Return);
    EXPECT_EQ(currentPath(), "project");
    // Every folder starts with nothing selected, so its first key starts at its first row too.
    key(Qt::Key_Down);
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"readme.txt"});
    key(Qt::Key_Backspace);
    EXPECT_EQ(currentPath(), "");
    // With a single row the last row is also the first, so End must select the same folder that
    // Down did.
    key(Qt::Key_End);
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"project"});
}

TEST_F(FirstKeyTest, AnEmptyFolderTakesTheKeysWithoutASelection)
{
    ZipBuilder zip;
    zip.addDirectory("empty/");
    zip.add("z.txt", "z");
    open(writeZip("empty.zip", zip));
    controller->navigateTo(shareNode(controller->root(), controller->root()->child("empty")));
    // With no rows there is no first or last one to select; the keys must leave both the selection
    // and the folder alone.
    for (int k : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Home, Qt::Key_End})
        key(k);
    EXPECT_FALSE(controller->view().tableView()->selectionModel()->hasSelection());
    EXPECT_EQ(currentPath(), "empty");
}

// The picture pane, open, describes the table's selection, and only ever that.
class PaneAfterMoveTest : public test::PreviewFixture {
protected:
    void SetUp() override
    {
        PreviewFixture::SetUp();
        setDefault(UserDefaults::previewColumnOpenKey, true);
        ZipBuilder zip;
        // With the members added below, the root has two rows, pics eight, pics/few one and
        // pics/many nine. The moves in these tests depend on that: a row selected near the end of
        // one folder does not exist in the next.
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "red.txt"})
            zip.add(std::string("pics/") + name, "p");
        zip.add("pics/photo.png", pngBytes());
        zip.add("pics/few/one.txt", "1");
        for (int i = 1; i <= 9; ++i)
            zip.add("pics/many/" + std::to_string(i) + ".txt", "m");
        zip.add("top.txt", "t");
        // Never shown: painting waits for the pool, which some of these tests hold.
        makeController();
        open(writeZip("pics.zip", zip));
        ASSERT_TRUE(controller->isPreviewOpen());
    }
    // Encodes a small real picture in memory, so that the pane has something to load. The bytes
    // are copied by size, so zero bytes inside the PNG survive.
    static std::string pngBytes()
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return buffer.data().toStdString();
    }
    NodeRef folder(std::string_view path) { return shareNode(controller->root(), controller->root()->descendant(path)); }
    void go(std::string_view path) { controller->navigateTo(folder(path)); }
    ImagePreviewPane& pane() { return *controller->view().previewPane(); }
    // Both conditions are needed: no picture is shown, and no name is left over from the row
    // selected before.
    bool paneIsEmpty() { return pane().display() == ImagePreviewPane::Display::placeholder && pane().nameText().isEmpty(); }
};

TEST_F(PaneAfterMoveTest, AMoveToAShorterFolderEmptiesThePane)
{
    // Each move lands in a folder with fewer rows than the selected row's index.
    struct Move {
        const char* label;
        std::function<void()> before;
        std::string_view selected;
        std::function<void()> move;
    };
    // In the path bar case 9.txt is row 8 of pics/many, while pics ends at row 7. In the forward
    // case red.txt is row 7 of pics and pics/few has row 0 only. A row number kept over the move
    // would point past the end.
    const Move moves[] = {
        {"Ctrl+Up", [&] { go("pics"); }, "red.txt",
         [&] { QTest::keyClick(controller->view().tableView(), Qt::Key_Up, Qt::ControlModifier); }},
        {"back", [&] { go("pics"); }, "red.txt", [&] { controller->goBack(); }},
        {"forward", [&] { go("pics"); go("pics/few"); controller->goBack(); }, "red.txt", [&] { controller->goForward(); }},
        {"path bar", [&] { go("pics"); go("pics/many"); }, "9.txt", [&] { controller->pathClicked(0); }},
        {"badge", [&] { go("pics"); }, "red.txt", [&] { controller->rootClicked(); }},
    };
    for (const Move& m : moves) {
        // Each case starts at the root, so that its own steps lead to the folder it names and
        // "back" has the root to return to.
        controller->rootClicked();
        m.before();
        selectNamed({m.selected});
        // Proves that the pane described the selected file before the move; an empty pane
        // afterwards would otherwise mean little.
        ASSERT_EQ(pane().nameText().toStdString(), m.selected) << m.label;
        ASSERT_GE(rowOf(m.selected), 2) << m.label;
        m.move();
        EXPECT_FALSE(controller->view().tableView()->selectionModel()->hasSelection()) << m.label;
        EXPECT_TRUE(paneIsEmpty()) << m.label << ": " << pane().nameText().toStdString();
        EXPECT_EQ(pane().placeholderText(), "Select a file") << m.label;
    }
}

TEST_F(PaneAfterMoveTest, APictureOnItsWayIsCancelledByTheMove)
{
    go("pics");
    {
        // While this object lives the pool runs nothing else, so the load stays pending until the
        // end of the block and the move is sure to come first.
        test::PoolBlocker pool;
        selectNamed({"photo.png"});
        ASSERT_TRUE(pane().isLoadPending());
        controller->rootClicked();
        EXPECT_FALSE(pane().isLoadPending());
    }
    test::waitForReads();
    // A result that was queued in spite of the cancel would be delivered by these passes and fill
    // the pane, which the last check would show.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(paneIsEmpty());
}

TEST_F(PaneAfterMoveTest, ANewArchiveEmptiesThePaneAndCancelsItsPicture)
{
    go("pics");
    ZipBuilder nested;
    nested.add("nested.txt", "n");
    // Written before the pool is held, so that inside the block only the request itself is left to
    // do.
    const auto next = writeZip("nested.zip", nested);
    {
        test::PoolBlocker pool;
        selectNamed({"photo.png"});
        ASSERT_TRUE(pane().isLoadPending());
        // The new archive cannot be read while the pool is held. The pane must therefore be
        // emptied by the request, not by the arrival of the new listing.
        request(next);
        EXPECT_FALSE(pane().isLoadPending()) << "the old archive's picture is no longer wanted";
        EXPECT_TRUE(paneIsEmpty());
    }
    test::waitForReads();
    // The listing arrives through the event loop after the read is done, so the test waits for the
    // display to change before it looks at the rows. The pane must still be empty then.
    ASSERT_TRUE(test::waitUntil([&] { return controller->display() == PreviewViewController::Display::browsing; }));
    EXPECT_EQ(names(), (std::vector<std::string>{"nested.txt"}));
    EXPECT_TRUE(paneIsEmpty()) << pane().nameText().toStdString();
}

}  // namespace
}  // namespace corvale
