// What leaves the preview for the rest of the desktop, in a real X server: a member opened by
// the desktop's default application through xdg-open, and rows dragged into a GNOME Files
// window. DesktopHandOffSmoke.sh runs it under Xvfb and a private session bus.
#include "CorvalePreview/MemberOpener.h"
#include "CorvalePreview/PreviewView.h"
#include "Extraction/ScratchFolder.h"
#include "tests/CorvalePreview/MemberFixtures.h"
#include "tests/CorvalePreview/PoolBlocker.h"
#include "tests/CorvalePreview/PreviewFixture.h"
#include "tests/CorvalePreview/StandInApplication.h"
#include "tests/support/GuiFixtures.h"
#include "tests/support/LibArchiveWriter.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QTest>

namespace corvale::test {
namespace {

namespace fs = std::filesystem;

// Both sample archives hold docs/read me.txt but with different words, so the data that arrives
// tells which archive it came from.
class DesktopHandOff : public PreviewFixture {
protected:
    void SetUp() override
    {
        // Checked before any other setup. googletest skips the test body after this but still runs
        // TearDown(), at which point PreviewFixture::SetUp() has not run.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs a real X server (DesktopHandOffSmoke.sh)";
        PreviewFixture::SetUp();
        fs::create_directories(scratch / "src/docs/sub");
        writeArchive(scratch / "sample.tar.gz", ArchiveLayout::tarGz,
                     {ArchiveMember::directory("docs"), ArchiveMember::file("docs/read me.txt", "plain words"),
                      ArchiveMember::directory("docs/sub"), ArchiveMember::file("docs/sub/deep.txt", std::string(200000, 'd')),
                      ArchiveMember::file("docs/other.txt", "other")});
        ZipBuilder zip;
        zip.add("docs/read me.txt", "zipped words", 8);
        zipArchive = writeZip("sample.zip", zip);
    }
    void TearDown() override
    {
        PreviewFixture::TearDown();
        // Lets background reads end before the next test starts.
        waitForReads();
    }

    // Shows an archive in a new preview window and steps into its docs folder, the state from
    // which the tests select rows.
    void browse(const fs::path& archive)
    {
        makeController();
        // Keeps the window clear of the screen's left part, where the drag test puts the GNOME
        // Files window and drops at (420, 300).
        controller->move(900, 80);
        controller->show();
        // Until the window is really on screen, its rows have no dependable screen position for
        // xdotool to aim at.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.get()));
        open(archive);
        // A .tar.gz is read whole once the user says so.
        if (controller->display() == PreviewViewController::Display::prompt) {
            controller->promptConfirmed();
            ASSERT_TRUE(waitUntil([&] { return !isLoading(); }));
        }
        ASSERT_EQ(controller->display(), PreviewViewController::Display::browsing);
        selectNamed({"docs"});
        QTest::keyClick(controller->view().tableView(), Qt::Key_Return);
        ASSERT_EQ(currentPath(), "docs");
    }
    QPoint rowCentre(std::string_view name) const
    {
        // Returns screen coordinates, because xdotool moves the real pointer and knows nothing of
        // the widget. The point is in the first column.
        auto* table = controller->view().tableView();
        return table->viewport()->mapToGlobal(table->visualRect(table->model()->index(rowOf(name), 0)).center());
    }

