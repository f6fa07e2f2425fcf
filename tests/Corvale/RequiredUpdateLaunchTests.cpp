// The application with an update gate that asks a local HTTPS server: a required build shows
// the required-update window instead of the start window, and stops every run before its
// destination panel.
#include "tests/Corvale/AppFixture.h"

#include "Corvale/DestinationPanel.h"
#include "Corvale/InfoWindowController.h"
#include "Corvale/RequiredUpdateWindow.h"
#include "Corvale/RequiredUpdateWindowController.h"
#include "Corvale/Updater.h"
#include "Platform/Core/HandOffURL.h"
#include "tests/Corvale/FakeClock.h"
#include "tests/Corvale/LocalHttpsServer.h"
#include "tests/support/ZipBuilder.h"

#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;

namespace corvale::test {
namespace {

// The fixture runs build 119, one below this minimumBuild of 120, which is what makes the update
// required. The newest build, 131, is the one offered.
const QByteArray requiredDocument = R"({
    "latest": {"version": "1.4", "build": 131, "critical": true, "notes": "- Crash on open"},
    "minimumBuild": 120,
    "download": "https://example.org/corvale/download",
    "releases": [{"version": "1.4", "build": 131, "critical": true, "notes": "- Crash on open"}]
})";

// Replaces the base fixture's gate and delegate with ones that ask the local server and read time
// from a fake clock. A test picks the server's answer first, then launches, then waits for the
// gate's verdict or for a window.
class RequiredUpdateLaunchTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // The same delegate over a gate whose feed lies on the local server, on build 119.
        delegate.reset();
        // The old delegate was given the old gate by reference, so it goes before the gate is
        // replaced, and the new one is built after. The server listens from its construction, so
        // feed() already has its port.
        gate = std::make_unique<UpdateGate>(
            BundleInfo(QStringLiteral("com.ostrevan.corvale"), QStringLiteral("119"), QStringLiteral("1.0"), server.feed(),
                       QString(), QString()),
            clock);
        delegate = std::make_unique<AppDelegate>(*gate, *job, AgentRegistration(*job, UserDefaults::application(), "/opt/Corvale.app#119"));
        // The connection that counts terminations belongs to a delegate object, so the new
        // delegate needs its own.
        QObject::connect(delegate.get(), &AppDelegate::terminateRequested, [this] { ++terminations; });

        ZipBuilder zip;
        zip.add("a.txt", "contents");
        zip.write(scratch / "a.zip");
        archive = scratch / "a.zip";
    }

    void TearDown() override
    {
        AppFixture::TearDown();
        // The gate's alarms belong to this fixture's clock, which goes before the base.
        gate.reset();
    }

    QString handOff() const { return *HandOffURL::build(QString::fromStdString(archive.string()), {}); }

    // Lets queued work run without waiting for anything in particular.
    static void settle()
    {
        // Repeated passes let one queued call post the next; the wait after them gives sockets and
        // short timers their turn. A check that nothing appeared, made after settle(), covers just
        // this stretch of time.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QTest::qWait(50);
    }

    std::size_t scratchEntries() const
    {
        // Counts files and folders at every depth, so anything extracted or left behind in the
        // scratch folder raises the number.
        return std::size_t(std::distance(std::filesystem::recursive_directory_iterator(scratch.path()),
                                         std::filesystem::recursive_directory_iterator()));
    }

    LocalHttpsServer server;
    FakeClock clock;
    std::filesystem::path archive;
};

