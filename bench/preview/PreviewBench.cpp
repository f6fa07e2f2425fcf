// preview_bench CLI ARCHIVE... — for each archive, in one run: the wall time of
// `corvale-cli list ARCHIVE`, the time from the preview's entry call to the first rows drawn
// (listing, tree, sort, model reset, one paint), and the time to re-sort and redraw the
// root folder by each column. Best of several runs each. Offscreen platform.
#include "CorvalePreview/ArchiveLoader.h"
#include "CorvalePreview/BrowserTableView.h"
#include "CorvalePreview/PreviewViewController.h"
#include "Platform/Core/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

using corvale::PreviewViewController;
using corvale::SortDescriptor;

constexpr int runs = 5;

double seconds(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e9; }

double cliListTime(const QString& cli, const QString& archive)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        process.start(cli, {QStringLiteral("list"), archive});
        process.waitForFinished(-1);
        best = std::min(best, seconds(timer));
    }
    return best;
}

// From the entry call until the table has drawn its first rows.
double firstRowsTime(const QString& archive, qsizetype& rows)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        auto controller = std::make_unique<PreviewViewController>();
        controller->resize(PreviewViewController::preferredSize);
        controller->show();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        controller->preparePreviewOfFileAtURL(QUrl::fromLocalFile(archive), [](const std::optional<QString>&) {});
        while (controller->display() != PreviewViewController::Display::browsing) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            if (controller->display() == PreviewViewController::Display::failed) {
                std::fprintf(stderr, "read failed: %s\n", qPrintable(archive));
                return -1;
            }
        }
        controller->view().tableView()->viewport()->repaint();
        best = std::min(best, seconds(timer));
        rows = qsizetype(controller->items().size());
    }
    return best;
}

// The background part of the first rows alone: the listing and the tree.
double backgroundReadTime(const QString& archive)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const corvale::NodeRef root = corvale::ArchiveLoader::loadArchive(archive.toStdString(), nullptr);
        best = std::min(best, seconds(timer));
    }
    return best;
}

// Shows the controller and waits until the archive's root is listed.
void openForBrowsing(PreviewViewController& controller, const QString& archive)
{
    controller.resize(PreviewViewController::preferredSize);
    controller.show();
    controller.preparePreviewOfFileAtURL(QUrl::fromLocalFile(archive), [](const std::optional<QString>&) {});
    while (controller.display() != PreviewViewController::Display::browsing)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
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
        const double list = cliListTime(cli, archive);
        qsizetype rows = 0;
        const double preview = firstRowsTime(archive, rows);
        std::printf("== %s (%lld rows in the root)\n", qPrintable(QFileInfo(archive).fileName()), static_cast<long long>(rows));
        std::printf("  corvale-cli list          %8.3f s\n", list);
        std::printf("  preview first rows        %8.3f s   (%.2fx the listing)\n", preview, preview / list);
        std::printf("    of which list and tree  %8.3f s\n", backgroundReadTime(archive));
        resortTimes(archive);
        scrollTimes(archive);
    }
    return 0;
}
