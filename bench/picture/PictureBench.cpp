// picture_bench [--runs N] [--screenshots DIR]
//
// Builds a 6000 × 4000 JPEG, stores it uncompressed in a ZIP, and times the picture pane from
// the selection call until the reduced picture is painted. While each load runs, a 5 ms timer
// on the main thread records the longest gap between its ticks: the pane must never block.

#include "CorvalePreview/ImagePreviewPane.h"

#include "ArchiveCore/ZipDirectoryReader.h"
#include "Platform/Core/SizeText.h"
#include "Platform/Gui/TypeRegistry.h"
#include "tests/support/GuiFixtures.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRandomGenerator>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace corvale;

namespace {

// Something photograph-like, so the JPEG has a realistic size and decoding cost.
QImage landscape(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height() * 0.65);
    sky.setColorAt(0, QColor(70, 130, 200));
    sky.setColorAt(1, QColor(250, 200, 150));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 235, 180));
    painter.drawEllipse(QPointF(size.width() * 0.7, size.height() * 0.45), size.height() * 0.08, size.height() * 0.08);
    const QColor hills[] = {QColor(90, 120, 110), QColor(60, 95, 75), QColor(40, 70, 50)};
    // Back to front, each hill 12 % of the height lower and drawn over the one before: at 4000
    // pixels the bases are 2200, 2680 and 3160, and the sine lifts the edge by 0 to 480 above
    // them.
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath path(QPointF(0, size.height()));
        const double base = size.height() * (0.55 + 0.12 * layer);
        // Steps of 250 pixels at a width of 6000. The width must be at least 24, or the step is 0
        // and the loop never ends.
        for (int x = 0; x <= size.width(); x += size.width() / 24)
            path.lineTo(x, base - size.height() * 0.06 * (1 + std::sin(x * 0.002 * (layer + 1) + layer)));
        path.lineTo(size.width(), size.height());
        painter.setBrush(hills[layer]);
        painter.drawPath(path);
    }
    // The painter must be done with the image before the pixels are changed through scanLine.
    painter.end();
    // Grain, as a camera sensor leaves it; it keeps the encoder honest.
    auto* random = QRandomGenerator::global();
    for (int y = 0; y < size.height(); y += 2) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); x += 3) {
            // From -8 to 8, added alike to the three channels, so that the grain changes
            // brightness rather than hue. The clamp keeps a channel from wrapping: 252 + 8 becomes
            // 255.
            const int d = int(random->bounded(17)) - 8;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + d, 0, 255), std::clamp(qGreen(p) + d, 0, 255), std::clamp(qBlue(p) + d, 0, 255));
        }
    }
    return image;
}

QByteArray jpeg(const QImage& image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.write(image);
    return buffer.data();
}

// Stored, not deflated: the picture is read straight from the file.
std::filesystem::path storeInZip(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QFile file(folder + "/" + name);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();
    const QString zip = folder + "/photos.zip";
    // -0 stores without compressing and -j drops the folder part, so that the members can be found
    // by bare name in the tree. notes.txt must already exist in the folder; execute returns once
    // zip has finished.
    QProcess::execute("/usr/bin/zip", {"-q", "-0", "-j", zip, file.fileName(), folder + "/notes.txt"});
    return zip.toStdString();
}

// The callbacks hold the registry by reference, so it must outlive the pane they are given to;
// main declares it first. The fixed time text keeps the screenshots alike from day to day.
PaneDescriptions descriptions(TypeRegistry& registry)
{
    return {
        [&registry](const ArchiveNode& node) {
            const QString name = QString::fromUtf8(node.name().data(), qsizetype(node.name().size()));
            return registry.kindText(TypeRegistry::contentTypeFor(name, node.isDirectory(), false));
        },
        [&registry](const QString& extension, bool isFolder) { return registry.iconFor(extension, isFolder); },
        [](std::uint64_t count) { return sizeText(count); },
        [](ArchiveTime) { return QStringLiteral("Today at 09:41"); },
    };
}

