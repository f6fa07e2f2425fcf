// Renders the preview's displays to PNG files for a person to look at; the checks here only
// make sure each picture shows what its name says.
#include "tests/CorvalePreview/PreviewFixture.h"

#include "CorvalePreview/ImagePreviewPane.h"
#include "tests/support/GuiFixtures.h"
#include "tests/support/LibArchiveWriter.h"
#include "tests/support/RuntimeFolder.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPalette>
#include <QPixmap>
#include <QTest>

namespace corvale {
namespace {

using test::ArchiveLayout;
using test::ArchiveMember;
using test::ZipBuilder;
using Display = PreviewViewController::Display;

// The build supplies the default directory; the failure message in save names the variable that
// overrides it.
QString screenshotFolder() { return test::screenshotFolder(QStringLiteral(CORVALE_SCREENSHOT_DEFAULT_DIR)); }

std::string png(QSize size, QColor colour) { return test::pngBytes(size, colour); }

// Adds a fixed locale, a sample archive and the saving of pictures to the preview fixture. A test
// brings the controller to a display, waits for whatever loads in the background, then calls save.
class ScreenshotTest : public test::PreviewFixture {
protected:
    void SetUp() override
    {
        // Dates and numbers as an American English desktop shows them, whatever the
        // machine's locale is.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        PreviewFixture::SetUp();
    }
    void TearDown() override
    {
        // The base class destroys the controller first, so the locale changes back only when no
        // preview is left to use it.
        PreviewFixture::TearDown();
        QLocale::setDefault(QLocale::system());
    }

    // Ten entries at the top level, two of them folders. Only the PNG members hold real picture
    // data; the rest are runs of one character, sized to give the size column varied values, so
    // tests that wait for a picture must select a PNG such as cover.png.
    std::filesystem::path sampleZip()
    {
        ZipBuilder zip;
        zip.addDirectory("Photos/");
        zip.add("Photos/Beach 2024.png", png({640, 400}, QColor(70, 140, 200)), 8);
        zip.add("Photos/Harbour.jpg", std::string(180000, 'j'));
        zip.addDirectory("Documents/");
        zip.add("Documents/Report Q3.pdf", std::string(420000, 'p'), 8);
        zip.add("Documents/Notes.txt", std::string(2300, 't'), 8);
        zip.add("README.md", std::string(5400, 'r'), 8);
        zip.add("build.sh", std::string(900, 's'), 8);
        zip.add("cover.png", png({1200, 800}, QColor(210, 120, 60)), 8);
        zip.add("data.json", std::string(64000, '{'), 8);
        zip.add("file10.txt", "ten");
        zip.add("file2.txt", "two");
        zip.add("Makefile", std::string(1200, 'm'), 8);
        zip.add("video.mp4", std::string(2500000, 'v'));
        return writeZip("Holiday Photos.zip", zip);
    }

