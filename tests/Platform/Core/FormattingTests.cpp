#include "Platform/Core/DateFormatter.h"
#include "Platform/Core/DisplayVersion.h"
#include "Platform/Core/PercentFormatter.h"
#include "Platform/Core/SizeText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace corvale;

TEST(SizeText, WrapsTheByteCountFormatterAndCapsAtTheSignedMaximum)
{
    constexpr auto signedMax = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    const struct {
        std::uint64_t count;
        const char* expected;
    } rows[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {999, "999 bytes"},
        {1'200'000, "1.2 MB"},
        {signedMax, "9.22 EB"},
        {signedMax + 1, "9.22 EB"},  // would be negative as a signed count
        {std::numeric_limits<std::uint64_t>::max(), "9.22 EB"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(sizeText(row.count).toStdString(), row.expected) << row.count;
}

TEST(PercentFormatter, RoundsToWholePercentWithoutNegativeZero)
{
    const PercentFormatter formatter(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct {
        double fraction;
        const char* expected;
    } rows[] = {
        {-0.63, "-63%"},
        {-0.005, "-1%"},   // the smallest saving shown still reads as a saving
        {-0.0049, "0%"},   // no "-0%"
        {0.0, "0%"},
        {1.0, "100%"},
        {-0.125, "-13%"},  // halves away from zero
    };
    for (const auto& row : rows)
        EXPECT_EQ(formatter.text(row.fraction).toStdString(), row.expected) << row.fraction;
    EXPECT_TRUE(formatter.text(std::numeric_limits<double>::quiet_NaN()).isEmpty());
    EXPECT_TRUE(formatter.text(-std::numeric_limits<double>::infinity()).isEmpty());
}

TEST(PercentFormatter, UsesTheLocalesDigitsAndSign)
{
    const PercentFormatter arabic(QLocale(QLocale::Arabic, QLocale::Egypt));
    const QString text = arabic.text(-0.5);
    EXPECT_FALSE(text.contains(QLatin1String("50"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLocale(QLocale::Arabic, QLocale::Egypt).percent()));
}

class DateFormatterTest : public ::testing::Test {
protected:
    DateFormatterTest() { formatter.setReferenceNow(now); }

    const QDateTime now{QDate(2024, 3, 15), QTime(10, 30)};
    DateFormatter formatter{QLocale(QLocale::English, QLocale::UnitedStates)};
};

TEST_F(DateFormatterTest, NamesTodayYesterdayAndTomorrowByTheLocalCalendar)
{
    const struct {
        QDateTime moment;
        const char* expected;
    } rows[] = {
        {QDateTime(QDate(2024, 3, 15), QTime(0, 0)), "Today at 12:00\u202fAM"},
        {QDateTime(QDate(2024, 3, 14), QTime(23, 59)), "Yesterday at 11:59\u202fPM"},
        {QDateTime(QDate(2024, 3, 16), QTime(9, 5)), "Tomorrow at 9:05\u202fAM"},
        {QDateTime(QDate(2024, 3, 13), QTime(15, 4)), "Mar 13, 2024 at 3:04\u202fPM"},
        {QDateTime(QDate(1999, 12, 31), QTime(8, 0)), "Dec 31, 1999 at 8:00\u202fAM"},
    };
    for (const auto& row : rows) {
        // Qt's English time formats use a narrow no-break space before AM/PM in newer CLDR
        // data and a plain space in older; both are right.
        QString text = formatter.text(row.moment);
        QString expected = QString::fromUtf8(row.expected);
        if (!text.contains(QChar(0x202F)))
            expected.replace(QChar(0x202F), QLatin1Char(' '));
        EXPECT_EQ(text, expected);
    }
}

TEST_F(DateFormatterTest, ArchiveTimesAreShownInLocalTime)
{
    const QDateTime local(QDate(2024, 3, 15), QTime(8, 15));
    EXPECT_EQ(formatter.text(ArchiveTime(local.toSecsSinceEpoch())), formatter.text(local));
    EXPECT_TRUE(formatter.text(ArchiveTime(local.toSecsSinceEpoch())).startsWith(QLatin1String("Today")));
}

TEST_F(DateFormatterTest, MediumDateDropsTheWeekdayAndShortensTheMonth)
{
    const QDate date(2024, 1, 5);
    EXPECT_EQ(formatter.mediumDate(date), QStringLiteral("Jan 5, 2024"));
    const DateFormatter german(QLocale(QLocale::German, QLocale::Germany));
    const QString text = german.mediumDate(date);
    EXPECT_FALSE(text.contains(QLatin1String("Freitag"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("2024"))) << text.toStdString();
}

TEST_F(DateFormatterTest, ShorterFormsKeepTheDayAndTheYear)
{
    const QDateTime june(QDate(2020, 6, 1), QTime(12, 0));
    const DateFormatter plain(QLocale::c());
    const DateFormatter german(QLocale(QLocale::German, QLocale::Germany));
    const struct {
        const DateFormatter* formatter;
        QDateTime moment;
        QStringList expected;
    } rows[] = {
        {&formatter, june, {"6/1/20, 12:00\u202fPM", "Jun 1, 2020", "6/1/20"}},
        // The C locale's short date spells its month; its numbers are ISO's.
        {&plain, june, {"2020-06-01, 12:00", "1 Jun 2020", "2020-06-01"}},
        {&german, june, {"01.06.20, 12:00", german.mediumDate(june.date()), "01.06.20"}},
        {&formatter, QDateTime(QDate(2024, 3, 15), QTime(9, 5)), {"Today, 9:05\u202fAM", "Today"}},
        {&formatter, QDateTime(), {}},
    };
    for (const auto& row : rows) {
        QStringList forms = row.formatter->shorterTexts(row.moment);
        QStringList expected = row.expected;
        for (QString& form : forms)
            form.replace(QChar(0x202F), QLatin1Char(' '));
        for (QString& form : expected)
            form.replace(QChar(0x202F), QLatin1Char(' '));
        EXPECT_EQ(forms, expected) << row.moment.toString().toStdString();
    }
    EXPECT_EQ(formatter.shorterTexts(ArchiveTime(june.toSecsSinceEpoch())), formatter.shorterTexts(june));
}

TEST(DisplayVersion, NamesTheBuildUnlessTheVersionEndsInIt)
{
    const struct {
        const char* version;
        qint64 build;
        const char* expected;
    } rows[] = {
        {"1.4", 131, "1.4 (131)"},
        {"1.4.131", 131, "1.4.131"},
        {"1.2", 97, "1.2 (97)"},
        {"1.2.97", 97, "1.2.97"},
        {"1.0", 0, "1.0 (0)"},  // no build known, though "1.0" ends in ".0"
        {"1.0", 10, "1.0 (10)"},
        {"1.4131", 131, "1.4131 (131)"},  // the build must follow a point
        {"1.4.1131", 131, "1.4.1131 (131)"},
        {"", 7, "7"},  // no version: the build alone, with no space before it
        {" ", 7, "7"},
        {"2.-3", -3, "2.-3"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(displayVersion(QString::fromUtf8(row.version), row.build).toStdString(), row.expected) << row.version;
}
