#include <Libraries/View/Helpers/DateTimeText.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>

#include <cstdlib>

namespace {

// The locale is read on first use: set it before any test, also when the
// program is run by hand.
const bool localeSet = [] {
    setenv("LC_ALL", "en_GB.UTF-8", 1);
    setenv("TZ", "UTC", 1);
    return true;
}();

using Libraries::View::Helpers::dateTimeFromString;
using Libraries::View::Helpers::dateTimeToString;

} // namespace

TEST(BritishDateTimeText, FourDigitYearsRoundTripAtMinutePrecisionUnchanged)
{
    ASSERT_TRUE(localeSet);
    ASSERT_EQ(
        QLocale::system().dateTimeFormat(QLocale::ShortFormat), QStringLiteral("dd/MM/yyyy HH:mm"));
    // With four-digit years no year window applies, not even to years
    // before 1980.
    const QDateTime cases[] = {
        QDateTime(QDate(1979, 2, 1), QTime(10, 0, 42)),
        QDateTime(QDate(1850, 12, 31), QTime(23, 59)),
        QDateTime(QDate(2079, 2, 1), QTime(0, 1)),
        QDateTime(QDate(2024, 2, 29), QTime(12, 30, 5)),
    };
    for (const QDateTime& dateTime : cases) {
        const QString text = dateTimeToString(dateTime);
        SCOPED_TRACE(text.toStdString());
        const QTime minutes(dateTime.time().hour(), dateTime.time().minute());
        EXPECT_EQ(dateTimeFromString(text), QDateTime(dateTime.date(), minutes));
    }
    EXPECT_EQ(dateTimeToString(cases[0]), QStringLiteral("01/02/1979 10:00"));
}
