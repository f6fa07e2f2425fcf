/*
 * Takes a preview request through its possible ends: a listing, a question before a costly read,
 * an error, or a result dropped because the request was replaced or the window closed. Reads run
 * on a pool and their results come back through the event loop. Tests that need a moment in the
 * middle of a read use request inside a PoolBlocker scope; when the scope ends the reads go on,
 * and waiting for them and processing events brings in whatever they deliver. A second group of
 * tests makes one faulty file per case and compares the wording of the error view.
 */
#include "tests/CorvalePreview/PreviewFixture.h"

#include "Controls/RoleLabel.h"
#include "Controls/Spinner.h"
#include "CorvalePreview/BrowserTableView.h"
#include "CorvalePreview/FormatBadge.h"
#include "CorvalePreview/SegmentedControl.h"
#include "Platform/Core/SizeText.h"
#include "tests/CorvalePreview/PoolBlocker.h"
#include "tests/support/LibArchiveWriter.h"

#include <QLabel>

namespace corvale {
namespace {

using test::ArchiveLayout;
using test::ArchiveMember;
using test::LogCapture;
using test::PoolBlocker;
using test::ZipBuilder;
using Display = PreviewViewController::Display;

class LoadPipelineTest : public test::PreviewFixture {
protected:
    // Each member's content contains its own name; a name with a slash, such as docs/c.txt, also
    // gives the listing a folder.
    std::filesystem::path smallZip(const std::string& name, std::vector<std::string> members = {"a.txt", "b.txt"})
    {
        ZipBuilder zip;
        for (const auto& member : members)
            zip.add(member, "content of " + member);
        return writeZip(name, zip);
    }
    // A plain ustar archive goes to libarchive and, being uncompressed, is read without a prompt.
    // Its members are f0.txt, f1.txt and so on.
    std::filesystem::path tarWith(const std::string& name, int files)
    {
        std::vector<ArchiveMember> members;
        for (int i = 0; i < files; ++i)
            members.push_back(ArchiveMember::file("f" + std::to_string(i) + ".txt", "x"));
        test::writeArchive(scratch / name, ArchiveLayout::ustar, members);
        return scratch / name;
    }
};

TEST_F(LoadPipelineTest, ConstructedControllerShowsNothingYet)
{
    makeController();
    EXPECT_EQ(controller->display(), Display::constructed);
    EXPECT_FALSE(controller->archiveURL());
    // The root exists before anything is loaded, as an unnamed folder without children, while
    // current() is still empty. Code that runs this early can use the root but must check the
    // current folder.
    ASSERT_TRUE(controller->root());
    EXPECT_TRUE(controller->root()->isDirectory());
    EXPECT_EQ(controller->root()->name(), "");
    EXPECT_TRUE(controller->root()->children().empty());
    EXPECT_FALSE(controller->current());
    EXPECT_TRUE(controller->view().welcomeView()->isHidden());
    EXPECT_TRUE(controller->view().promptView()->isHidden());
    EXPECT_TRUE(controller->view().errorView()->isHidden());
    EXPECT_TRUE(controller->view().lockIcon()->isHidden());
    EXPECT_TRUE(controller->view().extractSelectedButton()->isHidden());
    EXPECT_EQ(controller->preferredContentSize(), QSize(820, 520));
}

TEST_F(LoadPipelineTest, ZipIsListedAtOnceAndInstallsTheRoot)
{
    makeController();
    // The capital extension must still pick the ZIP reader, and the members are out of order, so
    // the sorted names below come from the listing and not from the archive.
    const auto archive = smallZip("Report.ZIP", {"b.txt", "docs/c.txt", "a.txt"});
    request(archive);
    // The completion handler ran with the spinner already going; the listing follows.
    ASSERT_TRUE(test::waitUntil([&] { return controller->display() == Display::browsing; }));
    EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "b.txt", "docs"}));
    EXPECT_EQ(controller->current(), controller->root());
    EXPECT_TRUE(controller->backStack().empty());
    EXPECT_TRUE(controller->forwardStack().empty());
    // A finished load gives up its flag. One that is still there belongs to a read in progress or
    // to one cancelled by closing.
    EXPECT_FALSE(controller->loadCancel());
    EXPECT_FALSE(controller->view().spinner()->isAnimating());
    // Both stacks are empty after a load, so neither direction may be offered.
    EXPECT_FALSE(controller->view().navigation()->isSegmentEnabled(0));
    EXPECT_FALSE(controller->view().navigation()->isSegmentEnabled(1));
    EXPECT_EQ(controller->view().formatBadge()->badgeText(), "ZIP");
    EXPECT_EQ(controller->view().formatBadge()->toolTip(), "Report.ZIP");
    for (QWidget* view : controller->view().contentViews())
        EXPECT_FALSE(view->isHidden());
}

