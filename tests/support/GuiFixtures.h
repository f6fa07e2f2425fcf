#pragma once

#include <QImage>
#include <QPalette>

#include <functional>

class QWidget;

namespace corvale::test {

// A light and a dark scheme with distinct colours in every role the controls read, so that a
// control that takes a colour from the wrong role shows it.
QPalette lightPalette();
QPalette darkPalette();

// The widget's own painting on a clear background, without the window fill grab() adds.
QImage grabbed(QWidget& widget);

// Runs the event loop until `done` holds; false when it never did within the time.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 20000);

}  // namespace corvale::test