TEST_F(RequiredUpdateLaunchTest, AUserLaunchShowsTheRequiredUpdateWindowAndAHandOffThenExtractsNothing)
{
    server.setAnswer(LocalHttpsServer::Answer {200, requiredDocument, {}});
    delegate->applicationDidFinishLaunching();
    ASSERT_TRUE(waitUntil([&] { return gate->required().has_value(); }));
    settle();

    const QList<RequiredUpdateWindow*> shown = visibleWindows<RequiredUpdateWindow>();
    ASSERT_EQ(shown.size(), 1);
    // window() has to name the window that is really on screen, not a start window kept hidden
    // behind it.
    EXPECT_EQ(delegate->window(), shown.front());
    ASSERT_TRUE(delegate->requiredUpdateWindow());
    EXPECT_EQ(delegate->requiredUpdateWindow()->required(), *gate->required());
    // Nothing else of ours is showing: the required window took the start window's place.
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_TRUE(widget == shown.front() || !widget->isVisible()) << widget->metaObject()->className();

    const std::size_t entries = scratchEntries();
    // The second round shows that the verdict holds for later hand-offs too, and that they neither
    // open a second window nor ask the server again.
    for (int handOffs = 0; handOffs < 2; ++handOffs) {
        delegate->openURLs({handOff()});
        ASSERT_TRUE(waitUntil([&] { return delegate->handledURL() && delegate->activeExtractions() == 0; }));
        settle();
        EXPECT_TRUE(visibleWindows<DestinationPanel>().isEmpty());
        EXPECT_TRUE(delegate->runs().empty());
    }
    EXPECT_EQ(scratchEntries(), entries) << "a run after the verdict touches nothing";
    EXPECT_EQ(visibleWindows<RequiredUpdateWindow>(), shown) << "one window, once per process";
    EXPECT_EQ(terminations, 0) << "the window keeps the application open";
    EXPECT_EQ(server.requests().size(), 1);

    // Quit in the window reaches the delegate's terminateRequested, which takes the count from 0
    // to 1.
    delegate->requiredUpdateWindow()->window()->quitButton()->click();
    EXPECT_EQ(terminations, 1);
}

TEST_F(RequiredUpdateLaunchTest, AMinimisedRequiredUpdateWindowComesBackForAHandOffOrASecondLaunch)
{
    server.setAnswer(LocalHttpsServer::Answer {200, requiredDocument, {}});
    delegate->applicationDidFinishLaunching();
    ASSERT_TRUE(waitUntil([&] { return delegate->requiredUpdateWindow() != nullptr; }));
    QWidget* window = delegate->requiredUpdateWindow()->window();
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));

    window->showMinimized();
    ASSERT_TRUE(window->isMinimized());
    delegate->openURLs({handOff()});
    ASSERT_TRUE(waitUntil([&] { return !window->isMinimized(); })) << "a hand-off brings it back";
    EXPECT_TRUE(window->isVisible());
    // The first run must be over before the window is minimised again; otherwise its late effects
    // could restore the window and hide a reopen() that does nothing.
    ASSERT_TRUE(waitUntil([&] { return delegate->activeExtractions() == 0; }));

    window->showMinimized();
    delegate->reopen();
    // Checked without a wait, so reopen() has to restore the window before it returns, while the
    // hand-off above may do so later.
    EXPECT_FALSE(window->isMinimized()) << "a second launch brings it back";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(visibleWindows<RequiredUpdateWindow>().size(), 1);

    const QString folder = test::screenshotFolder(QStringLiteral(CORVALE_SCREENSHOT_FOLDER));
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().save(QDir(folder).filePath(QStringLiteral("required-update-after-minimise.png"))));
}

TEST_F(RequiredUpdateLaunchTest, AVerdictAfterTheInformationWindowShowsTakesItsPlace)
{
    // With no answer set the request stays open, which gives the information window time to appear
    // before the verdict.
    server.setAnswer(std::nullopt);
    delegate->applicationDidFinishLaunching();
    ASSERT_TRUE(waitUntil([&] { return delegate->infoWindow() && delegate->infoWindow()->window()->isVisible(); }));
    // Replacing the window may delete it, so a QPointer watches it: the check below accepts a
    // window that is gone as well as one that is hidden.
    QPointer<QWidget> info = delegate->infoWindow()->window();
    EXPECT_EQ(delegate->window(), info.data());

    // answerHeld() reaches just the sockets parked so far. Called before the request had arrived,
    // it would answer nobody and the verdict would never come.
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    server.answerHeld(LocalHttpsServer::Answer {200, requiredDocument, {}});
    ASSERT_TRUE(waitUntil([&] { return delegate->requiredUpdateWindow() != nullptr; }));
    settle();
    EXPECT_EQ(delegate->infoWindow(), nullptr);
    EXPECT_TRUE(!info || !info->isVisible());
    EXPECT_EQ(delegate->window(), delegate->requiredUpdateWindow()->window());
    EXPECT_TRUE(delegate->window()->isVisible());
    EXPECT_EQ(terminations, 0);
}