    void save(QWidget& widget, const QString& name)
    {
        // Lets pending layout and update events run first, so that the picture shows the state the
        // test has just set.
        QCoreApplication::processEvents();
        const QPixmap picture = widget.grab();
        const QString folder = screenshotFolder();
        // mkpath also succeeds for a folder that already exists, so being able to write there is
        // checked separately. An ASSERT here leaves only save, and the calling test goes on to its
        // next picture.
        ASSERT_TRUE(QDir().mkpath(folder) && QFileInfo(folder).isWritable())
            << "cannot make or write to the screenshot folder " << folder.toStdString() << "; CORVALE_SCREENSHOT_DIR names another";
        const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
        ASSERT_TRUE(picture.save(path)) << path.toStdString();
        std::cout << "screenshot: " << path.toStdString() << '\n';
    }
};

TEST_F(ScreenshotTest, BrowsingWithThePaneClosedAndOpen)
{
    makeController();
    controller->show();
    open(sampleZip());
    ASSERT_EQ(controller->display(), Display::browsing);
    selectRows({2});
    save(*controller, QStringLiteral("browsing-pane-closed"));

    controller->togglePreview();
    selectRows({rowOf("cover.png")});
    // The picture arrives some time after the selection, so the pane is polled; saving at once
    // could catch it before the picture shows.
    ASSERT_TRUE(test::waitUntil([&] { return controller->view().previewPane()->display() == ImagePreviewPane::Display::picture; }));
    save(*controller, QStringLiteral("browsing-pane-open-picture"));

    controller->navigateTo(shareNode(controller->root(), controller->root()->child("Documents")));
    // Documents holds exactly two files, so this selects the whole folder.
    selectRows({0, 1});
    save(*controller, QStringLiteral("browsing-pane-open-subfolder"));
    controller->togglePreview();
}

TEST_F(ScreenshotTest, AcrossAnArchiveInsideTheArchive)
{
    const test::RuntimeFolderOverride runtime(scratch / "runtime");
    ZipBuilder inner;
    inner.add("docs/Guide.pdf", std::string(84000, 'g'), 8);
    inner.add("docs/readme.txt", std::string(2300, 'r'), 8);
    inner.add("docs/diagram.png", png({800, 500}, QColor(90, 160, 110)));
    inner.add("bin/tool", std::string(30000, 'b'), 8);
    // The inner ZIP is built in memory and stored as an ordinary member, so it never exists as a
    // file of its own beside the outer archive.
    test::writeArchive(scratch / "Outer.tar.gz", ArchiveLayout::tarGz,
                       {ArchiveMember::file("dist/Inner.zip", inner.build()), ArchiveMember::file("dist/CHANGES", "changes"),
                        ArchiveMember::file("README", "read me")});
    makeController();
    controller->show();
    open(scratch / "Outer.tar.gz");
    // A tar.gz stops at the read prompt. That display isn't loading, so open returns there, and
    // the listing is read only after this confirmation.
    controller->promptConfirmed();
    ASSERT_TRUE(test::waitUntil([&] { return controller->display() == Display::browsing; }));
    controller->navigateTo(shareNode(controller->root(), controller->root()->child("dist")));
    selectRows({rowOf("Inner.zip")});
    controller->openInside();
    ASSERT_TRUE(test::waitUntil([&] { return controller->display() == Display::browsing; }));
    // By now root() is the root of the inner archive: docs exists only there, while the outer root
    // has just dist and README.
    controller->navigateTo(shareNode(controller->root(), controller->root()->child("docs")));
    selectRows({rowOf("diagram.png")});
    save(*controller, QStringLiteral("inside-path-across-boundary"));

    controller->togglePreview();
    ASSERT_TRUE(test::waitUntil([&] { return controller->view().previewPane()->display() == ImagePreviewPane::Display::picture; }));
    save(*controller, QStringLiteral("inside-picture-pane"));
    controller->togglePreview();

    // A damaged archive inside, named in its failure.
    test::writeArchive(scratch / "Bundle.tar.gz", ArchiveLayout::tarGz,
                       {ArchiveMember::file("payload/Broken.zip", "no zip at all"), ArchiveMember::file("payload/notes.txt", "n")});
    open(scratch / "Bundle.tar.gz");
    controller->promptConfirmed();
    ASSERT_TRUE(test::waitUntil([&] { return controller->display() == Display::browsing; }));
    controller->navigateTo(shareNode(controller->root(), controller->root()->child("payload")));
    selectRows({rowOf("Broken.zip")});
    controller->openInside();
    // The outer archive lists without trouble. The failure comes only when the member, which is
    // plain text under a .zip name, is opened as an archive.
    ASSERT_TRUE(test::waitUntil([&] { return controller->display() == Display::failed; }));
    save(*controller, QStringLiteral("inside-damaged-archive"));
}

TEST_F(ScreenshotTest, ErrorPromptAndWelcome)
{
    makeController();
    controller->show();
    // 4096 equal bytes contain no ZIP structure, so the name alone promises an archive and the
    // open ends in the error view.
    test::writeFile(scratch / "photos.zip", std::string(4096, 'x'));
    open(scratch / "photos.zip");
    ASSERT_EQ(controller->display(), Display::failed);
    save(*controller, QStringLiteral("error-invalid-zip"));

    test::writeArchive(scratch / "backup.tar.gz", ArchiveLayout::tarGz, {ArchiveMember::file("a.txt", std::string(50000, 'a'))});
    // The prompt must already stand when the completion handler has run, so the check below needs
    // no further wait.
    request(scratch / "backup.tar.gz");
    ASSERT_EQ(controller->display(), Display::prompt);
    save(*controller, QStringLiteral("read-prompt"));

    // Comes last because, with the flag cleared, the hint takes the place of the result: the same
    // broken photos.zip that failed above now shows the welcome display.
    setDefault(UserDefaults::welcomeArrowKeysSeenKey, false);
    request(scratch / "photos.zip");
    ASSERT_EQ(controller->display(), Display::welcome);
    save(*controller, QStringLiteral("welcome-hint"));
}

// Two pairs of members whose different raw names decode to the same text. The second of each pair
// must get a number before its extension, so that both stay visible and can be told apart.
TEST_F(ScreenshotTest, DecodedNamesBesideTheirTwins)
{
    makeController();
    controller->show();
    ZipBuilder zip;
    // Byte 0x81 is ü in code page 437, and without the flag the name is read that way. The literal
    // is split because a hex escape takes every hex digit that follows and would swallow the b and
    // e of "ber".
    zip.add("\x81" "ber.txt", "code page 437");
    // Bit 11 of a ZIP member's flags, 0x0800, marks its name as UTF-8.
    zip.add("\u00FC" "ber.txt", "UTF-8").flags = 0x0800;
    zip.add("a\xFF.txt", "flagged, not UTF-8").flags = 0x0800;
    zip.add("a\xFE.txt", "flagged, not UTF-8 either").flags = 0x0800;
    open(writeZip("Old names.zip", zip));
    ASSERT_EQ(controller->display(), Display::browsing);
    // Four members in, four rows out: a name clash must not merge or drop one.
    EXPECT_EQ(controller->items().size(), 4u);
    for (const char* name : {"\u00FC" "ber.txt", "\u00FC" "ber 2.txt", "a\uFFFD.txt", "a\uFFFD 2.txt"})
        EXPECT_GE(rowOf(name), 0) << name;
    save(*controller, QStringLiteral("browsing-decoded-twins"));
}

TEST_F(ScreenshotTest, DarkPalette)
{
    const QPalette original = QApplication::palette();
    // Set before the controller is made, so that it is built under the dark colours, and restored
    // only once the controller is gone.
    QApplication::setPalette(test::darkPalette());
    makeController();
    controller->show();
    open(sampleZip());
    selectRows({1});
    save(*controller, QStringLiteral("dark-browsing"));
    test::writeFile(scratch / "broken.7z", std::string(300, 'q'));
    open(scratch / "broken.7z");
    save(*controller, QStringLiteral("dark-error"));
    controller.reset();
    QApplication::setPalette(original);
}

// The first key on a one-folder archive, a 7z whose listing is encrypted, the picture pane
// beside a folder of dated files, and a path deeper than the bar is wide.
TEST_F(ScreenshotTest, FirstKeyLockedListingDatesAndADeepPath)
{
    // Starts with the pane closed, so the single togglePreview call further down opens it.
    setDefault(UserDefaults::previewColumnOpenKey, false);
    makeController();
    controller->show();
    // Qt gives keyboard focus only within the active window, so the window has to be active before
    // the key press is pictured.
    QApplication::setActiveWindow(controller.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller.get()));
    // Both members lie below project/, so the root lists a single folder although the archive has
    // no entry for it.
    ZipBuilder project;
    project.add("project/README.md", "r");
    project.add("project/src/main.c", "m");
    open(writeZip("project.zip", project));
    // With nothing selected yet, the first Down must land on row 0 and not step past it.
    QTest::keyClick(controller->view().tableView(), Qt::Key_Down);
    ASSERT_EQ(controller->view().tableView()->selectedRow(), 0);
    save(*controller, QStringLiteral("one-folder-after-down"));

