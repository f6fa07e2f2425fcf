#pragma once

#include <QImage>
#include <QPalette>
#include <QString>

#include <functional>
#include <string>

class QWidget;

namespace corvale::test {

// A light and a dark scheme with distinct colours in every role the controls read, so that a
// control that takes a colour from the wrong role shows it.
QPalette lightPalette();
QPalette darkPalette();

// The widget's own painting on a clear background, without the window fill grab() adds.
QImage grabbed(QWidget& widget);

// Where pictures go: CORVALE_SCREENSHOT_DIR when set, else `buildFolder`, a folder in the
// build tree, which is the builder's own (a shared folder under /tmp belongs to whoever ran
// the tests first).
QString screenshotFolder(const QString& buildFolder);

// A PNG file's bytes: a picture of `size` in one colour.
std::string pngBytes(QSize size, QColor colour);

// Runs the event loop until `done` holds; false when it never did within the time.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 20000);

}  // namespace corvale::test