TEST_F(LoadPipelineTest, ReaderIsChosenByTheExtensionAlone)
{
    makeController();
    // A ZIP without an extension is known by its first bytes.
    const auto noExtension = smallZip("report");
    open(noExtension);
    EXPECT_EQ(controller->display(), Display::browsing);
    EXPECT_EQ(controller->view().formatBadge()->badgeText(), "ZIP");

    // A 7z named .zip fails in the ZIP reader and is not retried with libarchive.
    test::writeArchive(scratch / "photos.zip", ArchiveLayout::sevenZip, {ArchiveMember::file("x.txt", "x")});
    open(scratch / "photos.zip");
    EXPECT_EQ(controller->display(), Display::failed);
    // This is the ZIP reader's wording. Data that libarchive cannot recognise is reported as an
    // unsupported format, as the noise.7z case below shows.
    EXPECT_EQ(controller->view().errorTitle()->text(), "Invalid ZIP file");
}

// A name written under a Latin-1 locale is no UTF-8: the archive still opens, and the name
// the preview shows and hands on is the file's own.
TEST_F(LoadPipelineTest, AnArchiveWhoseNameIsNoUtf8OpensUnderItsOwnName)
{
    makeController();
    // The byte E4 followed by an r is not valid UTF-8. The escape ends before the r, which is no
    // hexadecimal digit.
    const std::filesystem::path archive = tarWith("M\xE4rz.tar", 2);
    open(archive);
    EXPECT_EQ(controller->display(), Display::browsing);
    EXPECT_EQ(names(), (std::vector<std::string>{"f0.txt", "f1.txt"}));
    ASSERT_TRUE(controller->archiveURL());
    EXPECT_EQ(*controller->archiveURL(), archive);
    // The tooltip is turned back into a path and compared with the original: the text has to keep
    // the odd byte in a form that can be reversed, not replace it.
    EXPECT_EQ(qStringToPath(controller->view().formatBadge()->toolTip()), archive.filename());
}

TEST_F(LoadPipelineTest, CompressedStreamsAskBeforeReading)
{
    makeController();
    test::writeArchive(scratch / "backup.tar.gz", ArchiveLayout::tarGz,
                       {ArchiveMember::file("inside/one.txt", "1"), ArchiveMember::file("two.txt", "2")});
    request(scratch / "backup.tar.gz");
    EXPECT_EQ(controller->display(), Display::prompt);
    // The flag is made when a read starts, so its absence shows that the prompt came first.
    EXPECT_FALSE(controller->loadCancel()) << "nothing is read before the user asks";
    EXPECT_EQ(controller->view().formatBadge()->badgeText(), "TAR.GZ");
    const auto size = std::filesystem::file_size(scratch / "backup.tar.gz");
    // The size quoted is that of the compressed file on disk. simplified() turns line breaks in
    // the label into single spaces, so only the wording counts.
    EXPECT_EQ(controller->view().promptMessage()->text().simplified(),
              QStringLiteral("To show its contents, the entire archive (%1) must be read.").arg(sizeText(size)));

    controller->promptConfirmed();
    ASSERT_TRUE(test::waitUntil([&] { return controller->display() == Display::browsing; }));
    EXPECT_EQ(names(), (std::vector<std::string>{"inside", "two.txt"})) << "listed as a tar, not as one raw stream";

    // A .gz with something other than a tar inside is a single stream: it asks first as well, then
    // lists one file.
    test::writeArchive(scratch / "notes.txt.gz", ArchiveLayout::rawGz, {ArchiveMember::file("notes.txt", "hello")});
    request(scratch / "notes.txt.gz");
    EXPECT_EQ(controller->display(), Display::prompt);
    controller->promptConfirmed();
    ASSERT_TRUE(test::waitUntil([&] { return controller->display() == Display::browsing; }));
    EXPECT_EQ(names(), (std::vector<std::string>{"notes.txt"}));
}

