/*
 * Drives the preview's table, context menu and pane with simulated input and checks which members
 * reach the desktop and what stays on disk. The fixture points XDG_RUNTIME_DIR at a scratch folder
 * and writes one sample archive; browse() then makes a controller whose launches are recorded in
 * launched and launchedData. An open runs in the background: the gesture starts it, the member is
 * written to the private folder, and the launch function gets its path. Tests therefore wait for a
 * launch, and let the reads run out before they claim that nothing happened.
 */
#include "ArchiveCore/NestedArchive.h"
#include "CorvalePreview/MemberOpener.h"
#include "CorvalePreview/PreviewView.h"
#include "Extraction/ScratchFolder.h"
#include "tests/CorvalePreview/MemberFixtures.h"
#include "tests/CorvalePreview/PoolBlocker.h"
#include "tests/CorvalePreview/PreviewFixture.h"
#include "tests/support/LibArchiveWriter.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

namespace corvale::test {
namespace {

namespace fs = std::filesystem;

// The preview's private folders go into a runtime folder of the test's own.
class OpenAndDrag : public PreviewFixture {
protected:
    void SetUp() override
    {
        // The value is copied into a string because the pointer from getenv() may not outlive the
        // setenv() below. If the variable was not set, savedRuntime_ stays empty, and TearDown()
        // removes the variable instead of setting it.
        PreviewFixture::SetUp();
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            savedRuntime_ = old;
        fs::create_directory(scratch / "runtime");
        // The XDG specification asks for 0700 on a runtime folder, while create_directory() leaves
        // the mode to the umask.
        fs::permissions(scratch / "runtime", fs::perms(0700));
        ::setenv("XDG_RUNTIME_DIR", (scratch / "runtime").c_str(), 1);

        ZipBuilder zip;
        zip.add("docs/read me.txt", "plain words", 8);
        zip.add("docs/notes.txt", "notes", 8);
        // Two members that do not open: the first leads to an alert about damage, the second to
        // one about its password.
        addUnopenableMembers(zip, "docs/damaged.txt", "secret.txt");
        // The signature and 18 zero bytes make up the 22 bytes of a ZIP end record, which on its
        // own is a valid, empty archive.
        zip.add("inner.zip", "PK\x05\x06" + std::string(18, '\0'), 0);
        archive = writeZip("sample.zip", zip);
    }
    void TearDown() override
    {
        PreviewFixture::TearDown();
        waitForReads();
        // Comes last, when no background read is left that could still look at the variable.
        savedRuntime_ ? ::setenv("XDG_RUNTIME_DIR", savedRuntime_->c_str(), 1) : ::unsetenv("XDG_RUNTIME_DIR");
    }

    fs::path privateParent() const { return scratch / "runtime/corvale"; }

    // The controller on the archive, its launches recorded instead of made.
    void browse()
    {
        makeController();
        // Set on every new controller, before anything can be opened. The file is read at the
        // moment of the launch, as it would be gone once the preview is. Returning true reports
        // the launch as successful.
        controller->memberOpener().setLaunch([this](const QUrl& url) {
            launched.push_back(url.toLocalFile().toStdString());
            launchedData.push_back(readFile(launched.back()));
            return true;
        });
        // The window has to be shown, since the tests click into it and ask its widgets whether
        // they are visible.
        controller->show();
        open(archive);
        ASSERT_EQ(controller->display(), PreviewViewController::Display::browsing);
    }
    // Enters with the Return key, as a user would. The whole path is compared with the name, so it
    // serves for folders at the top only.
    void enter(std::string_view folder)
    {
        selectNamed({folder});
        QTest::keyClick(controller->view().tableView(), Qt::Key_Return);
        ASSERT_EQ(currentPath(), std::string(folder));
    }

