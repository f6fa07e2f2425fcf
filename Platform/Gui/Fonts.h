#pragma once

#include <QFont>

namespace corvale {

// The desktop's fonts as the preview uses them. The system font is the application font and
// its point size the "system font size"; the small system font is two points smaller.
// Fixed sizes in our layouts are layout points = device-independent pixels, so sized()
// builds a font by pixel height rather than by typographic points.
namespace Fonts {

QFont systemFont();
double systemFontSize();
QFont smallSystemFont();
double smallSystemFontSize();
// The system family at a size in layout points (device-independent pixels) and a weight.
QFont sized(double layoutPoints, QFont::Weight weight = QFont::Normal);
// The system family at the system size plus `delta` typographic points.
QFont systemSizeDelta(double delta, QFont::Weight weight = QFont::Normal);

}  // namespace Fonts
}  // namespace corvale