    // Without the tool only this one picture is skipped; the rest of the test still runs.
    if (test::toolAvailable("7zz")) {
        test::writeFile(scratch / "secret.txt", "secret");
        // -mhe=on encrypts the archive's headers too, so not even the names can be listed without
        // the password. -bso0 and -bsp0 silence output and progress, and the quotes keep a path
        // with spaces in one piece.
        ASSERT_EQ(test::runCommand("cd '" + scratch.path().string() + "' && 7zz a -bso0 -bsp0 -mhe=on -pSECRET locked.7z secret.txt"), 0);
        open(scratch / "locked.7z");
        ASSERT_EQ(controller->display(), Display::failed);
        save(*controller, QStringLiteral("encrypted-7z-listing"));
    }

    ZipBuilder dated;
    const struct {
        const char* name;
        int year;
    } files[] = {{"letters/notes.txt", 2020}, {"letters/plan.md", 2019}, {"letters/summary.pdf", 2021},
                 {"letters/scan.png", 2018}, {"letters/budget.ods", 2022}, {"letters/script.sh", 2017}};
    for (const auto& file : files) {
        // add returns the member itself, so its time stamp can be set before the archive is
        // written.
        test::ZipMember& member = dated.add(file.name, std::string(1500, 'd'));
        // A DOS date counts years from 1980 in its upper seven bits: 1 June 2020 is 40 * 512 + 6 *
        // 32 + 1 = 20673.
        member.dosDate = test::dosDateWord(file.year, 6, 1);
        member.dosTime = test::dosTimeWord(12, 0, 0);
    }
    // Grows to six nested folders, from Customers down to Final. The same string then names the
    // member and looks the folder up again, so the two can't drift apart.
    std::string deep = "Customers";
    for (const char* folder : {"Northern Region", "Accounts Receivable", "Quarterly Statements", "Archived by Year", "Final"})
        deep += std::string("/") + folder;
    dated.add(deep + "/statement.pdf", "s");
    open(writeZip("letters.zip", dated));
    controller->navigateTo(shareNode(controller->root(), controller->root()->child("letters")));
    controller->togglePreview();
    selectRows({rowOf("notes.txt")});
    save(*controller, QStringLiteral("pane-open-dated-files"));
    controller->togglePreview();

