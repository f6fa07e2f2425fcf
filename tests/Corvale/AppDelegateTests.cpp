// The application's launch, hand-off intake, runs and quitting, with real windows on the
// offscreen platform answered as a person would answer them.
#include "tests/Corvale/AppFixture.h"

#include "Corvale/DestinationPanel.h"
#include "Corvale/ExtractionRunner.h"
#include "Corvale/PasswordPrompt.h"
#include "ArchiveCore/ArchiveLister.h"
#include "ArchiveCore/NestedArchive.h"
#include "Extraction/ScratchFolder.h"
#include "Platform/Core/HandOffURL.h"
#include "tests/support/RuntimeFolder.h"
#include "tests/support/ZipBuilder.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QTest>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <fstream>
#include <set>
#include <stdexcept>

namespace corvale::test {

// Leaving items out asks for the whole archive, which lands in a folder named after it, while a
// list asks for just those members. The result of build is dereferenced without a test, so pass
// only paths and items that build accepts.
QString AppFixture::handOff(const std::filesystem::path& archive, const QStringList& items)
{
    return *HandOffURL::build(QString::fromStdString(archive.string()), items);
}

namespace {

// Panels are told apart by window title alone, so archives that wait at the same time need
// different names. Callers assert the pointer before they use it.
DestinationPanel* panelFor(const std::filesystem::path& archive)
{
    return waitForWindow<DestinationPanel>(
        [&](DestinationPanel* panel) { return panel->windowTitle() == DestinationPanel::titleFor(archive); });
}

// Types the folder into the panel's name field and presses its button.
void choose(DestinationPanel* panel, const std::filesystem::path& folder)
{
    // Qt's own file dialog gives its name field this object name. A native dialog has no such
    // child widget, so the lookup relies on the panel using the Qt one.
    auto* name = panel->fileDialog()->findChild<QLineEdit*>("fileNameEdit");
    // In a helper a failed ASSERT returns only from the helper. The calling test goes on and fails
    // later, at its next wait.
    ASSERT_TRUE(name);
    name->setText(QString::fromStdString(folder.string()));
    QTest::keyClick(name, Qt::Key_Return);
}

// False for a missing path as well as for a folder, so one check covers both existence and kind.
bool hasFile(const std::filesystem::path& path) { return std::filesystem::is_regular_file(path); }

class AppDelegateTest : public AppFixture {
protected:
    // Every archive gets two members, so that tests can pick a file or a whole folder. For
    // example, makeZip("second.zip", "two.txt") holds two.txt, with the text "contents of
    // two.txt", and docs/readme.txt.
    std::filesystem::path makeZip(const std::string& name, const std::string& member)
    {
        ZipBuilder zip;
        zip.add(member, "contents of " + member);
        zip.add("docs/readme.txt", "read me");
        zip.write(scratch / name);
        return scratch / name;
    }
    std::filesystem::path folder(const std::string& name)
    {
        std::filesystem::create_directories(scratch / name);
        return scratch / name;
    }
};

TEST_F(AppDelegateTest, URLsThatAreNoHandOffChangeNothing)
{
    delegate->applicationDidFinishLaunching();
    // Each entry misses a hand-off in one way: the scheme in capitals, another action, an item
    // without an archive, an archive key without a value, a foreign scheme, and a bare path.
    delegate->openURLs({"CORVALE://extract?archive=/tmp/a.zip", "corvale://unpack?archive=/tmp/a.zip", "corvale://extract?item=x",
                        "corvale://extract?archive", "https://example.org", "/tmp/a.zip"});
    // Nothing is expected to happen, so there is no condition to wait for. Twenty turns of the
    // event loop give queued work the chance to show itself before the checks below.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(delegate->handledURL());
    EXPECT_EQ(delegate->activeExtractions(), 0);
    EXPECT_TRUE(delegate->runs().empty());
    EXPECT_TRUE(visibleWindows<DestinationPanel>().isEmpty());
    EXPECT_EQ(terminations, 0);
}

TEST_F(AppDelegateTest, AHandOffLaunchShowsNoStartWindowAndQuitsAfterItsRun)
{
    const auto archive = makeZip("only.zip", "a.txt");
    delegate->applicationDidFinishLaunching();
    // The URL follows the launch with no wait between them, so the hand-off is known before a
    // start window has come up. The user launch further down waits at this point instead and gets
    // its window.
    delegate->openURLs({handOff(archive)});
    DestinationPanel* panel = panelFor(archive);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(delegate->handledURL());
    EXPECT_EQ(delegate->window(), nullptr) << "no start window after a hand-off";
    EXPECT_EQ(panel->messageLabel()->text(), "Choose where to extract the archive. A folder named after it will be created.");
    // The panel starts in the folder that holds the archive, which is scratch for
    // scratch/only.zip.
    EXPECT_EQ(panel->fileDialog()->directory().absolutePath(), QString::fromStdString(scratch.path().string()));
    EXPECT_EQ(terminations, 0);
    // Rejecting only answers the panel. The run ends through the event loop, which is why the next
    // line waits for the count and does not read it at once.
    panel->reject();
    ASSERT_TRUE(waitUntil([&] { return terminations == 1; })) << "cancelling ends the run, and the run ends the application";
    EXPECT_EQ(delegate->activeExtractions(), 0);
}

// The preview's private folder goes when it closes, long before the run below reads the copy
// it handed over: the copy moves into the application's folder on arrival, is extracted from
// there, and goes when its run ends.
TEST_F(AppDelegateTest, ACopyHandedOverByThePreviewIsTakenOverReadAndRemovedAfterItsRun)
{
    const test::RuntimeFolderOverride runtime(scratch / "runtime");

    ZipBuilder outer;
    ZipBuilder inner;
    inner.add("docs/readme.txt", "read me");
    outer.add("Inner.zip", inner.build());
    outer.write(scratch / "Outer.zip");
    const std::filesystem::path parent = corvale::ScratchFolder::makeDesktopParent();
    std::filesystem::path handed;
    {
        // The folder lives in an inner block so that its destructor runs at the closing brace,
        // before the run has been answered. The path in handed is declared outside because the
        // checks after the block still need it.
        corvale::ScratchFolder previewFolder(parent, previewCopiesPrefix);
        // The chain starts with the outer file. Its listing becomes a tree, the node for Inner.zip
        // is looked up there, and that member is opened as an archive of its own. The lookup is
        // dereferenced, so the name must match the one added to outer above.
        const std::vector<NestedArchive> chain{NestedArchive::ofFile(scratch / "Outer.zip")};
        const NodeRef root = buildTree(listArchiveEntries(chain[0].bytes));
        const NestedArchive opened = openNestedArchive(chain, *root->descendant("Inner.zip"), previewFolder.path());
        // A URL can carry only a path, so the nested archive has to exist as a file before it can
        // be handed off.
        const NestedArchive copy = writtenOut(opened, previewFolder.path());
        handed = copy.writtenFile();
        delegate->applicationDidFinishLaunching();
        // This call must come before the block ends. The copy has to be taken over within it,
        // because the test runs no event loop before the preview's folder goes.
        delegate->openURLs({handOff(handed)});
        // What the preview holds goes now, as it would when the preview closes.
    }
    // This would hold even if the copy had simply been deleted with its folder. That it was moved
    // and not lost is shown by the extracted readme.txt further down.
    EXPECT_FALSE(std::filesystem::exists(handed));
    // Only titles are compared, so the old path still finds the panel although no file is left
    // there.
    DestinationPanel* panel = panelFor(handed);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->fileDialog()->directory().absolutePath(), QDir::homePath()) << "not the private folder";
    choose(panel, folder("out"));
    ASSERT_TRUE(waitUntil([&] { return terminations == 1; }));
    EXPECT_TRUE(hasFile(scratch / "out" / "Inner" / "docs" / "readme.txt"));
    // Only regular files are counted, so empty folders left under parent do not fail the check.
    std::size_t left = 0;
    for (const auto& item : std::filesystem::recursive_directory_iterator(parent))
        left += item.is_regular_file() ? 1 : 0;
    EXPECT_EQ(left, 0u) << "the copy goes with its run";
}

TEST_F(AppDelegateTest, AUserLaunchStaysWhileItsWindowShowsAndQuitsAtTheEndOfARunOnceItIsClosed)
{
    const auto archive = makeZip("later.zip", "a.txt");
    delegate->applicationDidFinishLaunching();
    ASSERT_TRUE(waitUntil([&] { return delegate->window() && delegate->window()->isVisible(); })) << "the information window";
    EXPECT_EQ(delegate->window(), delegate->infoWindow()->window());

    delegate->openURLs({handOff(archive)});
    DestinationPanel* panel = panelFor(archive);
    ASSERT_TRUE(panel);
    panel->reject();
    ASSERT_TRUE(waitUntil([&] { return delegate->activeExtractions() == 0; }));
    // A wrong request to quit could still be queued after the run has ended, so the loop turns
    // before the count is checked.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(terminations, 0) << "the window is still showing";
    // With no run going, closing the last window may end the application. The same question gets
    // the opposite answer below, while the second run waits at its panel.
    EXPECT_TRUE(delegate->applicationShouldTerminateAfterLastWindowClosed());

    delegate->openURLs({handOff(archive)});
    panel = panelFor(archive);
    ASSERT_TRUE(panel);
    EXPECT_FALSE(delegate->applicationShouldTerminateAfterLastWindowClosed()) << "a run is going";
    // The order matters: the window closes first, while the run keeps the application alive, and
    // then the run ends with no window left. The other way round would repeat the first half of
    // the test.
    delegate->window()->close();
    panel->reject();
    ASSERT_TRUE(waitUntil([&] { return terminations == 1; })) << "the run's end quits, the window being gone";
}

TEST_F(AppDelegateTest, TwoInterleavedRunsAnsweredInReverseOrder)
{
    const auto first = makeZip("first.zip", "one.txt");
    const auto second = makeZip("second.zip", "two.txt");
    const auto intoFirst = folder("into first");
    const auto intoSecond = folder("into second");
    delegate->applicationDidFinishLaunching();
    delegate->openURLs({handOff(first)});
    DestinationPanel* firstPanel = panelFor(first);
    ASSERT_TRUE(firstPanel);
    // Selected items go straight into the chosen folder, so two.txt ends up as "into
    // second/two.txt". The first hand-off names no items and gets a folder of its own, as in "into
    // first/first/one.txt". Naming docs brings the file inside it as well.
    delegate->openURLs({handOff(second, {"two.txt", "docs"})});
    DestinationPanel* secondPanel = panelFor(second);
    ASSERT_TRUE(secondPanel) << "a second hand-off opens its own panel while the first waits";
    EXPECT_EQ(secondPanel->messageLabel()->text(), "Choose where to extract the selected items.");
    EXPECT_EQ(delegate->activeExtractions(), 2);

    // The later panel is answered first. The count falls from 2 to 1 while the first panel stays
    // open, so neither run has to wait for the other to end.
    choose(secondPanel, intoSecond);
    ASSERT_TRUE(waitUntil([&] { return delegate->activeExtractions() == 1; }));
    EXPECT_TRUE(hasFile(intoSecond / "two.txt"));
    EXPECT_TRUE(hasFile(intoSecond / "docs/readme.txt"));
    EXPECT_TRUE(firstPanel->isVisible()) << "the first run still waits for its answer";
    EXPECT_EQ(terminations, 0) << "one run is still going";

    choose(firstPanel, intoFirst);
    ASSERT_TRUE(waitUntil([&] { return terminations == 1; }));
    EXPECT_TRUE(hasFile(intoFirst / "first/one.txt"));
    EXPECT_TRUE(hasFile(intoFirst / "first/docs/readme.txt"));
    EXPECT_EQ(delegate->activeExtractions(), 0);
}

TEST_F(AppDelegateTest, AFailureIsReportedInAWarningAndTheRunEndsWhenItIsDismissed)
{
    // The file is never created. The panel still opens, and the missing archive is reported only
    // after a folder has been chosen.
    const auto archive = scratch / "gone.zip";
    delegate->openURLs({handOff(archive, {"x"})});
    DestinationPanel* panel = panelFor(archive);
    ASSERT_TRUE(panel);
    choose(panel, folder("out"));
    QMessageBox* alert = waitForWindow<QMessageBox>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->icon(), QMessageBox::Warning);
    EXPECT_EQ(alert->text(), QString::fromStdString("The archive no longer exists at " + archive.string()));
    EXPECT_EQ(alert->informativeText(), "Could not extract “gone.zip”.");
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(delegate->activeExtractions(), 1) << "the run waits until the alert is dismissed";
    // Until this click the run counts as active, so the application cannot quit underneath an
    // alert that nobody has read.
    alert->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(waitUntil([&] { return terminations == 1; }));
}

