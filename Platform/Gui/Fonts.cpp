#include "Platform/Gui/Fonts.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace corvale::Fonts {

namespace {

// Points per device-independent pixel on this desktop (0.75 at the usual 96 dpi).
double pointsPerPixel()
{
    double dpi = 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dpi = screen->logicalDotsPerInchY();
    return 72.0 / std::max(dpi, 1.0);
}

}  // namespace

QFont systemFont() { return QGuiApplication::font(); }

double systemFontSize()
{
    const QFont font = systemFont();
    if (font.pointSizeF() > 0)
        return font.pointSizeF();
    return font.pixelSize() * pointsPerPixel();
}

double smallSystemFontSize() { return std::max(1.0, systemFontSize() - 2); }

QFont smallSystemFont()
{
    QFont font = systemFont();
    font.setPointSizeF(smallSystemFontSize());
    return font;
}

QFont sized(double layoutPoints, QFont::Weight weight)
{
    QFont font = systemFont();
    font.setPointSizeF(std::max(1.0, layoutPoints) * pointsPerPixel());
    font.setWeight(weight);
    return font;
}

QFont systemSizeDelta(double delta, QFont::Weight weight)
{
    QFont font = systemFont();
    font.setPointSizeF(std::max(1.0, systemFontSize() + delta));
    font.setWeight(weight);
    return font;
}

}  // namespace corvale::Fonts
