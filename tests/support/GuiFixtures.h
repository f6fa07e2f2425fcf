#pragma once

#include <QImage>
#include <QPalette>

class QWidget;

namespace corvale::test {

// A light and a dark scheme with distinct colours in every role the controls read, so that a
// control that takes a colour from the wrong role shows it.
QPalette lightPalette();
QPalette darkPalette();

// The widget's own painting on a clear background, without the window fill grab() adds.
QImage grabbed(QWidget& widget);

}  // namespace corvale::test
