// preview_bench CLI ARCHIVE... — for each archive, in one run: the wall time of
// `corvale-cli list ARCHIVE`, the time from the preview's entry call to the first rows drawn
// (listing, tree, sort, model reset, one paint), and the time to re-sort and redraw the
// root folder by each column. The listing and the first rows take turns, so that the machine's
// changes of speed fall on both; best and median of several runs. Offscreen platform.
#include "CorvalePreview/ArchiveLoader.h"
#include "CorvalePreview/BrowserTableView.h"
#include "CorvalePreview/PreviewViewController.h"
#include "Platform/Core/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using corvale::PreviewViewController;
using corvale::SortDescriptor;

// CORVALE_BENCH_RUNS overrides how often each measurement is taken.
const int runs = [] {
    const int wanted = qEnvironmentVariableIntValue("CORVALE_BENCH_RUNS");
    return wanted > 0 ? wanted : 9;
}();

double seconds(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e9; }

struct Samples {
    std::vector<double> values;

    double best() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
    double median() const
    {
        if (values.empty())
            return 0;
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

double cliListOnce(const QString& cli, const QString& archive)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(cli, {QStringLiteral("list"), archive});
    process.waitForFinished(-1);
    return seconds(timer);
}

// Runs the event loop until the controller lists the archive or gives up; false when it failed.
// The loop sleeps between events, as the application's does: polling without sleep kept a
// processor busy and slowed the read's own threads by up to half.
bool waitUntilBrowsing(PreviewViewController& controller)
{
    QEventLoop loop;
    QTimer check;
    check.setTimerType(Qt::PreciseTimer);
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        const auto display = controller.display();
        // Archives that are not ZIPs ask first; the click that answers is part of a user's wait.
        if (display == PreviewViewController::Display::prompt)
            controller.promptConfirmed();
        if (display == PreviewViewController::Display::browsing || display == PreviewViewController::Display::failed)
            loop.quit();
    });
    check.start();
    loop.exec();
    return controller.display() == PreviewViewController::Display::browsing;
}

// From the entry call until the table has drawn its first rows; negative when the read failed.
double firstRowsOnce(const QString& archive, qsizetype& rows)
{
    auto controller = std::make_unique<PreviewViewController>();
    controller->resize(PreviewViewController::preferredSize);
    controller->show();
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    controller->preparePreviewOfFileAtURL(QUrl::fromLocalFile(archive), [](const std::optional<QString>&) {});
    if (!waitUntilBrowsing(*controller)) {
        std::fprintf(stderr, "read failed: %s\n", qPrintable(archive));
        return -1;
    }
    controller->view().tableView()->viewport()->repaint();
    const double elapsed = seconds(timer);
    rows = qsizetype(controller->items().size());
    return elapsed;
}

// The background part of the first rows alone: the listing and the tree, on this thread.
double backgroundReadOnce(const QString& archive)
{
    QElapsedTimer timer;
    timer.start();
    const corvale::NodeRef root = corvale::ArchiveLoader::loadArchive(archive.toStdString(), nullptr);
    return seconds(timer);
}

// Shows the controller and waits until the archive's root is listed.
void openForBrowsing(PreviewViewController& controller, const QString& archive)
{
    controller.resize(PreviewViewController::preferredSize);
    controller.show();
    controller.preparePreviewOfFileAtURL(QUrl::fromLocalFile(archive), [](const std::optional<QString>&) {});
    waitUntilBrowsing(controller);
}

void resortTimes(const QString& archive)
{
    PreviewViewController controller;
    openForBrowsing(controller, archive);
    const SortDescriptor order[] = {{"date", true}, {"size", true}, {"kind", true}, {"name", false}, {"size", false}, {"name", true}};
    for (const SortDescriptor& descriptor : order) {
        double best = 1e9;
        for (int i = 0; i < runs; ++i) {
            // Flip away and back so that every run really sorts.
            controller.setSortDescriptor({descriptor.key, !descriptor.ascending});
            QElapsedTimer timer;
            timer.start();
            controller.setSortDescriptor(descriptor);
            controller.view().tableView()->viewport()->repaint();
            best = std::min(best, seconds(timer));
        }
        std::printf("  re-sort by %-4s %-10s %8.3f s\n", qPrintable(descriptor.key), descriptor.ascending ? "ascending" : "descending", best);
    }
}

// Scrolls the root folder a page at a time from top to bottom, drawing each step, and reports
// the mean and the worst time of one step: the main thread's cost of scrolling.
void scrollTimes(const QString& archive)
{
    PreviewViewController controller;
    openForBrowsing(controller, archive);
    QScrollBar* bar = controller.view().tableView()->verticalScrollBar();
    const int step = std::max(1, bar->pageStep());
    double total = 0, worst = 0;
    int steps = 0;
    for (int value = bar->minimum(); value <= bar->maximum() && steps < 5000; value += step, ++steps) {
        QElapsedTimer timer;
        timer.start();
        bar->setValue(value);
        controller.view().tableView()->viewport()->repaint();
        const double elapsed = seconds(timer);
        total += elapsed;
        worst = std::max(worst, elapsed);
    }
    std::printf("  scroll %d pages: mean %.2f ms, worst %.2f ms a page\n", steps, total / std::max(1, steps) * 1e3, worst * 1e3);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: preview_bench CORVALE_CLI ARCHIVE...\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir settings;
    corvale::UserDefaults::setStorageFolder(settings.path());
    corvale::UserDefaults::preview().setBool(corvale::UserDefaults::welcomeArrowKeysSeenKey, true);

    const QString cli = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const QString archive = QDir(QString::fromLocal8Bit(argv[i])).absolutePath();
        // The two take turns, so that a change in the machine's speed falls on both.
        Samples list, preview, background;
        qsizetype rows = 0;
        for (int run = 0; run < runs; ++run) {
            list.values.push_back(cliListOnce(cli, archive));
            const double firstRows = firstRowsOnce(archive, rows);
            if (firstRows < 0)
                return 1;
            preview.values.push_back(firstRows);
            background.values.push_back(backgroundReadOnce(archive));
        }
        std::printf("== %s (%lld rows in the root; best and median of %d)\n", qPrintable(QFileInfo(archive).fileName()), static_cast<long long>(rows), runs);
        std::printf("  corvale-cli list          %8.3f s %8.3f s\n", list.best(), list.median());
        std::printf("  preview first rows        %8.3f s %8.3f s   (%.2fx the listing by best, %.2fx by median)\n", preview.best(), preview.median(),
                    preview.best() / list.best(), preview.median() / list.median());
        std::printf("    list and tree alone     %8.3f s %8.3f s\n", background.best(), background.median());
        resortTimes(archive);
        scrollTimes(archive);
    }
    return 0;
}
