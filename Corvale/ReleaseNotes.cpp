#include "Corvale/ReleaseNotes.h"

#include "Corvale/AppText.h"
#include "Platform/Core/DisplayVersion.h"
#include "Platform/Core/ForeignText.h"
#include "Platform/Gui/Fonts.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

namespace corvale::ReleaseNotes {

namespace {

QTextCharFormat textFormat(double size, QFont::Weight weight)
{
    QTextCharFormat format;
    format.setFont(Fonts::sized(size, weight));
    return format;
}

// Expects a line already trimmed by lines(). A bullet marker with no text after it therefore
// arrives as "-" and is written as plain text.
void appendLine(QTextCursor& cursor, const QString& line)
{
    QTextBlockFormat block;
    if (line.startsWith(QLatin1Char('#'))) {
        QString heading = line;
        // "## News" becomes "News"; a line of nothing but "#" leaves an empty heading block.
        while (heading.startsWith(QLatin1Char('#')))
            heading.remove(0, 1);
        cursor.insertBlock(block, textFormat(12, QFont::DemiBold));
        cursor.insertText(heading.trimmed());
    } else if (line.startsWith(QLatin1String("- ")) || line.startsWith(QLatin1String("* "))) {
        // Wrapped lines start under the text, not under the bullet.
        block.setLeftMargin(bulletIndent);
        // The negative indent cancels the margin for the first line: the bullet starts at 0 and
        // wrapped lines at 12.
        block.setTextIndent(-bulletIndent);
        cursor.insertBlock(block, textFormat(12, QFont::Normal));
        cursor.insertText(QStringLiteral("\u2022  ") + line.mid(2));
    } else {
        cursor.insertBlock(block, textFormat(12, QFont::Normal));
        cursor.insertText(line);
    }
}

void appendRelease(QTextCursor& cursor, const UpdateRelease& release, const QColor& critical, bool first)
{
    QTextBlockFormat heading;
    if (!first)
        heading.setTopMargin(releaseSpacing);
    const QTextCharFormat headingText = textFormat(13, QFont::DemiBold);
    if (first) {
        cursor.setBlockFormat(heading);
        cursor.setBlockCharFormat(headingText);
    } else {
        cursor.insertBlock(heading, headingText);
    }
    cursor.insertText(AppText::tr("Version %1")
                          .arg(ForeignText::isolated(displayVersion(release.version, release.build))),
                      headingText);
    if (release.critical) {
        cursor.insertText(QStringLiteral("  "), headingText);
        QTextCharFormat mark = textFormat(10, QFont::Bold);
        mark.setForeground(critical);
        cursor.insertText(AppText::tr("CRITICAL"), mark);
    }
    for (const QString& line : lines(release.notes))
        appendLine(cursor, line);
}

}  // namespace

QStringList lines(const QString& notes)
{
    // Line feed, carriage return, vertical tab, form feed, next line, line and paragraph
    // separators: each ends a line, so "\r\n" leaves an empty line, which goes.
    static const QRegularExpression lineBreak(QStringLiteral("[\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]"));
    QStringList result;
    for (const QString& line : notes.split(lineBreak)) {
        // No line breaks are left in a line, so trimmed() takes only the spaces and tabs.
        // The server's direction controls would reorder our own words around them.
        const QString trimmed = ForeignText::withoutDirectionControls(line).trimmed();
        if (!trimmed.isEmpty())
            result.append(trimmed);
    }
    return result;
}

void render(QTextDocument& document, const QList<UpdateRelease>& releases, const QColor& critical)
{
    document.clear();
    // A line without a break opportunity (a long address, a row of symbols) wraps anywhere
    // rather than running out of the box.
    QTextOption wrapping = document.defaultTextOption();
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(wrapping);
    QTextCursor cursor(&document);
    for (qsizetype i = 0; i < releases.size(); ++i)
        appendRelease(cursor, releases[i], critical, i == 0);
}

}  // namespace corvale::ReleaseNotes
