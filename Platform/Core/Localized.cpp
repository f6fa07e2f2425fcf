/*
 * Turns the core's translatable texts into strings for display. localized() takes a verbatim text
 * as it stands; otherwise it writes out each argument, looks the source up under its context and
 * passes both to withArguments(). localizedLines() does this for each line and joins the results.
 */
#include "Platform/Core/Localized.h"

#include "Platform/Core/NumberText.h"
#include "Platform/Core/SizeText.h"

#include <QCoreApplication>
#include <QStringList>

namespace corvale {

namespace {

QString argumentText(const TextArgument& argument, const QLocale& locale)
{
    // No default case, so a compiler can warn when a new Kind is not handled; byteCount leaves the
    // switch for the return below.
    switch (argument.kind) {
    case TextArgument::Kind::name: return QString::fromStdString(argument.name);
    case TextArgument::Kind::count: return numberText(argument.number, locale);
    case TextArgument::Kind::byteCount: break;
    }
    return sizeText(argument.number, locale);
}

}  // namespace

QString localized(const LocalizableText& text, const QLocale& locale)
{
    QString result;
    if (text.isVerbatim()) {
        result = QString::fromStdString(text.verbatimText());
    } else {
        // One pass for all the arguments, as the core does, so that a name holding "%2" stays
        // as it is.
        std::vector<std::string> written;
        for (const TextArgument& argument : text.arguments())
            written.push_back(argumentText(argument, locale).toStdString());
        result = QString::fromStdString(withArguments(QCoreApplication::translate(text.context(), text.source()).toStdString(), written));
    }
    // Works on the finished text and takes one period at most: "Wait..." becomes "Wait..".
    if (text.dropsFinalPeriod() && result.endsWith(u'.'))
        result.chop(1);
    return result;
}

QString localizedLines(const std::vector<LocalizableText>& lines, const QLocale& locale)
{
    QStringList texts;
    for (const LocalizableText& line : lines)
        texts.push_back(localized(line, locale));
    return texts.join(u'\n');
}

}  // namespace corvale