// Keeps the event loop turning, which also lets timeOnce's ticker fire. There is no time limit: if
// the pane never reaches the display, this does not return.
void waitFor(ImagePreviewPane& pane, ImagePreviewPane::Display display)
{
    while (pane.display() != display || pane.isLoadPending())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

struct Run {
    double milliseconds;
    // In milliseconds, like the other field. A free main thread gives about 5, the ticker's
    // interval.
    double longestGap;
};

Run timeOnce(ImagePreviewPane& pane, const std::vector<NodeRef>& picture, const std::vector<NodeRef>& other,
             const std::filesystem::path& archive)
{
    // Moves the pane off the picture, so that the timed call below is a real change of selection.
    // Events already waiting are handled before the clock starts.
    pane.showSelection(other, archive);
    QCoreApplication::processEvents();

    QElapsedTimer gapClock;
    double longestGap = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, gapClock.nsecsElapsed() / 1e6);
        gapClock.restart();
    });

    QElapsedTimer clock;
    clock.start();
    gapClock.start();
    ticker.start();
    // No tick can fire while this call holds the thread, so the time it blocks counts towards the
    // first gap.
    pane.showSelection(picture, archive);
    waitFor(pane, ImagePreviewPane::Display::picture);
    pane.repaint();  // painted, not merely set
    const double elapsed = clock.nsecsElapsed() / 1e6;
    ticker.stop();
    // The repaint came after the last tick, so the stretch still open is counted here; without
    // this a slow paint would go unseen.
    longestGap = std::max(longestGap, gapClock.nsecsElapsed() / 1e6);
    return {elapsed, longestGap};
}

void screenshot(QWidget& frame, const QString& path)
{
    frame.grab().save(path);
    std::printf("wrote %s\n", qPrintable(path));
}

}  // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication is made, which picks its platform then. A value already set is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    const QStringList arguments = application.arguments();
    int runs = 7;
    QString screenshots;
    // Stops one short of the end so that i + 1 exists; an option in last place, without a value,
    // is ignored.
    for (int i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "--runs")
            runs = arguments[i + 1].toInt();
        else if (arguments[i] == "--screenshots")
            screenshots = arguments[i + 1];
    }

    // Deletes the folder when it goes out of scope, so it has to live as long as the pane reads
    // the archive.
    QTemporaryDir folder;
    QFile notes(folder.path() + "/notes.txt");
    notes.open(QIODevice::WriteOnly);
    notes.write("Shot list for Saturday.\n");
    notes.close();
    const QByteArray photo = jpeg(landscape({6000, 4000}));
    const auto archive = storeInZip(folder.path(), "Lakeside Evening.jpg", photo);
    const NodeRef root = buildTree(readZipDirectory(archive));
    const auto node = [&root](const char* name) { return shareNode(root, root->child(name)); };
    const std::vector<NodeRef> picture{node("Lakeside Evening.jpg")};
    const std::vector<NodeRef> text{node("notes.txt")};

    TypeRegistry registry;
    QWidget frame;
    frame.setAutoFillBackground(true);
    frame.resize(ImagePreviewPane::paneWidth, 470);
    // Declared after its parent, so it is destroyed first and the frame does not delete it a
    // second time.
    ImagePreviewPane pane(&frame);
    pane.setDescriptions(descriptions(registry));
    pane.resize(frame.size());
    // repaint() does nothing on a hidden widget, so the frame has to be shown before the runs.
    frame.show();

    std::vector<Run> results;
    for (int i = 0; i < runs; ++i)
        results.push_back(timeOnce(pane, picture, text, archive));
    // After sorting, front() is the fastest run, back() the slowest and the middle one the median:
    // index 3 of 7.
    std::sort(results.begin(), results.end(), [](const Run& a, const Run& b) { return a.milliseconds < b.milliseconds; });
    double worstGap = 0;
    for (const Run& run : results)
        worstGap = std::max(worstGap, run.longestGap);
    std::printf("6000 x 4000 JPEG (%lld bytes, stored in a ZIP): selection to painted picture\n", static_cast<long long>(photo.size()));
    std::printf("  runs %d  min %.1f ms  median %.1f ms  max %.1f ms  (target 500 ms)\n", runs, results.front().milliseconds,
                results[results.size() / 2].milliseconds, results.back().milliseconds);
    std::printf("  longest main-thread gap while loading: %.1f ms\n", worstGap);
    std::printf("  shown %d x %d, info \"%s\"\n", pane.shownImage().width(), pane.shownImage().height(),
                qPrintable(pane.infoLabelText()));

    if (!screenshots.isEmpty()) {
        QDir().mkpath(screenshots);
        for (const bool dark : {false, true}) {
            QApplication::setPalette(dark ? test::darkPalette() : QApplication::style()->standardPalette());
            const QString scheme = dark ? "dark" : "light";
            pane.showSelection(picture, archive);
            waitFor(pane, ImagePreviewPane::Display::picture);
            screenshot(frame, screenshots + "/pane-picture-" + scheme + ".png");
            pane.showSelection(text, archive);
            screenshot(frame, screenshots + "/pane-icon-" + scheme + ".png");
            pane.showSelection({picture.front(), text.front()}, archive);
            screenshot(frame, screenshots + "/pane-summary-" + scheme + ".png");
            pane.showSelection({}, archive);
            screenshot(frame, screenshots + "/pane-placeholder-" + scheme + ".png");
        }
    }
    // The median decides the exit status; the longest gap is only reported.
    return results[results.size() / 2].milliseconds <= 500 ? 0 : 1;
}
