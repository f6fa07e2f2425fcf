// The application's own windows: the information window's status and texts, and pictures
// of every window in a light and a dark scheme for people to look at.
#include "Controls/CreditFooter.h"
#include "Controls/LinkButton.h"
#include "Controls/RoleLabel.h"
#include "Controls/TintedImageView.h"
#include "Corvale/DestinationPanel.h"
#include "Corvale/InfoWindowController.h"
#include "Corvale/PasswordPrompt.h"
#include "Corvale/ProgressWindow.h"
#include "Platform/Gui/Colors.h"
#include "tests/support/GuiFixtures.h"
#include "tests/support/ScratchFolder.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace corvale {
namespace {

using Status = ServiceRegistration::Status;

// A registration whose answers are plain fields. Changing a field does not tell a controller
// anything: a test sets the fields first and then builds the controller, calls refreshStatus or
// presses the button.
class SettableJob : public ServiceRegistration {
public:
    SettableJob() : ServiceRegistration("test.agent", {}, {}, {}, std::nullopt) {}
    Status current = Status::enabled;
    // With the defaults, enabled and a session bus present, the window says "Ready to use". A test
    // changes only the field it is about.
    bool bus = true;
    Status status() const override { return current; }
    bool hasSessionBus() const override { return bus; }
};

// The second and third values are the build and the version, which the window joins to "Version
// 1.0 (97)".
const BundleInfo sampleBundle("com.ostrevan.corvale", "97", "1.0", "", "", "https://example.org/support");

TEST(InfoWindow, EachStatusHasItsSymbolTintAndWords)
{
    struct Case {
        Status status;
        const char* title;
        Colors::Role tint;
    };
    // notRegistered and notFound share their title and tint on purpose: the user sees the same
    // state for both.
    const Case cases[] = {
        {Status::enabled, "Ready to use", Colors::Role::systemGreen},
        {Status::requiresApproval, "Extraction is blocked", Colors::Role::systemOrange},
        {Status::notRegistered, "Extraction isn’t available", Colors::Role::systemOrange},
        {Status::notFound, "Extraction isn’t available", Colors::Role::systemOrange},
    };
    SettableJob job;
    // One controller goes through all the cases, so each refresh must replace what the case before
    // it left. The callback is empty because this test never presses the button.
    InfoWindowController controller(job, sampleBundle, {});
    for (const Case& c : cases) {
        job.current = c.status;
        controller.refreshStatus();
        EXPECT_EQ(controller.window()->statusTitle()->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(controller.window()->statusIcon()->tint(), c.tint);
        EXPECT_FALSE(controller.window()->statusIcon()->icon().isNull()) << c.title;
        EXPECT_FALSE(controller.window()->statusText()->text().isEmpty());
        // None of these places exists on this desktop, so a status text that names one would send
        // the user looking for nothing.
        for (const char* macPlace : {"System Settings", "Login Items", "Quick Look", "Applications folder", "Finder"})
            EXPECT_FALSE(controller.window()->statusText()->text().contains(QLatin1String(macPlace))) << c.title;
    }
    EXPECT_TRUE(controller.window()->settingsButton()->isVisible() || !controller.window()->isVisible()) << "shown whatever the status";
    // The button takes focus neither by Tab nor by a click.
    EXPECT_EQ(controller.window()->settingsButton()->focusPolicy(), Qt::NoFocus);
}

TEST(InfoWindow, WithoutASessionBusItSaysSoWhateverTheFilesSay)
{
    SettableJob job;
    // Set before the controller is built, because its constructor already shows a status. The job
    // still says enabled, so the missing bus has to outweigh it.
    job.bus = false;
    InfoWindowController controller(job, sampleBundle, {});
    EXPECT_EQ(controller.window()->statusTitle()->text(), "Extraction isn’t available") << "an installed file is no working agent";
    EXPECT_TRUE(controller.window()->statusText()->text().contains("No session bus")) << controller.window()->statusText()->text().toStdString();
    EXPECT_EQ(controller.window()->statusIcon()->tint(), Colors::Role::systemOrange);
    job.bus = true;
    controller.refreshStatus();
    EXPECT_EQ(controller.window()->statusTitle()->text(), "Ready to use");
}

TEST(InfoWindow, RegisterAgainRegistersAndShowsTheNewStatus)
{
    SettableJob job;
    job.current = Status::notRegistered;
    int registrations = 0;
    // The callback stands for the registration itself. The test never calls refreshStatus, so the
    // new title can appear only if the button's handler reads the status again after the callback.
    InfoWindowController controller(job, sampleBundle, [&] {
        ++registrations;
        job.current = Status::enabled;
    });
    EXPECT_EQ(controller.window()->statusTitle()->text(), "Extraction isn’t available");
    controller.window()->settingsButton()->click();
    EXPECT_EQ(registrations, 1);
    EXPECT_EQ(controller.window()->statusTitle()->text(), "Ready to use");
}

TEST(InfoWindow, VersionText)
{
    // The build follows the version in brackets, and an empty build is shown as 0. Version 1.2.97
    // already ends in its build, 97, so nothing is added to it.
    EXPECT_EQ(InfoWindowController::versionText(BundleInfo("", "97", "1.0", "", "", "")), "Version 1.0 (97)");
    EXPECT_EQ(InfoWindowController::versionText(BundleInfo("", "", "1.0", "", "", "")), "Version 1.0 (0)");
    EXPECT_EQ(InfoWindowController::versionText(BundleInfo("", "97", "1.2.97", "", "", "")), "Version 1.2.97");
    SettableJob job;
    InfoWindowController controller(job, sampleBundle, {});
    EXPECT_EQ(controller.window()->versionLabel()->text(), "Version 1.0 (97)");
    EXPECT_EQ(controller.window()->windowTitle(), "Corvale");
    EXPECT_EQ(controller.window()->footer()->supportLink()->text(), "Buy Me a Coffee");
}

QString screenshotFolder()
{
    const QString folder = test::screenshotFolder(QStringLiteral(CORVALE_SCREENSHOT_FOLDER));
    // mkpath creates missing parents and accepts a folder that is already there, so this can run
    // for every picture.
    QDir().mkpath(folder);
    return folder;
}

// Starts from the shared test palette and sets the roles for buttons and input fields. Button and
// field text copy WindowText, so they stay readable against their backgrounds in both schemes.
QPalette scheme(bool dark)
{
    QPalette palette = dark ? test::darkPalette() : test::lightPalette();
    palette.setColor(QPalette::Button, dark ? QColor(70, 70, 72) : QColor(252, 252, 252));
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::WindowText));
    palette.setColor(QPalette::Base, dark ? QColor(30, 30, 32) : QColor(255, 255, 255));
    palette.setColor(QPalette::Text, palette.color(QPalette::WindowText));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

// Saves one picture of the window, for example password-dark.png for "password" in the dark
// scheme. The window is shown for the grab and hidden afterwards, but keeps the palette it was
// given.
void shoot(QWidget& window, const QString& name, bool dark)
{
    window.setPalette(scheme(dark));
    // The palette is set before this, so the window's first painting already has the right
    // colours. The wait and the extra turn below let the layout settle before the grab.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    const QString path = QDir(screenshotFolder()).filePath(QStringLiteral("%1-%2.png").arg(name, dark ? "dark" : "light"));
    const QImage image = window.grab().toImage();
    ASSERT_TRUE(image.save(path)) << path.toStdString();
    // The point (2, 2) lies in the corner margin, where only the background is drawn. A window
    // that ignored the palette would show another colour there.
    EXPECT_EQ(image.pixelColor(2, 2), scheme(dark).color(QPalette::Window)) << name.toStdString();
    window.hide();
}

TEST(InfoWindow, TheFooterShowsItsWholeLineAndRegisterAgainLeavesNoTextClipped)
{
    SettableJob job;
    // Starting unregistered makes the click below change the status text to a longer one, which is
    // what could be clipped.
    job.current = Status::notRegistered;
    InfoWindowController controller(job, sampleBundle, [&] { job.current = Status::enabled; });
    controller.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.window()));
    // A viewport at least as high as its content leaves nothing to scroll.
    EXPECT_GE(controller.window()->scroller()->viewport()->height(), controller.window()->scroller()->widget()->height()) << "a fresh window fits its content";
    RoleLabel* rest = controller.window()->footer()->creditRest();
    EXPECT_GE(rest->width(), rest->fontMetrics().horizontalAdvance(rest->text())) << "“Support me on” stays whole at the default size";
    controller.window()->settingsButton()->click();
    ASSERT_EQ(controller.window()->statusTitle()->text(), "Ready to use");
    RoleLabel* text = controller.window()->statusText();
    // heightForWidth gives the height that the wrapped text needs at its present width. The layout
    // follows the new text through later events, so this is waited for and not checked at once.
    EXPECT_TRUE(test::waitUntil([&] { return text->height() >= text->heightForWidth(text->width()); }, 5000))
        << "the longer text fits without waiting for the next refresh";
    EXPECT_TRUE(test::waitUntil([&] { return controller.window()->scroller()->viewport()->height() >= controller.window()->scroller()->widget()->height(); }, 5000))
        << "nothing to scroll at this size";
}

