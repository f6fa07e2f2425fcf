/*
 * Each font starts as a copy of the application font and gets a scaled pixel size and a weight in
 * sized(), which the named variants call.
 */
#include "Platform/Gui/Fonts.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace corvale::Fonts {

namespace {

// The desktop's default font, in device-independent pixels.
double desktopPixelSize()
{
    const QFont font = QGuiApplication::font();
    // A font set in points reports -1 here and is converted below: 10 pt at 96 dpi gives 13.33 px.
    if (font.pixelSize() > 0)
        return font.pixelSize();
    double dpi = 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dpi = screen->logicalDotsPerInchY();
    return font.pointSizeF() * std::max(dpi, 1.0) / 72.0;
}

}  // namespace

double scale() { return std::max(1.0, desktopPixelSize() / systemSize); }

QFont sized(double layoutPoints, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    // The lower limit applies before scaling: 8 points at scale 2 become 10.5 × 2 = 21 px.
    font.setPixelSize(std::max(1, int(std::lround(std::max(layoutPoints, smallestSize) * scale()))));
    font.setWeight(weight);
    return font;
}

QFont systemFont() { return sized(systemSize); }
double systemFontSize() { return systemSize; }
QFont smallSystemFont() { return sized(smallSystemSize); }
double smallSystemFontSize() { return smallSystemSize; }

QFont systemSizeDelta(double delta, QFont::Weight weight) { return sized(systemSize + delta, weight); }

}  // namespace corvale::Fonts