TEST_F(AppDelegateTest, ItemsThatAllNameNothingAreReportedOnceAndWriteNothing)
{
    const auto archive = makeZip("some.zip", "a.txt");
    const auto out = folder("out");
    // Neither name is in the archive. Both are covered by a single alert, which names the first
    // one, "nothing/here".
    delegate->openURLs({handOff(archive, {"nothing/here", "nor this"})});
    DestinationPanel* panel = panelFor(archive);
    ASSERT_TRUE(panel);
    choose(panel, out);
    QMessageBox* alert = waitForWindow<QMessageBox>();
    ASSERT_TRUE(alert) << "a request that extracts nothing says so";
    EXPECT_EQ(alert->icon(), QMessageBox::Warning);
    EXPECT_EQ(alert->text(), "No such item in the archive");
    EXPECT_EQ(alert->informativeText(), "Nothing in “some.zip” is named “nothing/here”.");
    // Checked while the alert is still open, so it shows that nothing had been written by the time
    // of the report.
    EXPECT_TRUE(std::filesystem::is_empty(out));
    alert->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(waitUntil([&] { return terminations == 1; }));
    EXPECT_TRUE(visibleWindows<QMessageBox>().isEmpty()) << "reported once";
}

TEST_F(AppDelegateTest, AHandOffOfWhatIsNoRegularFileIsReportedBeforeAnythingIsAsked)
{
    // The folder's name ends in .zip, so the name alone cannot decide the matter: the kind of file
    // has to be looked at. Unlike the missing archive above, this is found before a destination is
    // asked for.
    const auto notAFile = folder("a folder.zip");
    delegate->openURLs({handOff(notAFile)});
    QMessageBox* alert = waitForWindow<QMessageBox>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), QString::fromStdString("\u201C" + notAFile.string() + "\u201D is not a regular file"));
    EXPECT_EQ(alert->informativeText(), "Could not extract “a folder.zip”.");
    EXPECT_TRUE(visibleWindows<DestinationPanel>().isEmpty()) << "no folder is asked for";
    alert->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(waitUntil([&] { return terminations == 1; }));
}