    fs::path zipArchive;
};

// The real route: QDesktopServices, xdg-open, xdg-mime and the default that mimeapps.list names.
TEST_F(DesktopHandOff, TheDesktopsDefaultApplicationOpensTheMember)
{
    if (!StandInApplication::available())
        GTEST_SKIP() << "xdg-open, xdg-mime or file missing";
    StandInApplication application(scratch / "desktop");
    for (const auto& [archive, data] : {std::pair{scratch / "sample.tar.gz", std::string("plain words")}, std::pair{zipArchive, std::string("zipped words")}}) {
        SCOPED_TRACE(archive.filename().string());
        const std::size_t before = application.opened().size();
        browse(archive);
        selectNamed({"read me.txt"});
        QTest::keyClick(controller->view().tableView(), Qt::Key_O, Qt::ControlModifier);
        // The file passes through several other processes before it is recorded, so the test can
        // only poll for it.
        ASSERT_TRUE(waitUntil([&] { return application.opened().size() > before; }, 60000));
        const StandInApplication::Opened opened = application.opened().back();
        EXPECT_EQ(fs::path(opened.path).filename(), "read me.txt");
        // The member lies two levels down, in a subfolder of the private folder, and keeps its own
        // file name.
        EXPECT_EQ(fs::path(opened.path).parent_path().parent_path(), controller->existingPrivateFolder()->path());
        EXPECT_EQ(opened.data, data);
        // The path is copied out first, since the controller that provides it is gone after the
        // reset. Pending reads are then waited for before the folder is looked for.
        const fs::path folder = controller->existingPrivateFolder()->path();
        controller.reset();
        waitForReads();
        EXPECT_FALSE(fs::exists(folder)) << "the private folder outlived the preview";
    }
}

// GNOME Files as the drop target: the rows land there whole, under their own names.
TEST_F(DesktopHandOff, DraggedRowsLandInAGnomeFilesWindow)
{
    if (!toolAvailable("nautilus") || !toolAvailable("xdotool"))
        GTEST_SKIP() << "GNOME Files (nautilus) or xdotool missing";
    // GNOME Files titles its window after this folder, and the xdotool search below looks for that
    // exact title, so the two names have to change together.
    const fs::path target = scratch / "drop-target";
    fs::create_directories(target);
    fs::create_directories(scratch / "files-home");
    QProcess files;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // GNOME Files keeps its own state (and its search index) in a home of its own.
    environment.insert(QStringLiteral("HOME"), QString::fromStdString((scratch / "files-home").string()));
    // These variables take precedence over the defaults under HOME, so with one of them set the
    // new home would not be used for that kind of data.
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    environment.remove(QStringLiteral("XDG_CACHE_HOME"));
    files.setProcessEnvironment(environment);
    files.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    files.start(QStringLiteral("nautilus"), {QStringLiteral("--new-window"), QString::fromStdString(target.string())});
    ASSERT_TRUE(files.waitForStarted());
    // Runs on every way out of the test, a failed ASSERT included. It asks politely, waits up to
    // ten seconds, then kills; the final wait collects the process before its QProcess is
    // destroyed.
    const auto stopFiles = qScopeGuard([&] {
        files.terminate();
        if (!files.waitForFinished(10000))
            files.kill();
        files.waitForFinished();
    });
    QString window;
    ASSERT_TRUE(waitUntil(
        [&] {
            QProcess search;
            search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^drop-target$")});
            search.waitForFinished();
            // Takes the first window id found. With no match yet, value(0) gives an empty string
            // instead of failing, and the search is repeated.
            window = QString::fromLatin1(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).value(0);
            return !window.isEmpty();
        },
        60000));
    // At the screen's origin the fixed drop point used below falls inside the window.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), window, QStringLiteral("0"), QStringLiteral("0")});
    // The window takes drops once GTK says so on it; a busy machine may take a while.
    if (toolAvailable("xprop")) {
        // For a property that is set, xprop prints an equals sign and the value; for a missing one
        // it prints none. Without xprop this wait is skipped and only the short pause below
        // remains.
        EXPECT_TRUE(waitUntil(
            [&] {
                QProcess query;
                query.start(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("XdndAware")});
                query.waitForFinished();
                return query.readAllStandardOutput().contains("= ");
            },
            60000));
    }
    QTest::qWait(500);

    browse(scratch / "sample.tar.gz");
    // The drag starts on a row that is already selected, so it carries both selected rows.
    selectNamed({"read me.txt", "sub"});
    const QPoint from = rowCentre("read me.txt");
    const QPoint to(420, 300);
    QStringList steps{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()), QStringLiteral("sleep"), QStringLiteral("0.3"),
                      QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int step = 1; step <= 8; ++step) {
        // Moves in eight even parts and lands exactly on the target at step 8: from x = 980, each
        // step towards 420 is 70 pixels, so the first stop is 910. A drag begins only after the
        // pointer has travelled some distance with the button down, and the pauses give both
        // applications time to answer each move.
        const QPoint at = from + (to - from) * step / 8;
        steps << QStringLiteral("mousemove") << QString::number(at.x()) << QString::number(at.y()) << QStringLiteral("sleep") << QStringLiteral("0.3");
    }
    // The pointer rests for a second before the release, so the target can accept the drop first.
    steps << QStringLiteral("sleep") << QStringLiteral("1") << QStringLiteral("mouseup") << QStringLiteral("1");
    QProcess pointer;
    // Started without blocking, because the drag's source is this very process: it has to keep
    // handling events while xdotool moves the pointer.
    pointer.start(QStringLiteral("xdotool"), steps);
    ASSERT_TRUE(waitUntil([&] { return pointer.state() == QProcess::NotRunning; }, 60000));