    // The context menu of the table, as a right-click on a row shows it.
    QMenu* rowMenu(std::string_view name)
    {
        auto* table = controller->view().tableView();
        const QRect cell = table->visualRect(table->model()->index(rowOf(name), 0));
        QTest::mouseClick(table->viewport(), Qt::RightButton, {}, cell.center());
        // The simulated click makes just a press and a release, so the event that brings up the
        // menu is sent separately, at the same spot.
        QContextMenuEvent event(QContextMenuEvent::Mouse, cell.center(), table->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(table->viewport(), &event);
        QMenu* menu = nullptr;
        // Takes whichever menu is visible among the top-level widgets, so callers close one before
        // they ask for the next. If none shows up in time the result is null.
        waitUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<QMenu*>(widget); found && found->isVisible())
                    menu = found;
            return menu != nullptr;
        });
        return menu;
    }
    // Compares the whole label, including an ellipsis, which is the single character U+2026. Null
    // means that the menu has no such action.
    static QAction* actionNamed(QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    QMessageBox* shownAlert() const
    {
        QMessageBox* alert = nullptr;
        waitUntil([&] {
            // findChild() goes by ownership, so this finds alerts that belong to the controller.
            // Existing is not enough; the alert has to be on screen.
            alert = controller->findChild<QMessageBox*>();
            return alert && alert->isVisible();
        });
        return alert;
    }
    // The private folder is made only when first needed, so having none counts as empty. An empty
    // subfolder left in it does not.
    bool privateFilesEmpty() const
    {
        const auto& folder = controller->existingPrivateFolder();
        return !folder || fs::is_empty(folder->path());
    }

    fs::path archive;
    // Filled together with launchedData, so the same index in both means the same launch.
    std::vector<std::string> launched;
    std::vector<std::string> launchedData;
    std::optional<std::string> savedRuntime_;
};

// Every way of asking for "Open" hands the desktop the whole member, under its own name, in
// the private folder; Return keeps showing it in the pane and launches nothing.
TEST_F(OpenAndDrag, EveryOpenGestureHandsTheWholeMemberToTheDesktop)
{
    browse();
    enter("docs");
    struct Gesture {
        const char* label;
        // An ASSERT in one of these returns from the lambda only. The wait after perform() then
        // fails the test, as no launch arrives.
        std::function<void()> perform;
    };
    const std::vector<Gesture> gestures{
        {"Ctrl+O", [&] { QTest::keyClick(controller->view().tableView(), Qt::Key_O, Qt::ControlModifier); }},
        {"the menu's Open",
         [&] {
             QMenu* menu = rowMenu("read me.txt");
             ASSERT_NE(menu, nullptr);
             QAction* open = actionNamed(menu, QStringLiteral("Open"));
             ASSERT_NE(open, nullptr);
             EXPECT_TRUE(open->isEnabled());
             open->trigger();
             menu->close();
         }},
        {"the pane's Open",
         [&] {
             // Toggling a pane that is already open would close it and take the button away.
             if (!controller->isPreviewOpen())
                 controller->togglePreview();
             QAbstractButton* button = controller->view().previewPane()->openButton();
             ASSERT_TRUE(waitUntil([&] { return button->isVisible(); }));
             EXPECT_TRUE(button->isEnabled());
             QTest::mouseClick(button, Qt::LeftButton);
         }},
    };
    for (const Gesture& gesture : gestures) {
        SCOPED_TRACE(gesture.label);
        selectNamed({"read me.txt"});
        const std::size_t before = launched.size();
        gesture.perform();
        // Both halves count: the new launch has arrived, and the opener is at rest before the next
        // gesture asks it for the same member.
        ASSERT_TRUE(waitUntil([&] { return launched.size() > before && !controller->memberOpener().isRunning(); }));
        const fs::path path = launched.back();
        EXPECT_EQ(path.filename(), "read me.txt");
        // The file lies in a subfolder of the private folder, so two steps up from it reach the
        // private folder and three reach the parent shared by all previews.
        EXPECT_EQ(path.parent_path().parent_path(), controller->existingPrivateFolder()->path());
        EXPECT_EQ(path.parent_path().parent_path().parent_path(), privateParent());
        EXPECT_EQ(launchedData.back(), "plain words");
    }
    // The private folder and its parent are the user's alone.
    EXPECT_EQ(fs::status(controller->existingPrivateFolder()->path()).permissions() & fs::perms::all, fs::perms::owner_all);
    // The mask leaves only the read, write and execute bits, which have to be exactly 0700.
    EXPECT_EQ(fs::status(privateParent()).permissions() & fs::perms::all, fs::perms::owner_all);

    const std::size_t before = launched.size();
    selectNamed({"notes.txt"});
    QTest::keyClick(controller->view().tableView(), Qt::Key_Return);
    QTest::mouseDClick(controller->view().tableView()->viewport(), Qt::LeftButton, {},
                       controller->view().tableView()->visualRect(controller->view().tableView()->model()->index(rowOf("notes.txt"), 0)).center());
    // An absent launch gives nothing to wait for, so a fixed pause lets one start, the reads then
    // run out, and the last events are delivered before the count is compared.
    QTest::qWait(100);
    waitForReads();
    QCoreApplication::processEvents();
    EXPECT_EQ(launched.size(), before) << "Return and a double-click show the file in the pane";
}

TEST_F(OpenAndDrag, TheMenuOffersWhatTheSelectionAllows)
{
    browse();
    struct Case {
        std::string row;
        bool open;
        bool extractSelected;
    };
    // Open is enabled even for the encrypted member; that it needs a password is told only when it
    // is opened.
    for (const Case& c : std::vector<Case>{{"docs", true, true}, {"secret.txt", true, true}, {"inner.zip", true, true}}) {
        QMenu* menu = rowMenu(c.row);
        ASSERT_NE(menu, nullptr) << c.row;
        EXPECT_EQ(actionNamed(menu, QStringLiteral("Open"))->isEnabled(), c.open) << c.row;
        EXPECT_EQ(actionNamed(menu, QStringLiteral("Extract Selected\u2026"))->isEnabled(), c.extractSelected) << c.row;
        menu->close();
    }

    // "Open Inside" goes to the browsing of archives inside the archive, for archives only.
    QSignalSpy openedInside(&controller->view(), &PreviewView::openInsideRequested);
    // Only the enabled row triggers its action, so the count of 1 below means that the view asked
    // once and for inner.zip.
    for (const auto& [row, enabled] : std::vector<std::pair<std::string, bool>>{{"inner.zip", true}, {"secret.txt", false}, {"docs", false}}) {
        QMenu* menu = rowMenu(row);
        ASSERT_NE(menu, nullptr);
        QAction* inside = actionNamed(menu, QStringLiteral("Open Inside"));
        ASSERT_NE(inside, nullptr) << row;
        EXPECT_EQ(inside->isEnabled(), enabled) << row;
        if (enabled)
            inside->trigger();
        menu->close();
    }
    EXPECT_EQ(openedInside.count(), 1);
    EXPECT_TRUE(launched.empty());
    waitForReads();

    // The folder's Open opens it here.
    browse();
    // A fresh preview, so nothing from the menus above carries over. Opening a folder takes effect
    // at once and needs no wait.
    QMenu* menu = rowMenu("docs");
    actionNamed(menu, QStringLiteral("Open"))->trigger();
    menu->close();
    EXPECT_EQ(currentPath(), "docs");
}

TEST_F(OpenAndDrag, AnEncryptedMemberAsksForExtractSelectedAndADamagedOneIsNeverOpened)
{
    browse();
    selectNamed({"secret.txt"});
    QSignalSpy extractSelected(&controller->view(), &PreviewView::extractSelectedClicked);
    // The offer is what is checked here; no request goes to whatever agent the session has.
    QObject::disconnect(&controller->view(), &PreviewView::extractSelectedClicked, controller.get(), nullptr);
    // The spy has a connection of its own and still counts the signal; only the controller no
    // longer hears it.
    QTest::keyClick(controller->view().tableView(), Qt::Key_O, Qt::ControlModifier);
    QMessageBox* alert = shownAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("\u201csecret.txt\u201d needs its password."));
    QPushButton* offer = nullptr;
    for (QAbstractButton* button : alert->buttons())
        if (button->text() == QStringLiteral("Extract Selected\u2026"))
            offer = qobject_cast<QPushButton*>(button);
    ASSERT_NE(offer, nullptr);
    offer->click();
    EXPECT_EQ(extractSelected.count(), 1);
    // The next shownAlert() takes the first message box it finds, so this one has to be gone
    // before another is asked for.
    waitUntil([&] { return !controller->findChild<QMessageBox*>(); });

