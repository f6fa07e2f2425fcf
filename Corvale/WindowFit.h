#pragma once

#include <QSize>

class QWidget;

namespace corvale {

// How much room a window of ours may take: the available area of the screen it opens on (the
// primary one before it has one), less the frame the window manager puts around it. The frame
// is known once the window has been shown; before that a title bar's height is set aside.
namespace WindowFit {

QSize room(const QWidget* window);

}  // namespace WindowFit
}  // namespace corvale
