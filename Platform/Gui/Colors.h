#pragma once

#include <QColor>
#include <QPalette>

namespace corvale {

// The system colours of the preview's look, derived from a widget's palette so that they
// follow the desktop's light or dark scheme at paint time. Resolve them while painting,
// never store the result: a palette change then needs nothing but a repaint.
namespace Colors {

enum class Role { label, secondaryLabel, tertiaryLabel, quaternaryLabel, separator, link, accent,
                  systemOrange, systemGreen, systemRed };

QColor color(Role role, const QPalette& palette);

QColor label(const QPalette& palette);            // WindowText
QColor secondaryLabel(const QPalette& palette);   // WindowText at 50 %
QColor tertiaryLabel(const QPalette& palette);    // WindowText at 26 %
QColor quaternaryLabel(const QPalette& palette);  // WindowText at 10 %
QColor separator(const QPalette& palette);        // WindowText at 16 % (24 % when dark)
QColor link(const QPalette& palette);             // Link
QColor accent(const QPalette& palette);           // Highlight
// Fixed hues, a little brighter on a dark background.
QColor systemOrange(const QPalette& palette);
QColor systemGreen(const QPalette& palette);
QColor systemRed(const QPalette& palette);

// A dark scheme: the window is darker than its text.
bool isDark(const QPalette& palette);
// `base` with its alpha replaced (0…1).
QColor withAlpha(QColor base, double alpha);

}  // namespace Colors
}  // namespace corvale