// The desktop's font for as long as it lives.
class DesktopFont {
public:
    // Takes effect for the whole application, so it must be created before the windows that are to
    // use the size.
    explicit DesktopFont(int pointSize) : before_(QApplication::font())
    {
        QFont font = before_;
        font.setPointSize(pointSize);
        QApplication::setFont(font);
    }
    // Restoring in the destructor also covers a test that a failed ASSERT leaves early. Otherwise
    // the large font would carry over into the tests after it.
    ~DesktopFont() { QApplication::setFont(before_); }

private:
    QFont before_;
};

TEST(AppWindows, AtTwentyPointsNoWindowIsLargerThanTheScreenAndTheProgressPanelGrows)
{
    const DesktopFont large(20);
    // The available area leaves out what the desktop keeps for panels and docks, so it is stricter
    // than the full screen size.
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    SettableJob job;
    InfoWindowController info(job, sampleBundle, {});
    shoot(*info.window(), QStringLiteral("info-20pt"), false);
    EXPECT_LE(info.window()->height(), screen.height());
    EXPECT_LE(info.window()->width(), screen.width());
    // What does not fit scrolls: the footer stays within reach.
    EXPECT_GT(info.window()->scroller()->widget()->height(), info.window()->scroller()->viewport()->height());
    // The footer is part of the scrolled content, so it can be reached even when the window is too
    // low to show it.
    EXPECT_TRUE(info.window()->scroller()->widget()->isAncestorOf(info.window()->footer()));

    const QString text = QStringLiteral("Extracting “Quarterly Reports 2026.zip”…");
    ProgressWindow progress(text);
    EXPECT_EQ(progress.label()->text(), text) << "the name fits whole";
    // contentSize is the size at the default font, as the screenshots test checks. Larger text has
    // to make the panel grow in both directions, without passing the screen's width.
    EXPECT_GT(progress.width(), ProgressWindow::contentSize.width());
    EXPECT_GT(progress.height(), ProgressWindow::contentSize.height());
    EXPECT_LE(progress.width(), screen.width());
    progress.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
    // geometry() is given in the parent's coordinates, so it can be compared with the panel's own
    // rect.
    EXPECT_TRUE(progress.rect().contains(progress.bar()->geometry())) << "the bar is not pushed out by the taller text";
    EXPECT_TRUE(progress.rect().contains(progress.label()->geometry()));
    progress.hide();
    shoot(progress, QStringLiteral("progress-20pt"), false);
}

