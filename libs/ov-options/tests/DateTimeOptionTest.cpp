/*
 * Checks the conversion between times and their UTC texts, with ticks of 100 nanoseconds. Writing
 * always gives seven fraction digits, while reading accepts some looser forms; a refused text must
 * leave the old time in place. Further tests cover both ends of the 64-bit tick range and the
 * state without a time, which can be written, read and copied like a value but is not equal to
 * itself.
 */
#include "TestOptions.h"

#include <ov/options/DateTimeOption.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>

namespace ov::options {
namespace {

using namespace std::chrono;
using testing::TestOption;
using TimeOption = TestOption<DateTimeOption>;

// Builds a time from a calendar date and an offset from midnight; without the offset it is
// midnight itself.
DateTime at(year_month_day date, DateTimeTicks timeOfDay = DateTimeTicks(0))
{
    return DateTime(sys_days(date)) + timeOfDay;
}

TEST(DateTimeOption, TextOfATime)
{
    // Times before 1970 have negative tick counts. The last tick of 1969 is -1, and rounding it
    // toward zero would put it on the wrong day, so the split into day and time has to round down.
    // The year 999 checks the padding to four digits.
    const std::pair<DateTime, const wchar_t*> cases[] = {
        { at(2021y / July / 4, 9h + 5min + 3s + 250ms), L"2021-07-04T09:05:03.2500000Z" },
        { at(1970y / January / 1), L"1970-01-01T00:00:00.0000000Z" },
        { at(1969y / December / 31, 23h + 59min + 59s + DateTimeTicks(9999999)),
            L"1969-12-31T23:59:59.9999999Z" },
        { at(1601y / January / 1, DateTimeTicks(1)), L"1601-01-01T00:00:00.0000001Z" },
        { at(2000y / February / 29, 12h), L"2000-02-29T12:00:00.0000000Z" },
        { at(999y / May / 6), L"0999-05-06T00:00:00.0000000Z" },
    };
    for (const auto& [time, text] : cases) {
        TimeOption option(L"G", L"N", time);
        EXPECT_EQ(option.getNameValue().value, text);
        EXPECT_EQ(option.getValue().untranslated(), text);

        TimeOption back(L"G", L"N");
        EXPECT_TRUE(back.tryAssign(OptionNameValue { L"G/N", text })) << text;
        EXPECT_EQ(back.getDateTime(), time) << text;
    }
}

TEST(DateTimeOption, AcceptedTexts)
{
    const DateTime noon = at(2021y / July / 4, 12h);
    // Fraction digits count from the left, so ".25" means 250 ms and not 25 ticks. The fraction
    // may be absent, may follow a comma, or may be a bare point that counts as zero. Digits need
    // no leading zeros, and text after the "Z" is ignored.
    const std::pair<const wchar_t*, DateTime> cases[] = {
        { L"2021-07-04T09:05:03Z", at(2021y / July / 4, 9h + 5min + 3s) },
        { L"2021-07-04T09:05:03Z trailing", at(2021y / July / 4, 9h + 5min + 3s) },
        { L"2021-07-04T09:05:03.25Z", at(2021y / July / 4, 9h + 5min + 3s + 250ms) },
        { L"2021-7-4T9:5:3Z", at(2021y / July / 4, 9h + 5min + 3s) },
        { L"2021-07-04T09:05:03,5Z", at(2021y / July / 4, 9h + 5min + 3s + 500ms) },
        { L"2021-07-04T12:00:00.Z", noon },
    };
    for (const auto& [text, expected] : cases) {
        TimeOption option(L"G", L"N");
        EXPECT_TRUE(option.tryAssign(OptionNameValue { L"G/N", text })) << text;
        EXPECT_EQ(option.getDateTime(), expected) << text;
    }
}

TEST(DateTimeOption, RefusedTextsKeepTheOldTime)
{
    const DateTime old = at(2000y / January / 1);
    // The cases cover a missing "T", "Z", date or time, and fields out of range, such as hour 24,
    // second 60 or 29 February in 2021, which is no leap year. They also cover an eighth fraction
    // digit, a leading space, a lower-case "z" and a full-width digit.
    for (const wchar_t* text : { L"2021-07-04 09:05:03Z", L"2021-07-04T09:05:03", L"2021-07-04",
             L"T09:05:03Z", L"2021-13-04T09:05:03Z", L"2021-02-29T09:05:03Z",
             L"2021-07-04T24:00:00Z", L"2021-07-04T09:60:00Z", L"2021-07-04T09:05:60Z",
             L"2021-07-04T09:05:03.12345678Z", L"120210-07-04T09:05:03Z", L" 2021-07-04T09:05:03Z",
             L"2021-07-04T09:05:03z", L"\uff12021-07-04T09:05:03Z", L"garbage" }) {
        TimeOption option(L"G", L"N", old);
        EXPECT_FALSE(option.tryAssign(OptionNameValue { L"G/N", text })) << text;
        EXPECT_EQ(option.getDateTime(), old) << text;
    }
}

// The 64-bit ticks reach from 29228 years before 1970 to 29227 after: every
// such time has a text, and that text reads back as the time.
TEST(DateTimeOption, EveryRepresentableTimeHasAText)
{
    using Limits = std::numeric_limits<std::int64_t>;
    // The smallest count has no positive counterpart in 64 bits, so code that negates it would
    // overflow; the next count can be negated, which is why both are tested. The smallest count
    // ends in 4775808 ticks below a whole second, so rounding down leaves 10000000 - 4775808 =
    // 5224192 as its fraction. The last two cases cover a five-digit year and a negative year
    // padded to four digits.
    const std::pair<DateTime, const wchar_t*> cases[] = {
        { DateTime(DateTimeTicks(Limits::min())), L"-27258-04-19T21:11:54.5224192Z" },
        { DateTime(DateTimeTicks(Limits::min() + 1)), L"-27258-04-19T21:11:54.5224193Z" },
        { DateTime(DateTimeTicks(Limits::max())), L"31197-09-14T02:48:05.4775807Z" },
        { at(9999y / December / 31, 23h + 59min + 59s + DateTimeTicks(9999999)),
            L"9999-12-31T23:59:59.9999999Z" },
        { at(10000y / January / 1), L"10000-01-01T00:00:00.0000000Z" },
        { at(year(-1) / March / 1), L"-0001-03-01T00:00:00.0000000Z" },
    };
    for (const auto& [time, text] : cases) {
        TimeOption option(L"G", L"N", time);
        EXPECT_EQ(option.getNameValue().value, text);

        TimeOption back(L"G", L"N");
        EXPECT_TRUE(back.tryAssign(OptionNameValue { L"G/N", text })) << text;
        EXPECT_EQ(back.getDateTime(), time) << text;
    }

    // One tick beyond either end, and years no 64-bit time reaches, are refused.
    const DateTime old = at(2000y / January / 1);
    // The first two texts differ by one tick from the limits above, so the range check has to
    // include the fraction. Year 32767 is the largest that std::chrono::year can hold and 32768
    // the first beyond it, so neither a wrapped year nor a wrapped tick count may pass as a valid
    // time.
    for (const wchar_t* text : { L"-27258-04-19T21:11:54.5224191Z",
             L"31197-09-14T02:48:05.4775808Z", L"-30000-01-01T00:00:00Z", L"32767-01-01T00:00:00Z",
             L"32768-01-01T00:00:00Z", L"99999-01-01T00:00:00Z" }) {
        TimeOption option(L"G", L"N", old);
        EXPECT_FALSE(option.tryAssign(OptionNameValue { L"G/N", text })) << text;
        EXPECT_EQ(option.getDateTime(), old) << text;
    }
}

TEST(DateTimeOption, NoTime)
{
    TimeOption option(L"G", L"N");
    EXPECT_FALSE(option.hasValidValue());
    EXPECT_EQ(option.getNameValue().value, L"");
    EXPECT_EQ(option.getValue().untranslated(), L"");
    // Empty text is accepted and not treated as malformed, because it is what an option without a
    // time writes.
    EXPECT_TRUE(option.tryAssign(OptionNameValue { L"G/N", L"" }));
    EXPECT_FALSE(option.getDateTime());

    // Repeated with a time present, since the check above would also pass if the empty text were
    // accepted but ignored.
    option.setDateTime(at(2021y / July / 4));
    EXPECT_TRUE(option.tryAssign(OptionNameValue { L"G/N", L"" }));
    EXPECT_FALSE(option.getDateTime());
}

TEST(DateTimeOption, ComparingAndCopyingTimes)
{
    TimeOption withTime(L"G", L"N", at(2021y / July / 4));
    TimeOption alsoWithTime(L"G", L"N", at(2021y / July / 4));
    TimeOption without(L"G", L"N");
    TimeOption alsoWithout(L"G", L"N");

    EXPECT_TRUE(withTime.isSameValue(alsoWithTime));
    alsoWithTime.setDateTime(at(2021y / July / 4, DateTimeTicks(1)));
    EXPECT_FALSE(withTime.isSameValue(alsoWithTime)); // to the tick
    // Two options without a time do not count as having the same value, so callers cannot use
    // isSameValue() to find out that both are empty.
    EXPECT_FALSE(without.isSameValue(alsoWithout));
    EXPECT_FALSE(withTime.isSameValue(without));
    EXPECT_FALSE(without.isSameValue(withTime));

    // Copying from an option without a time is allowed and removes the time.
    EXPECT_TRUE(withTime.tryAssign(without));
    EXPECT_FALSE(withTime.getDateTime());
    // The source lies one tick after midnight, so the comparison below also shows that copying
    // keeps the full precision.
    EXPECT_TRUE(without.tryAssign(alsoWithTime));
    EXPECT_EQ(without.getDateTime(), alsoWithTime.getDateTime());
    without.resetDateTime();
    EXPECT_FALSE(without.hasValidValue());
}

} // namespace
} // namespace ov::options
