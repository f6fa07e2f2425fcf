#pragma once

#include <QFont>
#include <QString>

namespace corvale {

// A text wider than `widthLimit` in `font` becomes two lines of similar width, split at the
// first space past half its width; it stays whole when either half would still be too wide,
// so that the label's own wrapping takes over.
QString balancedLines(const QString& text, const QFont& font, qreal widthLimit);

}  // namespace corvale