    controller->navigateTo(shareNode(controller->root(), controller->root()->descendant(deep)));
    save(*controller, QStringLiteral("deep-path"));
}

// Every display in both schemes at the default size, a narrower one and the smallest the
// window allows, named scheme-size-display.
TEST_F(ScreenshotTest, SchemesAndSizes)
{
    const QPalette original = QApplication::palette();
    // Written once, ahead of the loops, as the archives are the same for both schemes and all
    // sizes.
    test::writeArchive(scratch / "backup.tar.gz", ArchiveLayout::tarGz, {ArchiveMember::file("a.txt", std::string(50000, 'a'))});
    test::writeFile(scratch / "photos.zip", std::string(4096, 'x'));
    const auto sample = sampleZip();
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? test::darkPalette() : test::lightPalette());
        makeController();
        // Takes the larger of hint and minimum in each direction: a hint of 500x300 with a minimum
        // of 640x200 gives 640x300. An invalid or zero-width hint falls back to 600x380.
        const QSize smallest = controller->minimumSizeHint().isValid() && controller->minimumSizeHint().width() > 0
                                   ? controller->minimumSizeHint().expandedTo(controller->minimumSize())
                                   : QSize(600, 380);
        const struct {
            const char* name;
            QSize size;
        } sizes[] = {{"820x520", PreviewViewController::preferredSize}, {"narrow", QSize(660, 520)}, {"minimum", smallest}};
        for (const auto& size : sizes) {
            // Gives names such as dark-narrow-pane-open.png. Six pictures for each of three sizes
            // in two schemes make 36 files.
            const QString prefix = QStringLiteral("%1-%2-").arg(dark ? "dark" : "light", size.name);
            controller->resize(size.size);
            controller->show();
            // Each pass ends with this flag cleared for the welcome picture. Unless it is set
            // again, the next open would show the hint instead of the listing.
            setDefault(UserDefaults::welcomeArrowKeysSeenKey, true);
            open(sample);
            ASSERT_EQ(controller->display(), Display::browsing);
            // Brings the pane to a known closed state, whatever the settings or the previous pass
            // left, so that the toggle after the sort change is sure to open it.
            if (controller->isPreviewOpen())
                controller->togglePreview();
            // Sorting comes before rowOf, because a new order moves the rows. The later picture
            // goes back to name order and looks its row up again.
            controller->setSortDescriptor({"kind", true});
            selectRows({rowOf("README.md"), rowOf("data.json")});
            save(*controller, prefix + QStringLiteral("browsing-by-kind"));
            controller->setSortDescriptor({"name", true});
            controller->togglePreview();
            selectRows({rowOf("cover.png")});
            ASSERT_TRUE(test::waitUntil([&] { return controller->view().previewPane()->display() == ImagePreviewPane::Display::picture; }));
            save(*controller, prefix + QStringLiteral("pane-open"));
            // The pane stays open with nothing selected, so this shows what it displays in place
            // of a picture.
            controller->view().tableView()->clearSelection();
            save(*controller, prefix + QStringLiteral("pane-note"));
            controller->togglePreview();
            open(scratch / "photos.zip");
            save(*controller, prefix + QStringLiteral("error"));
            request(scratch / "backup.tar.gz");
            save(*controller, prefix + QStringLiteral("prompt"));
            setDefault(UserDefaults::welcomeArrowKeysSeenKey, false);
            // Uses request, as the aim is the hint, which appears even though this archive opened
            // normally at the start of the pass.
            request(sample);
            save(*controller, prefix + QStringLiteral("welcome"));
        }
        // Dropped before the palette changes, so no controller lives through a switch of scheme.
        controller.reset();
    }
    QApplication::setPalette(original);
}

}  // namespace
}  // namespace corvale
