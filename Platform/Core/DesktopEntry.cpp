/*
 * Works out which program a desktop entry starts. execProgram scans the file line by line for the
 * Exec value, has firstExecWord cut out its first word without quotes, and resolves that word to
 * an executable file. No state outlives a call.
 */
#include "Platform/Core/DesktopEntry.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

namespace corvale::DesktopEntry {

QString locate(const QString& fileName)
{
    return QStandardPaths::locate(QStandardPaths::ApplicationsLocation, fileName);
}

// The value "/opt/My App/run" %U, quotes included, gives /opt/My App/run; without quotes the word
// would end at the first space, as /opt/My.
QString firstExecWord(const QString& exec)
{
    // The desktop entry rules: a word is quoted as a whole in double quotes, inside which a
    // backslash escapes the next character.
    const QString text = exec.trimmed();
    QString word;
    if (!text.startsWith(u'"'))
        return text.section(u' ', 0, 0);
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size())
            word += text[++i];
        else if (text[i] == u'"')
            return word;
        else
            word += text[i];
    }
    return {};  // the quote never closed
}

std::optional<QString> execProgram(const QString& entryPath)
{
    QFile file(entryPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QTextStream lines(&file);
    bool inMainGroup = false;
    QString exec;
    while (!lines.atEnd()) {
        const QString line = lines.readLine().trimmed();
        // Each group header sets the flag anew, so Exec lines of other groups, such as desktop
        // actions, are not taken.
        if (line.startsWith(u'['))
            inMainGroup = line == QLatin1String("[Desktop Entry]");
        else if (inMainGroup && line.startsWith(QLatin1String("Exec")) && line.mid(4).trimmed().startsWith(u'='))
            exec = line.section(u'=', 1).trimmed();
    }
    QString program = firstExecWord(exec);
    if (program.isEmpty())
        return std::nullopt;
    // findExecutable returns an empty string when PATH has no match, which the next check turns
    // into none.
    if (!QFileInfo(program).isAbsolute())
        program = QStandardPaths::findExecutable(program);
    if (program.isEmpty() || !QFileInfo(program).isExecutable())
        return std::nullopt;
    return program;
}

}  // namespace corvale::DesktopEntry
