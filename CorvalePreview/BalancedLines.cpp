#include "CorvalePreview/BalancedLines.h"

#include <QFontMetricsF>

namespace corvale {

QString balancedLines(const QString& text, const QFont& font, qreal widthLimit)
{
    const QFontMetricsF metrics(font);
    const qreal fullWidth = metrics.horizontalAdvance(text);
    if (fullWidth <= widthLimit)
        return text;
    const qreal half = fullWidth * 0.5;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u' ')
            continue;
        const QString before = text.left(i);
        if (metrics.horizontalAdvance(before) < half)
            continue;
        // Only the first space past the middle is tried: a later one would make the lines
        // less even than the label's own wrapping.
        const QString after = text.mid(i + 1);
        if (metrics.horizontalAdvance(before) <= widthLimit && metrics.horizontalAdvance(after) <= widthLimit)
            return before + u'\n' + after;
        return text;
    }
    return text;
}

}  // namespace corvale
