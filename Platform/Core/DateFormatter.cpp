#include "Platform/Core/DateFormatter.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace corvale {

namespace {

// Qt has long and short date formats but no medium one. The long one without its weekday
// and with abbreviated month names is what other desktops call medium: "Jan 5, 2024",
// "5. Jan. 2024".
// A short time names hours and minutes; some locales (the C locale among them) put seconds
// into their short format, which a list column has no room for.
QString shortTimeFormat(const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    static const QRegularExpression seconds(QStringLiteral("[:.]ss?"));
    format.remove(seconds);
    return format;
}

QString mediumDateFormat(const QLocale& locale)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression leadingWeekday(QStringLiteral("^\\s*dddd[,.]?\\s*"));
    static const QRegularExpression trailingWeekday(QStringLiteral("[,.]?\\s*dddd\\s*$"));
    static const QRegularExpression innerWeekday(QStringLiteral("dddd[,.]?\\s*"));
    format.remove(leadingWeekday);
    format.remove(trailingWeekday);
    format.remove(innerWeekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return format.trimmed();
}

// The locale's short date, when it is all numbers ("M/d/yy", "dd.MM.yy"); a locale that spells
// its month even there (the C locale's "d MMM yyyy") gets the ISO form, the shortest that
// still says which day of which year.
QString numericDateFormat(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    if (format.contains(QLatin1String("MMM")) || format.contains(QLatin1String("ddd")))
        return QStringLiteral("yyyy-MM-dd");
    return format;
}

}  // namespace

DateFormatter::DateFormatter(const QLocale& locale)
    : locale_(locale)
    , dateFormat_(mediumDateFormat(locale))
    , timeFormat_(shortTimeFormat(locale))
    , numericDateFormat_(numericDateFormat(locale))
{
}

QDateTime DateFormatter::now() const
{
    return now_.isValid() ? now_ : QDateTime::currentDateTime();
}

QString DateFormatter::mediumDate(const QDate& date) const
{
    return locale_.toString(date, dateFormat_);
}

QString DateFormatter::relativeDay(const QDate& date) const
{
    switch (now().toLocalTime().date().daysTo(date)) {
    case 0: return QCoreApplication::translate("Platform", "Today");
    case -1: return QCoreApplication::translate("Platform", "Yesterday");
    case 1: return QCoreApplication::translate("Platform", "Tomorrow");
    default: return QString();
    }
}

QString DateFormatter::text(const QDateTime& moment) const
{
    if (!moment.isValid())
        return QString();
    const QDateTime local = moment.toLocalTime();
    QString day = relativeDay(local.date());
    if (day.isEmpty())
        day = mediumDate(local.date());
    const QString time = locale_.toString(local.time(), timeFormat_);
    //: A date (or "Today") and a time of day in a file list: "Jan 5, 2024 at 3:04 PM".
    return QCoreApplication::translate("Platform", "%1 at %2").arg(day, time);
}

QString DateFormatter::text(ArchiveTime time) const
{
    return text(QDateTime::fromSecsSinceEpoch(time.secondsSinceEpoch()));
}

QStringList DateFormatter::shorterTexts(const QDateTime& moment) const
{
    if (!moment.isValid())
        return {};
    const QDateTime local = moment.toLocalTime();
    const QString relative = relativeDay(local.date());
    const QString numeric = relative.isEmpty() ? locale_.toString(local.date(), numericDateFormat_) : relative;
    const QString medium = relative.isEmpty() ? mediumDate(local.date()) : relative;
    const QString time = locale_.toString(local.time(), timeFormat_);
    //: A date in numbers (or "Today") and a time of day in a narrow file-list column: "6/1/20, 3:04 PM".
    const QString numericWithTime = QCoreApplication::translate("Platform", "%1, %2").arg(numeric, time);
    QStringList forms;
    for (const QString& form : {numericWithTime, medium, numeric}) {
        if (!forms.contains(form))
            forms.push_back(form);
    }
    return forms;
}

QStringList DateFormatter::shorterTexts(ArchiveTime time) const
{
    return shorterTexts(QDateTime::fromSecsSinceEpoch(time.secondsSinceEpoch()));
}

}  // namespace corvale