TEST_F(LoadPipelineTest, FailureKeepsThePreviousTreeHiddenAndTheNextRequestClearsIt)
{
    makeController();
    // Shown and focused as after real browsing: hiding a focused table moves the focus on,
    // which must not select a row behind the error.
    controller->show();
    open(smallZip("good.zip", {"a.txt", "b.txt"}));
    controller->view().tableView()->setFocus();
    selectRows({0});
    ASSERT_FALSE(controller->view().extractSelectedButton()->isHidden());
    // Held here so that the same node can be recognised after the failure: a failed load must
    // leave the old tree installed, only out of sight.
    const NodeRef previous = controller->root();
    test::writeFile(scratch / "bad.zip", std::string(100, 'x'));
    open(scratch / "bad.zip");
    EXPECT_EQ(controller->display(), Display::failed);
    EXPECT_EQ(controller->root(), previous);
    // The old rows are still in the model, so the views that show them have to be hidden or they
    // would stand behind the error.
    for (QWidget* view : controller->view().contentViews())
        EXPECT_TRUE(view->isHidden());
    EXPECT_FALSE(controller->loadCancel());

    EXPECT_TRUE(controller->view().extractSelectedButton()->isHidden()) << "no selection is offered over an error";

    open(smallZip("again.zip", {"z.txt"}));
    EXPECT_EQ(controller->display(), Display::browsing);
    EXPECT_TRUE(controller->view().errorView()->isHidden());
    EXPECT_EQ(names(), (std::vector<std::string>{"z.txt"}));
}

TEST_F(LoadPipelineTest, ZipResultOfAnEarlierRequestIsDropped)
{
    makeController();
    const auto first = smallZip("first.zip", {"old.txt"});
    const auto second = smallZip("second.zip", {"new.txt"});
    {
        // While the blocker lives, neither read can finish, so the second request is sure to find
        // the first one open.
        PoolBlocker pool;
        request(first);
        // Copied because the second request gives the controller a new flag; the copy keeps the
        // first one reachable for the check.
        const CancellationFlagRef firstFlag = controller->loadCancel();
        request(second);
        EXPECT_TRUE(firstFlag->isCancelled());
    }
    ASSERT_TRUE(test::waitUntil([&] { return controller->display() == Display::browsing; }));
    // Give the first read every chance to arrive after the second.
    test::waitForReads();
    // The reads have ended, but a result may still be queued for this thread; it has to be
    // delivered before its absence means anything.
    QCoreApplication::processEvents();
    EXPECT_EQ(names(), (std::vector<std::string>{"new.txt"}));
    EXPECT_EQ(*controller->archiveURL(), second);
}

TEST_F(LoadPipelineTest, LibarchiveReadCancelledByANewRequestIsOnlyLogged)
{
    LogCapture log;
    makeController();
    const auto tar = tarWith("many.tar", 50);
    const auto zip = smallZip("next.zip", {"next.txt"});
    {
        PoolBlocker pool;
        request(tar);
        request(zip);
    }
    test::waitForReads();
    // The listing and the log line come from two different reads and may arrive in either order,
    // so both are waited for together.
    ASSERT_TRUE(test::waitUntil([&] { return controller->display() == Display::browsing && log.contains("Archive read cancelled"); }));
    EXPECT_EQ(names(), (std::vector<std::string>{"next.txt"}));
    EXPECT_TRUE(controller->view().errorView()->isHidden());
}