TEST_F(AppDelegateTest, ThirtyHandOffsInOneCallRunAFewAtATimeAndNoneIsLost)
{
    QStringList urls;
    std::vector<std::filesystem::path> archives;
    for (int i = 0; i < 30; ++i) {
        // The number in the name gives each panel its own title, from "many 0.zip" to "many
        // 29.zip". The set of answered titles below depends on that.
        archives.push_back(makeZip("many " + std::to_string(i) + ".zip", "a.txt"));
        urls.push_back(handOff(archives.back()));
    }
    delegate->openURLs(urls);
    // Runs that still wait for their turn are counted too, so the number is 30 at once although at
    // most workingRunLimit of them work at a time.
    EXPECT_EQ(delegate->activeExtractions(), 30) << "every hand-off counts from the moment it is taken";
    std::set<QString> answered;
    for (std::size_t round = 0; round < archives.size(); ++round) {
        ASSERT_TRUE(waitUntil([&] { return !visibleWindows<DestinationPanel>().isEmpty(); })) << "round " << round;
        const QList<DestinationPanel*> panels = visibleWindows<DestinationPanel>();
        EXPECT_LE(std::size_t(panels.size()), AppDelegate::workingRunLimit) << "round " << round;
        // Taking the waiting runs from all runs leaves those at work. This bound also covers a
        // working run whose panel is not on the screen, which the count of panels would miss.
        EXPECT_LE(delegate->runs().size() - delegate->waitingRuns(), AppDelegate::workingRunLimit);
        DestinationPanel* panel = panels.front();
        // insert reports false in second when the title is already in the set, so a run that asked
        // twice would fail here.
        EXPECT_TRUE(answered.insert(panel->windowTitle()).second) << "each run asks once";
        panel->reject();
        // Without this wait the next round could find the same panel still visible and take it for
        // a new one.
        ASSERT_TRUE(waitUntil([&] { return !panel->isVisible(); }));
    }
    ASSERT_TRUE(waitUntil([&] { return terminations == 1; }));
    EXPECT_EQ(answered.size(), archives.size()) << "none lost";
    EXPECT_EQ(delegate->activeExtractions(), 0);
}

