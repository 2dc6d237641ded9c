/*
 * Checks how date texts are written and read under the German system locale: day first, dots
 * between the parts and two-digit years. The environment is set while the statics are initialised,
 * and the first test asserts the resulting pattern, on which the texts in the other two tests
 * depend. Those tests then read fixed texts, first good ones and then unreadable ones.
 */
#include <Libraries/View/Helpers/DateTimeText.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>

#include <cstdlib>

namespace {

// The locale is read on first use: set it before any test, also when the
// program is run by hand.
const bool localeSet = [] {
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    setenv("TZ", "UTC", 1);
    return true;
}();

using Libraries::View::Helpers::dateTimeFromString;
using Libraries::View::Helpers::dateTimeToString;

} // namespace

TEST(GermanDateTimeText, DayFirstWithTwoDigitYears)
{
    ASSERT_TRUE(localeSet);
    ASSERT_EQ(
        QLocale::system().dateTimeFormat(QLocale::ShortFormat), QStringLiteral("dd.MM.yy HH:mm"));
    // The short form has no seconds, so 05:06:07 is written as 05:06.
    EXPECT_EQ(dateTimeToString(QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7))),
        QStringLiteral("04.03.21 05:06"));
}

TEST(GermanDateTimeText, TwoDigitYearsAreReadFrom1980To2079)
{
    const struct {
        const char* text;
        QDateTime expected;
    } cases[] = {
        { "01.02.79 10:00", QDateTime(QDate(2079, 2, 1), QTime(10, 0)) },
        { "01.02.80 10:00", QDateTime(QDate(1980, 2, 1), QTime(10, 0)) },
        { "01.03.00 00:00", QDateTime(QDate(2000, 3, 1), QTime(0, 0)) },
        // A leap day that 1900 lacks.
        { "29.02.00 12:30", QDateTime(QDate(2000, 2, 29), QTime(12, 30)) },
        { "29.02.84 12:30", QDateTime(QDate(1984, 2, 29), QTime(12, 30)) },
        { "31.12.99 23:59", QDateTime(QDate(1999, 12, 31), QTime(23, 59)) },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        // The first two cases are the window's edges: 79 becomes 2079, the next year, 80, becomes
        // 1980.
        EXPECT_EQ(dateTimeFromString(QString::fromLatin1(testCase.text)), testCase.expected);
    }
}

TEST(GermanDateTimeText, UnreadableTextsGiveNull)
{
    // Wrong in turn: empty, slashes, day 32, no time, 30 February, 29 February 2001, hour 25,
    // one-digit year.
    for (const char* text : { "", "01/02/79 10:00", "32.01.21 10:00", "01.02.79", "30.02.00 10:00",
             "29.02.01 10:00", "29.02.00 25:00", "29.02.4 10:00" }) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(dateTimeFromString(QString::fromLatin1(text)).isNull());
    }
}
