/*
 * Checks date texts under the US English system locale, with the month first, a twelve-hour clock
 * and two-digit years. The first test also guards the premise of the year cases, that the locale's
 * short form has no four-digit year.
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
    setenv("LC_ALL", "en_US.UTF-8", 1);
    setenv("TZ", "UTC", 1);
    return true;
}();

using Libraries::View::Helpers::dateTimeFromString;
using Libraries::View::Helpers::dateTimeToString;

} // namespace

TEST(DateTimeText, ShortFormOfTheSystemLocale)
{
    ASSERT_TRUE(localeSet);
    ASSERT_FALSE(QLocale::system()
                     .dateTimeFormat(QLocale::ShortFormat)
                     .contains(QLatin1String("yyyy"), Qt::CaseInsensitive))
        << "the test needs a locale with two-digit years";
    const QDateTime dateTime(QDate(2021, 3, 4), QTime(5, 6, 7));
    EXPECT_EQ(dateTimeToString(dateTime), QStringLiteral("3/4/21 5:06 AM"));
    // The text carries no seconds, so 5:06:07 comes back as 5:06:00.
    EXPECT_EQ(dateTimeFromString(QStringLiteral("3/4/21 5:06 AM")),
        QDateTime(QDate(2021, 3, 4), QTime(5, 6)));
}

TEST(DateTimeText, TwoDigitYearsAreReadFrom1980To2079)
{
    const struct {
        const char* text;
        int year;
    } cases[] = {
        { "1/2/00 1:00 PM", 2000 }, { "1/2/79 1:00 PM", 2079 }, { "1/2/80 1:00 PM", 1980 },
        { "1/2/99 1:00 PM", 1999 }, { "2/29/00 1:00 PM", 2000 }, // 29 February, which 1900 lacks
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        const QDateTime read = dateTimeFromString(QString::fromLatin1(testCase.text));
        // Stops at an unreadable text, because an invalid date has year 0 and comparing that would
        // hide the real cause.
        ASSERT_TRUE(read.isValid());
        EXPECT_EQ(read.date().year(), testCase.year);
    }
}

TEST(DateTimeText, UnreadableTextsGiveNull)
{
    EXPECT_TRUE(dateTimeFromString(QString()).isNull());
    EXPECT_TRUE(dateTimeFromString(QStringLiteral("no date")).isNull());
    // Shaped like a date, but with the month first neither month 13 nor day 45 exists.
    EXPECT_TRUE(dateTimeFromString(QStringLiteral("13/45/21 5:06 AM")).isNull());
}
