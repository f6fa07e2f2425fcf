/*
 * Walks a request through the two screens that can stand between it and the reading of an archive:
 * the welcome hint, and the prompt for a compressed stream. While the hint shows, the rest of the
 * request waits as a continuation, which dismissing the hint runs. A zip then goes straight to
 * browsing, while a tar.gz stops at the prompt until Return is pressed. An empty loadCancel() is
 * taken throughout as the sign that no load has started.
 */
#include "tests/CorvalePreview/PreviewFixture.h"

#include "tests/support/LibArchiveWriter.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

namespace corvale {
namespace {

using test::ArchiveLayout;
using test::ArchiveMember;
using test::ZipBuilder;
using Display = PreviewViewController::Display;

class GatesTest : public test::PreviewFixture {
protected:
    void SetUp() override
    {
        PreviewFixture::SetUp();
        // The hint appears only while this default is false, so it is reset before any request is
        // made.
        setDefault(UserDefaults::welcomeArrowKeysSeenKey, false);
        ZipBuilder zip;
        zip.add("hello.txt", "hi");
        zipPath = writeZip("first.zip", zip);
        test::writeArchive(scratch / "backup.tar.gz", ArchiveLayout::tarGz, {ArchiveMember::file("inside.txt", "x")});
        makeController();
        controller->show();
    }
    std::filesystem::path zipPath;
};

TEST_F(GatesTest, WelcomeHintComesFirstUntilDismissedForGood)
{
    request(zipPath);
    EXPECT_EQ(controller->display(), Display::welcome);
    EXPECT_FALSE(controller->loadCancel()) << "nothing is read behind the hint";
    EXPECT_TRUE(controller->hasAfterWelcome());
    EXPECT_FALSE(controller->view().welcomeButton()->isEnabled());
    EXPECT_EQ(controller->view().welcomeButton()->text(), "Don\u2019t Show Again");
    EXPECT_EQ(controller->view().welcomeCheck()->text(), "Got it");
    EXPECT_EQ(controller->view().welcomeCheck()->focusPolicy(), Qt::NoFocus);

    controller->view().welcomeCheck()->click();
    EXPECT_TRUE(controller->view().welcomeButton()->isEnabled());
    controller->view().welcomeCheck()->click();
    EXPECT_FALSE(controller->view().welcomeButton()->isEnabled()) << "unticking disables it again";
    EXPECT_FALSE(storedDefault(UserDefaults::welcomeArrowKeysSeenKey)) << "ticking alone stores nothing";

    controller->view().welcomeCheck()->click();
    // Only this click stores the default and lets the waiting request go on; the load then
    // finishes in the background, hence the wait.
    controller->view().welcomeButton()->click();
    EXPECT_TRUE(storedDefault(UserDefaults::welcomeArrowKeysSeenKey));
    EXPECT_FALSE(controller->hasAfterWelcome());
    ASSERT_TRUE(test::waitUntil([&] { return controller->display() == Display::browsing; }));
    EXPECT_EQ(names(), (std::vector<std::string>{"hello.txt"}));

    request(zipPath);
    EXPECT_NE(controller->display(), Display::welcome);
}

TEST_F(GatesTest, CompressedStreamShowsTheHintThenThePromptThenReadsOnReturn)
{
    request(scratch / "backup.tar.gz");
    EXPECT_EQ(controller->display(), Display::welcome);
    controller->view().welcomeCheck()->click();
    controller->welcomeDismissed();
    EXPECT_EQ(controller->display(), Display::prompt);
    EXPECT_FALSE(controller->loadCancel());

    controller->activateWindow();
    // The key press is meant for an active window, so the test waits for activation before sending
    // Return.
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller.get()));
    QTest::keyClick(controller.get(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return controller->display() == Display::browsing; }));
    EXPECT_EQ(names(), (std::vector<std::string>{"inside.txt"}));
}

TEST_F(GatesTest, ANewRequestReplacesTheWaitingContinuation)
{
    request(scratch / "backup.tar.gz");
    request(zipPath);
    // One dismissal has to lead to the zip. Had the tar.gz continuation run instead, the display
    // would have stopped at the prompt and never reached browsing.
    controller->welcomeDismissed();
    ASSERT_TRUE(test::waitUntil([&] { return controller->display() == Display::browsing; }))
        << "the continuation of the first request was released unrun";
    EXPECT_EQ(*controller->archiveURL(), zipPath);
}

TEST_F(GatesTest, ClosingWhileTheHintShowsReadsNothing)
{
    request(zipPath);
    controller->viewWillDisappear();
    controller.reset();
    QCoreApplication::processEvents();
    // Closing is not dismissing, so the hint is still due next time.
    EXPECT_FALSE(storedDefault(UserDefaults::welcomeArrowKeysSeenKey));
}

TEST_F(GatesTest, PromptWithoutArchiveDoesNothing)
{
    // Nothing was requested, so there is no archive to confirm and the display keeps its initial
    // state.
    controller->promptConfirmed();
    EXPECT_FALSE(controller->loadCancel());
    EXPECT_EQ(controller->display(), Display::constructed);
}

}  // namespace
}  // namespace corvale