    // The names are relative to docs, where the rows were selected, and a folder appears with
    // empty contents. The whole map is compared, so a stray other.txt or a cut-off deep.txt would
    // fail.
    const std::map<std::string, std::string> expected{{"read me.txt", "plain words"}, {"sub", ""}, {"sub/deep.txt", std::string(200000, 'd')}};
    EXPECT_TRUE(waitUntil([&] { return contentsOf(target) == expected; }, 60000)) << "dropped: " << contentsOf(target).size() << " entries";
    // Nothing went anywhere else: the archive's folder holds what it held.
    EXPECT_FALSE(fs::exists(scratch / "read me.txt"));
    EXPECT_FALSE(fs::exists(scratch / "sub"));
}

// Pictures of the rows' context menu and of the pane's Open button as a real window shows
// them, for a person to look at; the checks make sure each shows what its name says.
TEST_F(DesktopHandOff, ContextMenuAndOpenButtonOnScreen)
{
    controller.reset();
    ZipBuilder zip;
    zip.add("docs/read me.txt", "plain words", 8);
    zip.add("docs/Budget 2025.ods", std::string(40000, 'o'), 8);
    // A zip without entries is just its end record: four signature bytes and eighteen zeros, 22 in
    // all. The zeros come from a std::string, as a plain literal would stop at the first one.
    zip.add("docs/inner.zip", "PK\x05\x06" + std::string(18, '\0'), 0);
    browse(writeZip("screens.zip", zip));
    const QString folder = screenshotFolder(QStringLiteral(CORVALE_SCREENSHOT_DEFAULT_DIR));
    QDir().mkpath(folder);
    const auto shoot = [&](const QString& name) {
        QCoreApplication::processEvents();
        QTest::qWait(300);
        // The area reaches 240 pixels further right and 160 further down than the window, since
        // the context menu can hang over its edge. The screen is grabbed, not the widget, because
        // the menu is a window of its own.
        const QRect area = controller->frameGeometry().adjusted(-10, -10, 240, 160);
        const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        EXPECT_TRUE(picture.save(folder + u'/' + name + QStringLiteral(".png"))) << name.toStdString();
    };

    auto* table = controller->view().tableView();
    const QRect cell = table->visualRect(table->model()->index(rowOf("inner.zip"), 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    // A real right click sent through the X server. It waits in the queue until the loop below
    // handles events, and only then does the menu open.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(table->viewport()->mapToGlobal(cell.center()).x()),
                                                  QString::number(table->viewport()->mapToGlobal(cell.center()).y()), QStringLiteral("click"),
                                                  QStringLiteral("3")});
    QMenu* menu = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The cast gives null for no popup or one that is not a menu, so the wait goes on until a
        // menu is up.
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr;
    }));
    QStringList items;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            items << action->text();
    EXPECT_EQ(items, (QStringList{QStringLiteral("Open"), QStringLiteral("Open Inside"), QStringLiteral("Extract Selected\u2026")}));
    shoot(QStringLiteral("rows-context-menu"));
    // An open popup takes the mouse and keyboard, so it is closed before the next row is selected.
    menu->close();

    selectNamed({"Budget 2025.ods"});
    // togglePreview() would close a pane that is already open, so it is called only when the pane
    // is shut.
    if (!controller->isPreviewOpen())
        controller->togglePreview();
    QAbstractButton* open = controller->view().previewPane()->openButton();
    // The pane may need a moment to show its button, so visibility is waited for before the state
    // is checked and the picture taken.
    ASSERT_TRUE(waitUntil([&] { return open->isVisible(); }));
    EXPECT_TRUE(open->isEnabled());
    shoot(QStringLiteral("pane-open-button"));
}

}  // namespace
}  // namespace corvale::test
