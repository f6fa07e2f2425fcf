#pragma once

#include "ArchiveCore/ArchiveEntry.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace corvale {

// Modification dates as a file manager's list shows them: medium date and short time in the
// user's locale, with "Today", "Yesterday" and "Tomorrow" in place of the date for those
// days of the local calendar.
class DateFormatter {
public:
    explicit DateFormatter(const QLocale& locale = QLocale());

    QString text(const QDateTime& moment) const;
    QString text(ArchiveTime time) const;
    // What a column too narrow for text() shows instead, widest first: the date in numbers
    // with the time ("6/1/20, 12:00 PM"), the medium date alone, the date in numbers alone.
    // Each still names the day and its year ("Today" where text() says it); none repeats
    // another.
    QStringList shorterTexts(const QDateTime& moment) const;
    QStringList shorterTexts(ArchiveTime time) const;

    // The moment that counts as now; a null value (the default) means the clock. Tests pin it.
    void setReferenceNow(const QDateTime& now) { now_ = now; }
    // The medium date alone ("Jan 5, 2024" in American English).
    QString mediumDate(const QDate& date) const;

private:
    QDateTime now() const;
    // "Today", "Yesterday", "Tomorrow", or empty for any other day.
    QString relativeDay(const QDate& date) const;

    QLocale locale_;
    QString dateFormat_;
    QString timeFormat_;
    QString numericDateFormat_;
    QDateTime now_;
};

}  // namespace corvale