TEST_F(RequiredUpdateLaunchTest, AVerdictKnownBeforeTheStartWindowShowsNoInformationWindow)
{
    server.setAnswer(LocalHttpsServer::Answer {200, requiredDocument, {}});
    // The gate is started ahead of the delegate, so the launch finds a finished check. The single
    // request at the end shows that launching reuses its result.
    gate->start();
    ASSERT_TRUE(waitUntil([&] { return gate->required().has_value(); }));
    delegate->applicationDidFinishLaunching();
    ASSERT_TRUE(waitUntil([&] { return delegate->requiredUpdateWindow() != nullptr; }));
    settle();
    EXPECT_EQ(delegate->infoWindow(), nullptr);
    EXPECT_EQ(visibleWindows<RequiredUpdateWindow>().size(), 1);
    EXPECT_EQ(server.requests().size(), 1) << "the launch starts no second check";
}

TEST_F(RequiredUpdateLaunchTest, TheMenuHasNoCheckForUpdatesWithoutAnUpdateFramework)
{
    QWidget owner;
    const QMenuBar* bar = delegate->createMenuBar(&owner);
    QStringList titles;
    // Gathers the items one level below the menu bar; entries in deeper submenus would not be
    // seen.
    for (const QAction* menu : bar->actions())
        for (const QAction* item : menu->menu()->actions())
            titles.append(item->text());
    EXPECT_TRUE(titles.contains(QStringLiteral("Quit Corvale"))) << titles.join(u'|').toStdString();
    EXPECT_FALSE(titles.contains(QStringLiteral("Check for Updates…")));
    EXPECT_EQ(Updater::shared().controller(), nullptr);
}

TEST_F(RequiredUpdateLaunchTest, AHandOffLaunchWaitsForTheFirstCheckAndStopsBeforeThePanel)
{
    server.setAnswer(LocalHttpsServer::Answer {200, requiredDocument, {}});
    delegate->applicationDidFinishLaunching();
    delegate->openURLs({handOff()});
    // The run is queued behind the hand-off, so "handled and none active" holds at once; the
    // verdict is what ends the wait (on a loaded machine the check takes its time).
    ASSERT_TRUE(waitUntil([&] { return gate->required().has_value() && delegate->activeExtractions() == 0; }));
    settle();
    EXPECT_TRUE(delegate->handledURL());
    EXPECT_EQ(visibleWindows<RequiredUpdateWindow>().size(), 1);
    EXPECT_TRUE(visibleWindows<DestinationPanel>().isEmpty());
    // A hand-off launch would otherwise end once its run is over; here the required window keeps
    // the application open although no run is active.
    EXPECT_EQ(terminations, 0);
}

TEST_F(RequiredUpdateLaunchTest, AServerThatNeverAnswersHoldsARunForFourSecondsOnly)
{
    server.setAnswer(std::nullopt);
    delegate->applicationDidFinishLaunching();
    delegate->openURLs({handOff()});
    // Time moves only after the request has reached the server, so the check is truly under way
    // when the wait runs out.
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    settle();
    EXPECT_EQ(delegate->activeExtractions(), 1);
    EXPECT_TRUE(visibleWindows<DestinationPanel>().isEmpty());

    // The two steps meet the limit from both sides: 3999 ms leaves an alarm due at 4000 ms
    // pending, and 1 ms more rings it. The fake clock stands still between them, however long the
    // test itself takes.
    clock.advance(3999ms);
    settle();
    EXPECT_TRUE(visibleWindows<DestinationPanel>().isEmpty()) << "still waiting for the gate";
    clock.advance(1ms);
    DestinationPanel* panel = waitForWindow<DestinationPanel>();
    ASSERT_TRUE(panel) << "the run goes on without the gate's answer";

    // The check was not given up: its late verdict still shows the window.
    server.answerHeld(LocalHttpsServer::Answer {200, requiredDocument, {}});
    ASSERT_TRUE(waitUntil([&] { return !visibleWindows<RequiredUpdateWindow>().isEmpty(); }));
    // Cancelling the file dialog ends the run, so the last check sees an application with no run
    // left and just the required window to keep it open.
    panel->fileDialog()->reject();
    ASSERT_TRUE(waitUntil([&] { return delegate->activeExtractions() == 0; }));
    settle();
    EXPECT_EQ(terminations, 0) << "the required-update window keeps the application open";
}

}  // namespace
}  // namespace corvale::test