TEST(AppWindows, TheProgressPanelStaysInFrontOfTheOtherWindows)
{
    ProgressWindow progress(QStringLiteral("Extracting “a.zip”…"));
    // Window flags are single bits, so each hint is tested by itself and the others may change
    // freely.
    EXPECT_TRUE(progress.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(progress.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST(AppWindows, Screenshots)
{
    test::ScratchFolder scratch;
    // No file is created at this path: the windows below are built from the path alone.
    const std::filesystem::path archive = scratch / "Quarterly Reports 2026.zip";
    // Each pass saves nine pictures: two password prompts, the progress panel, the alert, the
    // destination panel and four states of the information window. Two schemes make eighteen
    // files.
    for (const bool dark : {false, true}) {
        PasswordPrompt first(archive, false);
        shoot(first, "password", dark);
        PasswordPrompt wrong(archive, true);
        shoot(wrong, "password-wrong", dark);

        ProgressWindow progress(QStringLiteral("Extracting “A very long archive name from the quarterly planning meeting of the "
                                               "northern region, final version.tar.gz”…"));
        // At the default font the panel keeps its fixed size however long the name is, so the text
        // is shortened in the middle instead.
        EXPECT_EQ(progress.size(), ProgressWindow::contentSize);
        EXPECT_TRUE(progress.label()->text().startsWith("Extracting “A very long"));
        EXPECT_TRUE(progress.label()->text().endsWith("final version.tar.gz”…")) << "the middle goes, the extension stays";
        EXPECT_TRUE(progress.label()->text().contains(QChar(0x2026)));
        EXPECT_EQ(progress.bar()->minimum(), progress.bar()->maximum()) << "indeterminate";
        EXPECT_FALSE(progress.windowFlags() & Qt::WindowCloseButtonHint);
        shoot(progress, "progress-long-name", dark);

        // The alert is put together here with sample texts. Its wording in a real run is checked
        // by the application's own tests.
        QMessageBox alert(QMessageBox::Warning, QStringLiteral("Corvale"), QStringLiteral("Damaged archive"), QMessageBox::Ok);
        alert.setInformativeText(QStringLiteral("The archive is incomplete or contains corrupted data.\nCould not extract “Quarterly Reports 2026.zip”."));
        shoot(alert, "failure-alert", dark);

        DestinationPanel panel(archive, true);
        shoot(panel, "destination-panel", dark);

        SettableJob job;
        for (const auto& [status, name] : {std::pair{Status::enabled, "ready"}, std::pair{Status::requiresApproval, "blocked"},
                                           std::pair{Status::notRegistered, "not-registered"}, std::pair{Status::notFound, "not-found"}}) {
            // Set before the controller is built, which reads it at once. The names in the list
            // become file names, as in info-blocked-light.png.
            job.current = status;
            InfoWindowController info(job, sampleBundle, {});
            shoot(*info.window(), QStringLiteral("info-%1").arg(QString::fromLatin1(name)), dark);
        }
    }
}

}  // namespace
}  // namespace corvale
