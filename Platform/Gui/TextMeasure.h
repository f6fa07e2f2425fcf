#pragma once

#include <QFont>
#include <QString>

namespace corvale {

// Width in layout points of a text drawn on one line in a font (fractional, unrounded).
double textWidth(const QString& text, const QFont& font);
// Height of the font's line box, rounded up to a whole point.
double lineHeight(const QFont& font);
// Cap height and ascender/descender of a font, for placing text by its capitals.
double capHeight(const QFont& font);

}  // namespace corvale
