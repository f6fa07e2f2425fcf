#include "Corvale/WindowFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace corvale::WindowFit {

namespace {

// A title bar at large text, for a window whose frame nobody has measured yet.
constexpr int assumedFrameHeight = 40;

}  // namespace

QSize room(const QWidget* window)
{
    const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QSize frame(0, assumedFrameHeight);
    if (window && window->isVisible())
        frame = window->frameGeometry().size() - window->geometry().size();
    return (screen->availableGeometry().size() - frame).expandedTo(QSize(1, 1));
}

}  // namespace corvale::WindowFit