TEST_F(LoadPipelineTest, FailureOfAStaleReadIsDropped)
{
    makeController();
    test::writeFile(scratch / "bad.zip", std::string(100, 'x'));
    {
        PoolBlocker pool;
        // On its own this file ends in the error view. Here it has been replaced before it could
        // fail, so its error must not cover the listing of the next one.
        request(scratch / "bad.zip");
        request(smallZip("good.zip", {"fine.txt"}));
    }
    test::waitForReads();
    ASSERT_TRUE(test::waitUntil([&] { return controller->display() == Display::browsing; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(controller->view().errorView()->isHidden());
    EXPECT_EQ(names(), (std::vector<std::string>{"fine.txt"}));
}

TEST_F(LoadPipelineTest, ClosingWhileReadingCancelsAndDropsTheResult)
{
    LogCapture log;
    makeController();
    {
        PoolBlocker pool;
        request(smallZip("closing.zip"));
        EXPECT_EQ(controller->display(), Display::loading);
        // Closing cancels the flag but neither clears it nor changes the display, which is why the
        // display is still loading at the end.
        controller->viewWillDisappear();
        EXPECT_TRUE(controller->loadCancel()->isCancelled()) << "the field keeps the flag";
    }
    test::waitForReads();
    // A dropped result leaves nothing to wait for, so a few rounds of events give it the chance to
    // show up.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(log.contains("Preview closing: cancelling archive read"));
    EXPECT_EQ(controller->display(), Display::loading) << "a cancelled ZIP read is dropped";
    EXPECT_TRUE(controller->items().empty());

    // The same for libarchive, which notices the flag and ends as cancelled.
    {
        PoolBlocker pool;
        request(tarWith("closing.tar", 10));
        controller->viewWillDisappear();
    }
    test::waitForReads();
    ASSERT_TRUE(test::waitUntil([&] { return log.contains("Archive read cancelled"); }));
    // A cancelled libarchive read does come back as an error, but it is only logged: the display
    // must not turn to failed.
    EXPECT_EQ(controller->display(), Display::loading);
}

TEST_F(LoadPipelineTest, ControllerDestroyedWhileReadingIsNotTouched)
{
    makeController();
    {
        PoolBlocker pool;
        request(smallZip("gone.zip"));
        // The read is still held back here, so its result is delivered when the controller no
        // longer exists.
        controller.reset();
    }
    test::waitForReads();
    QCoreApplication::processEvents();
    // The check is that the program gets here: a result handler that reached for the controller
    // would have done so above.
    SUCCEED();
}

TEST_F(LoadPipelineTest, ReadEndedByTheClosingWindowIsLoggedAfterTheController)
{
    // The window closes during a read: the host says goodbye, then the controller goes.
    LogCapture log;
    makeController();
    {
        PoolBlocker pool;
        // A tar, because a cancelled libarchive read leaves a log line to look for, while a
        // cancelled ZIP read is dropped.
        request(tarWith("closing late.tar", 10));
        controller->viewWillDisappear();
        controller.reset();
    }
    test::waitForReads();
    // The line is written after the controller has gone, so logging the end of a read must not
    // depend on it.
    EXPECT_TRUE(test::waitUntil([&] { return log.contains("Archive read cancelled"); }, 3000));
}

TEST_F(LoadPipelineTest, ANewRequestStopsTheSpinnerOfTheReadItCancels)
{
    makeController();
    test::writeArchive(scratch / "slow.tar.bz2", ArchiveLayout::tarBz2, {ArchiveMember::file("one.txt", "1")});
    test::writeArchive(scratch / "next.tgz", ArchiveLayout::tarGz, {ArchiveMember::file("two.txt", "2")});
    {
        PoolBlocker pool;
        request(scratch / "slow.tar.bz2");
        controller->promptConfirmed();
        ASSERT_TRUE(controller->view().spinner()->isAnimating());
        // The new request stops at its prompt and starts no read, so no later load would stop the
        // old spinner: the request has to do it.
        request(scratch / "next.tgz");
        EXPECT_EQ(controller->display(), Display::prompt);
        EXPECT_FALSE(controller->view().spinner()->isAnimating()) << "while the next read is still waiting";
    }
    test::waitForReads();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    // The cancelled read has ended by now, and its end must not replace the question with an error
    // or a listing.
    EXPECT_EQ(controller->display(), Display::prompt);
    EXPECT_FALSE(controller->view().spinner()->isAnimating()) << "after the cancelled read ended";
}

// A FIFO would hold the read for ever, waiting for a writer: it is refused at once, and the
// error says what the path is.
TEST_F(LoadPipelineTest, APathThatIsNoRegularFileFailsAtOnce)
{
    makeController();
    // One pipe for each reader, since the extension decides which one would get the path:
    // libarchive for .tar, the ZIP reader for .zip.
    ASSERT_EQ(::mkfifo((scratch / "pipe.tar").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((scratch / "pipe.zip").c_str(), 0600), 0);
    for (const char* name : {"pipe.tar", "pipe.zip"}) {
        SCOPED_TRACE(name);
        open(scratch / name);
        ASSERT_TRUE(test::waitUntil([&] { return !isLoading(); }));
        EXPECT_EQ(controller->display(), Display::failed);
        // The title quotes the full path in curly quotes; line breaks in the label are turned into
        // spaces before comparing.
        EXPECT_EQ(controller->view().errorTitle()->text().replace(u'\n', u' '),
                  QString::fromStdString("\u201C" + (scratch / name).string() + "\u201D is not a regular file"));
    }
}

// One faulty file and the words it must lead to. Both texts are written with spaces where the view
// may break the line.
struct ErrorCase {
    const char* fileName;
    // Gets the full path in the scratch folder and creates the file there, or does nothing when
    // the case is a file that is missing.
    std::function<void(const std::filesystem::path&)> make;
    const char* title;
    const char* message;  // "" = message label hidden
};

class ErrorViewTest : public LoadPipelineTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorViewTest, ShowsTheProblemsWording)
{
    const ErrorCase& c = GetParam();
    makeController();
    c.make(scratch / c.fileName);
    open(scratch / c.fileName);
    // Some names, like empty.tar.gz, stop at the prompt first; the fault shows only once the read
    // has been confirmed.
    if (controller->display() == Display::prompt) {
        controller->promptConfirmed();
        ASSERT_TRUE(test::waitUntil([&] { return !isLoading(); }));
    }
    ASSERT_EQ(controller->display(), Display::failed);
    EXPECT_EQ(controller->view().errorTitle()->text().replace(u'\n', u' '), QString::fromUtf8(c.title));
    // The label is hidden exactly when the expected message is empty, so a case without a second
    // line would check that as well.
    EXPECT_EQ(controller->view().messageLabel()->isHidden(), std::string(c.message).empty());
    EXPECT_EQ(controller->view().messageLabel()->text().replace(u'\n', u' '), QString::fromUtf8(c.message));
    EXPECT_FALSE(controller->view().errorTitle()->text().endsWith(u'.'));
}

ZipBuilder truncatedDirectory()
{
    ZipBuilder zip;
    zip.add("a.txt", "a");
    // 1u << 30 is 1,073,741,824, far past the end of this tiny file. The result is a damaged
    // archive, whereas short.zip, which holds just two letters, is not taken for a ZIP at all.
    zip.endOffset = 1u << 30;
    return zip;
}

// The cases separate errors that look alike: a file that is not there, one that is no archive, one
// that is cut short, and one that is intact but locked. The empty files share one wording whatever
// their extension, even with none.
INSTANTIATE_TEST_SUITE_P(
    Problems, ErrorViewTest,
    ::testing::Values(
        ErrorCase{"missing.zip", [](const std::filesystem::path&) {}, "Can\u2019t read the archive",
                  "Make sure the file is available and try again."},
        ErrorCase{"short.zip", [](const std::filesystem::path& p) { test::writeFile(p, "PK"); }, "Invalid ZIP file",
                  "The archive may be damaged."},
        ErrorCase{"cut.zip", [](const std::filesystem::path& p) { truncatedDirectory().write(p); }, "Damaged archive",
                  "The archive is incomplete or contains corrupted data."},
        // An empty file is a cut archive whatever it is called, not an empty listing.
        ErrorCase{"empty.zip", [](const std::filesystem::path& p) { test::writeFile(p, ""); }, "Damaged archive",
                  "The archive is incomplete or contains corrupted data."},
        ErrorCase{"empty.tar.gz", [](const std::filesystem::path& p) { test::writeFile(p, ""); }, "Damaged archive",
                  "The archive is incomplete or contains corrupted data."},
        ErrorCase{"empty.gz", [](const std::filesystem::path& p) { test::writeFile(p, ""); }, "Damaged archive",
                  "The archive is incomplete or contains corrupted data."},
        ErrorCase{"empty", [](const std::filesystem::path& p) { test::writeFile(p, ""); }, "Damaged archive",
                  "The archive is incomplete or contains corrupted data."},
        ErrorCase{"noise.7z", [](const std::filesystem::path& p) { test::writeFile(p, std::string(600, '\x13')); },
                  "Unsupported format", "The file may not be a valid archive."},
        ErrorCase{"locked.7z", [](const std::filesystem::path& p) {
                      // Written beside the archive, in the same scratch folder, so it goes away
                      // with it.
                      const auto source = p.parent_path() / "secret.txt";
                      test::writeFile(source, "secret");
                      // Without -mhe=on the names would stay readable and the listing would need
                      // no password.
                      test::runCommand("7zz a -bso0 -bsp0 -psecret -mhe=on '" + p.string() + "' '" + source.string() + "'");
                  },
                  // libarchive cannot decrypt it, but the application can, with the password.
                  "Password-protected archive", "Its contents can\u2019t be shown without the password."}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) {
        // googletest accepts only letters, digits and underscores in a test name, so missing.zip
        // becomes missing_zip. The names must also differ from each other: empty, empty_gz,
        // empty_tar_gz and empty_zip still do.
        std::string name = info.param.fileName;
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can have.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

}  // namespace
}  // namespace corvale
