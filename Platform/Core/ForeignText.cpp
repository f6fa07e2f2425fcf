#include "Platform/Core/ForeignText.h"

namespace corvale::ForeignText {

namespace {

constexpr char16_t firstStrongIsolate = 0x2068;
constexpr char16_t popDirectionalIsolate = 0x2069;

// LRE, RLE, PDF, LRO, RLO and LRI, RLI, FSI, PDI.
bool isDirectionControl(QChar c)
{
    const char16_t code = c.unicode();
    return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

// Line feed, vertical tab, form feed, carriage return, next line, line and paragraph
// separators.
bool isLineBreak(QChar c)
{
    const char16_t code = c.unicode();
    return (code >= 0x0A && code <= 0x0D) || code == 0x85 || code == 0x2028 || code == 0x2029;
}

}  // namespace

QString withoutDirectionControls(const QString& text)
{
    QString clean = text;
    clean.removeIf(isDirectionControl);
    return clean;
}

QString isolated(const QString& text)
{
    // A paragraph's end closes every isolate, and a name in a sentence stays on its line.
    QString line = withoutDirectionControls(text);
    bool rightToLeft = false;
    for (QChar& c : line) {
        if (isLineBreak(c))
            c = u' ';
        rightToLeft = rightToLeft || c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
    }
    // Left-to-right text cannot move ours; it stays as it is, without marks around it.
    if (!rightToLeft)
        return line;
    return QChar(firstStrongIsolate) + line + QChar(popDirectionalIsolate);
}

}  // namespace corvale::ForeignText
