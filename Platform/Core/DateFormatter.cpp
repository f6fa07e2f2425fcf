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

}  // namespace

DateFormatter::DateFormatter(const QLocale& locale)
    : locale_(locale)
    , dateFormat_(mediumDateFormat(locale))
    , timeFormat_(shortTimeFormat(locale))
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

QString DateFormatter::text(const QDateTime& moment) const
{
    if (!moment.isValid())
        return QString();
    const QDateTime local = moment.toLocalTime();
    const qint64 days = now().toLocalTime().date().daysTo(local.date());
    QString day;
    if (days == 0)
        day = QCoreApplication::translate("DateFormatter", "Today");
    else if (days == -1)
        day = QCoreApplication::translate("DateFormatter", "Yesterday");
    else if (days == 1)
        day = QCoreApplication::translate("DateFormatter", "Tomorrow");
    else
        day = mediumDate(local.date());
    const QString time = locale_.toString(local.time(), timeFormat_);
    //: A date (or "Today") and a time of day in a file list: "Jan 5, 2024 at 3:04 PM".
    return QCoreApplication::translate("DateFormatter", "%1 at %2").arg(day, time);
}

QString DateFormatter::text(ArchiveTime time) const
{
    return text(QDateTime::fromSecsSinceEpoch(time.secondsSinceEpoch()));
}

}  // namespace corvale
