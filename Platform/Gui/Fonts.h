#pragma once

#include <QFont>

namespace corvale {

// The desktop's fonts as the preview and the application use them. Our sizes are layout
// points, which are device-independent pixels: 13 renders as 13 px. When the desktop's own
// default font is larger than 13 px, every size grows by the same ratio, so the proportions
// between them hold and the user's larger text is honoured.
namespace Fonts {

inline constexpr double systemSize = 13;
inline constexpr double smallSystemSize = 11;
// Nothing is drawn smaller than the smallest text of our layouts (the picture pane's note).
inline constexpr double smallestSize = 10.5;

// Desktop default font size in pixels over 13, never below 1.
double scale();
QFont systemFont();
// The unscaled "system font size" in layout points (13).
double systemFontSize();
QFont smallSystemFont();
double smallSystemFontSize();
// The system family at a size in layout points and a weight, in whole pixels.
QFont sized(double layoutPoints, QFont::Weight weight = QFont::Normal);
// The system family at the system size plus `delta` layout points.
QFont systemSizeDelta(double delta, QFont::Weight weight = QFont::Normal);

}  // namespace Fonts
}  // namespace corvale