    enter("docs");
    selectNamed({"damaged.txt"});
    QTest::keyClick(controller->view().tableView(), Qt::Key_O, Qt::ControlModifier);
    alert = shownAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("Damaged archive"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("Could not extract \u201csample.zip\u201d."));
    alert->close();
    // A launch made before the member was read to its end would show up here, although the alert
    // appeared as well.
    EXPECT_TRUE(launched.empty());
    EXPECT_TRUE(privateFilesEmpty()) << "a part of the damaged member was left";
}

// A large member shows the spinner; Escape, or leaving the preview, stops it and opens
// nothing. The pool is held so that the write is still waiting when the user gives up.
TEST_F(OpenAndDrag, EscapeOrLeavingCancelsAnOpenThatTakesLong)
{
    browse();
    enter("docs");
    for (const char* way : {"Escape", "leaving"}) {
        SCOPED_TRACE(way);
        {
            // Lives only to the end of the inner block. The pool has to be free again before
            // waitForReads(), which could not finish otherwise.
            PoolBlocker blocked;
            selectNamed({"read me.txt"});
            QTest::keyClick(controller->view().tableView(), Qt::Key_O, Qt::ControlModifier);
            ASSERT_TRUE(controller->memberOpener().isRunning());
            // Waited for and not read at once, as the text need not be there as soon as the opener
            // runs.
            ASSERT_TRUE(waitUntil([&] { return controller->view().statusLabel()->text().startsWith(QStringLiteral("Opening")); }));
            EXPECT_EQ(controller->view().statusLabel()->text(), QStringLiteral("Opening \u201cread me.txt\u201d\u2026"));
            if (std::string_view(way) == "Escape")
                QTest::keyClick(controller->view().tableView(), Qt::Key_Escape);
            else
                controller->viewWillDisappear();
            // Still inside the block, with the pool held: giving up has to take effect without any
            // help from the waiting write.
            EXPECT_FALSE(controller->memberOpener().isRunning());
            EXPECT_FALSE(controller->view().statusLabel()->text().startsWith(QStringLiteral("Opening")));
        }
        // Now the held write gets its turn. Only after that do an empty list and an empty folder
        // show that it was really dropped.
        waitForReads();
        QCoreApplication::processEvents();
        EXPECT_TRUE(launched.empty());
        EXPECT_TRUE(privateFilesEmpty());
    }
}

