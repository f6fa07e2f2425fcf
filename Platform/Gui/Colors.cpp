#include "Platform/Gui/Colors.h"

#include <algorithm>

namespace corvale::Colors {

QColor withAlpha(QColor base, double alpha)
{
    base.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return base;
}

QColor label(const QPalette& palette) { return palette.color(QPalette::WindowText); }
QColor secondaryLabel(const QPalette& palette) { return withAlpha(label(palette), 0.50); }
QColor tertiaryLabel(const QPalette& palette) { return withAlpha(label(palette), 0.26); }
QColor quaternaryLabel(const QPalette& palette) { return withAlpha(label(palette), 0.10); }
// The text colour over the window, not Mid: dark styles make Mid nearly the window's colour,
// and a line must show on any scheme.
QColor separator(const QPalette& palette) { return withAlpha(label(palette), isDark(palette) ? 0.24 : 0.16); }
QColor link(const QPalette& palette) { return palette.color(QPalette::Link); }
QColor accent(const QPalette& palette) { return palette.color(QPalette::Highlight); }

bool isDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::WindowText).lightnessF();
}

// The desktop has no named hues; these are the familiar ones, lifted a little on dark
// backgrounds so that they keep their contrast.
QColor systemOrange(const QPalette& palette) { return isDark(palette) ? QColor(255, 159, 10) : QColor(255, 149, 0); }
QColor systemGreen(const QPalette& palette) { return isDark(palette) ? QColor(48, 209, 88) : QColor(52, 199, 89); }
QColor systemRed(const QPalette& palette) { return isDark(palette) ? QColor(255, 69, 58) : QColor(255, 59, 48); }

QColor color(Role role, const QPalette& palette)
{
    switch (role) {
    case Role::label: return label(palette);
    case Role::secondaryLabel: return secondaryLabel(palette);
    case Role::tertiaryLabel: return tertiaryLabel(palette);
    case Role::quaternaryLabel: return quaternaryLabel(palette);
    case Role::separator: return separator(palette);
    case Role::link: return link(palette);
    case Role::accent: return accent(palette);
    case Role::systemOrange: return systemOrange(palette);
    case Role::systemGreen: return systemGreen(palette);
    case Role::systemRed: return systemRed(palette);
    }
    return label(palette);
}

}  // namespace corvale::Colors
