// The host's window on a screen that a large text setting makes small: this program's screen
// is 1400 × 900 pixels at 192 dpi, 700 × 450 device-independent pixels.
#include "CorvalePreview/host/PreviewHost.h"
#include "tests/CorvalePreview/PreviewFixture.h"

#include "Controls/CreditFooter.h"
#include "Controls/LinkButton.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStyle>

#include <iostream>

namespace corvale {
namespace {

using test::ZipBuilder;

// Checks the arithmetic without a window. The title bar comes off the available height, then each
// side is the smaller of the wanted and the available one: 910 × 512 with a bar of 30 leaves 910 ×
// 482, so 820 × 520 becomes 820 × 482. At 820 × 550 the height is exactly enough, and an empty
// area leaves the size as it was.
TEST(HostWindowSize, TheFirstSizeFitsTheAvailableArea)
{
    const struct {
        QSize available;
        int titleBar;
        QSize fitted;
    } rows[] = {
        {{1920, 1052}, 30, {820, 520}},  // room to spare
        {{700, 450}, 30, {700, 420}},    // 1400 × 900 at 192 dpi
        {{910, 512}, 30, {820, 482}},    // 1366 × 768 at 144 dpi
        {{820, 550}, 30, {820, 520}},    // just enough
        {{0, 0}, 30, {820, 520}},        // a screen that says nothing
    };
    for (const auto& row : rows) {
        EXPECT_EQ(PreviewHost::fittedSize(PreviewHost::windowSize, row.available, row.titleBar), row.fitted)
            << row.available.width() << "x" << row.available.height();
    }
}

class HostWindowTest : public test::PreviewFixture {
protected:
    // Where a widget of the window lies, in the window's own coordinates.
    QRect placeOf(const QWidget& host, const QWidget& widget) const
    {
        // mapTo needs the host to be an ancestor of the widget; the result can then be compared
        // directly with host.rect().
        return QRect(widget.mapTo(&host, QPoint(0, 0)), widget.size());
    }
};

TEST_F(HostWindowTest, OnASmallScreenTheWindowFitsAndShowsAllOfItself)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_EQ(screen->availableGeometry().size(), QSize(700, 450)) << "the test's screen is configured by its environment";
    ZipBuilder zip;
    zip.add("Photos/beach.png", "p");
    zip.add("Documents/report.pdf", "r");
    zip.add("notes.txt", "n");
    const auto archive = writeZip("Holiday Photos.zip", zip);

    auto* preview = new PreviewViewController;
    PreviewHost host(preview, {QString::fromStdString(archive.string())});
    host.show();
    host.showFile(0);
    ASSERT_TRUE(test::waitUntil([&] { return preview->display() == PreviewViewController::Display::browsing; }));
    QCoreApplication::processEvents();

    // A widget's height leaves out the title bar, so its height in the current style is added
    // before comparing with the 450 available.
    const int titleBar = host.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &host);
    EXPECT_LE(host.width(), 700);
    EXPECT_LE(host.height() + titleBar, 450);
    const QRect window = host.rect();
    PreviewView& view = preview->view();
    // The casts give the list one element type, which a range-for over braces needs.
    for (const QWidget* widget : {static_cast<const QWidget*>(view.extractButton()), static_cast<const QWidget*>(view.footer()),
                                  static_cast<const QWidget*>(view.footer()->supportLink()), static_cast<const QWidget*>(view.tableView())}) {
        EXPECT_TRUE(widget->isVisible()) << widget->metaObject()->className();
        // True only when the whole rectangle lies inside. isVisible alone would also accept a
        // widget that is cut off by the window's edge.
        EXPECT_TRUE(window.contains(placeOf(host, *widget))) << widget->metaObject()->className();
    }
    // The layout holds: the toolbar above the list, the footer below it.
    EXPECT_LT(placeOf(host, *view.extractButton()).bottom(), placeOf(host, *view.tableView()).top());
    // QRect::bottom() is the last row inside the rectangle, top + height - 1, so a strict
    // comparison allows neighbours that touch but none that overlap.
    EXPECT_GT(placeOf(host, *view.footer()).top(), placeOf(host, *view.tableView()).bottom());

    const QString folder = test::screenshotFolder(QStringLiteral(CORVALE_SCREENSHOT_DEFAULT_DIR));
    // save does not create folders, so the folder has to exist before the picture is written.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("host-1400x900-at-192dpi.png"));
    ASSERT_TRUE(host.grab().save(path));
    std::cout << "screenshot: " << path.toStdString() << '\n';
}

}  // namespace
}  // namespace corvale
