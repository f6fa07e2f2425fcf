/*
 * Each function builds its QFontMetricsF from the font alone, so callers need no painter and
 * nothing is cached.
 */
#include "Platform/Gui/TextMeasure.h"

#include <QFontMetricsF>

#include <cmath>

namespace corvale {

double textWidth(const QString& text, const QFont& font)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

double lineHeight(const QFont& font)
{
    return std::ceil(QFontMetricsF(font).height());
}

double capHeight(const QFont& font)
{
    return QFontMetricsF(font).capHeight();
}

}  // namespace corvale
