/*
 * Supplies GUI tests with fixed palettes, plain pictures, widget renderings and a way to wait for
 * asynchronous work. The waiting runs the event loop on the calling thread, so queued signals and
 * timers are delivered meanwhile.
 */
#include "tests/support/GuiFixtures.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageWriter>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

namespace corvale::test {

QPalette lightPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(236, 236, 236));
    palette.setColor(QPalette::WindowText, QColor(28, 28, 30));
    palette.setColor(QPalette::Mid, QColor(206, 206, 206));
    palette.setColor(QPalette::Link, QColor(0, 104, 218));
    palette.setColor(QPalette::Highlight, QColor(10, 130, 255));
    palette.setColor(QPalette::Base, QColor(255, 255, 255));
    return palette;
}

QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(40, 40, 42));
    palette.setColor(QPalette::WindowText, QColor(236, 236, 236));
    palette.setColor(QPalette::Mid, QColor(70, 70, 72));
    palette.setColor(QPalette::Link, QColor(65, 156, 255));
    palette.setColor(QPalette::Highlight, QColor(10, 110, 230));
    palette.setColor(QPalette::Base, QColor(30, 30, 30));
    return palette;
}

std::string pngBytes(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return buffer.data().toStdString();
}

QImage grabbed(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    // A new QImage holds uninitialized pixels, and render without DrawWindowBackground leaves
    // unpainted ones as they are.
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so work finished during the last round still
    // counts as success.
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns early when nothing is pending; the short sleep keeps the loop from
        // using a whole core.
        QThread::msleep(1);
    }
    return true;
}

QString screenshotFolder(const QString& buildFolder)
{
    // A variable that is set but empty counts as unset.
    return qEnvironmentVariableIsEmpty("CORVALE_SCREENSHOT_DIR") ? buildFolder : qEnvironmentVariable("CORVALE_SCREENSHOT_DIR");
}

}  // namespace corvale::test