// The private folder goes with the preview; one that a killed preview left goes when the
// next one starts, and a live one's stays.
TEST_F(OpenAndDrag, ThePrivateFolderGoesWithThePreviewAndAfterAKillAtTheNextStart)
{
    browse();
    enter("docs");
    selectNamed({"read me.txt"});
    QTest::keyClick(controller->view().tableView(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return !launched.empty(); }));
    // Copied out now, since the folder object goes with the controller.
    const fs::path folder = controller->existingPrivateFolder()->path();
    ASSERT_TRUE(fs::exists(launched.front()));
    controller.reset();
    waitForReads();
    EXPECT_FALSE(fs::exists(folder));

    // What a killed preview leaves: its folder, named after a process that is gone.
    const pid_t child = ::fork();
    // The child does nothing but lend its process id. _exit() skips the destructors and exit
    // handlers it shares with the parent, which might otherwise clean up files the test still
    // needs.
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // Once waitpid() has collected the child, its id belongs to no process. Before that it would
    // remain as a zombie, which still counts as existing.
    const std::string prefix(previewCopiesPrefix);
    const fs::path left = privateParent() / (prefix + std::to_string(child) + "-AbC123");
    // The parent of the test process is alive, so a folder carrying its id has to survive the
    // sweep.
    const fs::path live = privateParent() / (prefix + std::to_string(::getppid()) + "-LiVe00");
    for (const fs::path& path : {left, live}) {
        fs::create_directories(path / "x1Y2z3");
        writeFile(path / "x1Y2z3/opened.txt", "opened before the kill");
    }
    // Making the controller is enough to start the sweep; no archive has been opened yet.
    makeController();
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(live / "x1Y2z3/opened.txt"));
    EXPECT_EQ(controller->existingPrivateFolder(), nullptr) << "made before anything was opened";
    // No sweep removes it while its owner lives, so the test does it.
    fs::remove_all(live);
}

}  // namespace
}  // namespace corvale::test