TEST_F(AppDelegateTest, AHandOffThatArrivesAsTheApplicationDecidesToQuitStillRuns)
{
    const auto first = makeZip("first.zip", "one.txt");
    const auto second = makeZip("second.zip", "two.txt");
    // What the program does when asked to end: the bus name goes first, then, on the next
    // turn, the decision. A hand-off that was already on its way is delivered before it, and
    // whatever that delivery queues comes after the decision.
    bool quit = false;
    int decisions = 0;
    // The slot stands in for the program's own handling of a request to end. It captures the
    // test's locals by reference, so the test must see both decisions through before it returns.
    QObject::connect(delegate.get(), &AppDelegate::terminateRequested, delegate.get(), [&] {
        // Only the first request sends the second hand-off. It is queued before the decision, and
        // Qt delivers queued calls to one object in the order they were posted, so openURLs runs
        // first. The count must already have been raised when this slot runs.
        if (terminations == 1)
            QMetaObject::invokeMethod(delegate.get(), [&] { delegate->openURLs({handOff(second)}); }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(
            delegate.get(),
            [&] {
                ++decisions;
                // Once true, quit stays true. The first decision must leave it false because the
                // second run is active, and the decision after the late panel is rejected must set
                // it.
                quit = quit || delegate->shouldTerminate();
            },
            Qt::QueuedConnection);
    });
    delegate->openURLs({handOff(first)});
    DestinationPanel* panel = panelFor(first);
    ASSERT_TRUE(panel);
    panel->reject();
    ASSERT_TRUE(waitUntil([&] { return decisions == 1; }));
    EXPECT_FALSE(quit) << "the second hand-off was taken before the decision";
    DestinationPanel* late = panelFor(second);
    ASSERT_TRUE(late) << "the late hand-off runs";
    late->reject();
    ASSERT_TRUE(waitUntil([&] { return decisions == 2; }));
    EXPECT_TRUE(quit);
}

TEST_F(AppDelegateTest, StartedByTheBusItWaitsForTheCallThatStartedIt)
{
    const auto archive = makeZip("called.zip", "a.txt");
    delegate->applicationDidFinishLaunching(AppDelegate::Launch::byBus);
    // The turns give a start window time to appear, so its absence shows that the launch is
    // holding it back and is not merely slow.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(delegate->window(), nullptr) << "no start window before the call";
    delegate->openURLs({handOff(archive)});
    DestinationPanel* panel = panelFor(archive);
    ASSERT_TRUE(panel);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(delegate->window(), nullptr) << "a hand-off shows no start window";
    panel->reject();
    ASSERT_TRUE(waitUntil([&] { return terminations == 1; }));
}

TEST_F(AppDelegateTest, StartedByTheBusForNoHandOffItShowsTheStartWindow)
{
    for (const bool activate : {false, true}) {
        // Each pass needs a fresh delegate, so SetUp and TearDown are called by hand. GoogleTest
        // calls them around the whole test as well: SetUp runs twice before the first pass and
        // TearDown twice after the last, and both must bear that.
        SetUp();
        delegate->applicationDidFinishLaunching(AppDelegate::Launch::byBus);
        if (activate)
            delegate->reopen();
        else
            delegate->openURLs({"https://example.org"});
        ASSERT_TRUE(waitUntil([&] { return delegate->window() && delegate->window()->isVisible(); })) << "activate: " << activate;
        EXPECT_EQ(delegate->window(), delegate->infoWindow()->window());
        TearDown();
    }
}

// A run whose sequence throws what nobody expected.
class ThrowingRunner : public ExtractionRunner {
public:
    using ExtractionRunner::ExtractionRunner;

protected:
    // The text of the exception is what the alert and the log line are compared with below.
    RunOutcome runSequence(ExtractionInteraction&) override { throw std::logic_error("the run broke a promise"); }
};

TEST_F(AppDelegateTest, AnUnexpectedErrorInARunIsLoggedAndReported)
{
    const auto archive = makeZip("odd.zip", "a.txt");
    // This run is started directly, without a delegate, so its end is seen through the finished
    // signal and not through a termination count.
    ThrowingRunner run(archive, {}, ExtractorSettings());
    // Empty means that the run has not finished, which no value of RunOutcome could say.
    std::optional<RunOutcome> outcome;
    QObject::connect(&run, &ExtractionRunner::finished, [&](RunOutcome value) { outcome = value; });
    // The capture opens before the run starts and is read only after the outcome has arrived, so
    // the log line falls inside it whenever it is written. GoogleTest allows one such capture at a
    // time.
    testing::internal::CaptureStderr();
    run.start();
    QMessageBox* alert = waitForWindow<QMessageBox>();
    ASSERT_TRUE(alert) << "not swallowed";
    EXPECT_EQ(alert->text(), "the run broke a promise");
    EXPECT_EQ(alert->informativeText(), "Could not extract “odd.zip”.");
    alert->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(*outcome, RunOutcome::failed);
    EXPECT_NE(log.find("Corvale: extraction run failed: the run broke a promise"), std::string::npos) << log;
}

class PasswordRunTest : public AppDelegateTest {
protected:
    // A ZIP archive whose member is encrypted with "secret"; empty without zip.
    std::filesystem::path makeEncrypted()
    {
        if (!toolAvailable("zip"))
            return {};
        std::filesystem::create_directories(scratch / "src");
        writeFile(scratch / "src/hidden.txt", "hidden");
        const auto archive = scratch / "locked.zip";
        // Changing into src stores the member as plain hidden.txt, without its folders. The paths
        // stand in single quotes, so they may hold spaces but no single quote. EXPECT is used
        // because an ASSERT cannot return from a function with a result.
        EXPECT_EQ(runCommand("cd '" + (scratch / "src").string() + "' && zip -q -P secret '" + archive.string() + "' hidden.txt"), 0);
        return archive;
    }
    // The first request and the repeated one differ in this text, so waiting for it also makes
    // sure that the new prompt is found and not the one just answered.
    PasswordPrompt* promptSaying(const QString& informative)
    {
        return waitForWindow<PasswordPrompt>([&](PasswordPrompt* prompt) { return prompt->informativeLabel()->text() == informative; });
    }
    void answer(PasswordPrompt* prompt, const QString& password)
    {
        prompt->passwordField()->setText(password);
        // click() calls its handlers before it returns, so the effects of the press can be checked
        // straight after answer.
        prompt->extractButton()->click();
    }
};

TEST_F(PasswordRunTest, AWrongPasswordAsksAgainAndCancelEndsWithoutAnAlert)
{
    const auto archive = makeEncrypted();
    if (archive.empty())
        GTEST_SKIP() << "zip is not installed";
    delegate->openURLs({handOff(archive)});
    DestinationPanel* panel = panelFor(archive);
    ASSERT_TRUE(panel);
    choose(panel, folder("out"));
    PasswordPrompt* first = promptSaying("Enter the password to extract its contents.");
    ASSERT_TRUE(first) << "asked before anything is written";
    EXPECT_EQ(first->messageLabel()->text(), "“locked.zip” is password-protected");
    EXPECT_EQ(first->focusWidget(), first->passwordField());
    EXPECT_EQ(first->passwordField()->echoMode(), QLineEdit::Password);
    // The prompt is still open here, so an empty folder shows that the password is asked for
    // before anything is extracted.
    EXPECT_TRUE(std::filesystem::is_empty(scratch / "out"));
    answer(first, "wrong guess");
    PasswordPrompt* second = promptSaying("The password is incorrect. Try again.");
    ASSERT_TRUE(second);
    second->cancelButton()->click();
    ASSERT_TRUE(waitUntil([&] { return terminations == 1; }));
    EXPECT_TRUE(visibleWindows<QMessageBox>().isEmpty()) << "cancelling a prompt reports nothing";
}

TEST_F(PasswordRunTest, TheRightPasswordExtractsAndIsWrittenNowhere)
{
    const auto archive = makeEncrypted();
    if (archive.empty())
        GTEST_SKIP() << "zip is not installed";
    const std::string password = "secret";
    // The capture starts before the hand-off so that everything the run logs is searched for the
    // password.
    testing::internal::CaptureStderr();
    delegate->openURLs({handOff(archive)});
    DestinationPanel* panel = panelFor(archive);
    ASSERT_TRUE(panel);
    choose(panel, folder("out"));
    PasswordPrompt* prompt = promptSaying("Enter the password to extract its contents.");
    ASSERT_TRUE(prompt);
    answer(prompt, QString::fromStdString(password));
    EXPECT_TRUE(prompt->passwordField()->text().isEmpty()) << "the field gives the password up at once";
    ASSERT_TRUE(waitUntil([&] { return terminations == 1; }));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(test::readFile(scratch / "out/locked/hidden.txt"), "hidden");
    EXPECT_EQ(log.find(password), std::string::npos) << log;
    // The settings, the agent's service file and everything else written here.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.path())) {
        // Archives are passed over and every other file under scratch is read, the extracted one
        // included. Its content, "hidden", does not contain the password, so it cannot raise a
        // false alarm.
        if (!entry.is_regular_file() || entry.path().extension() == ".zip")
            continue;
        EXPECT_EQ(test::readFile(entry.path()).find(password), std::string::npos) << entry.path();
    }
}

}  // namespace
}  // namespace corvale::test
