#include "DateTimeText.h"

#include <cstdint>
#include <cstdio>

namespace ov::options::detail {

namespace {

using namespace std::chrono;

constexpr int fractionDigits = 7;
constexpr std::int64_t ticksPerSecond = 10'000'000;
constexpr std::int64_t ticksPerDay = 86'400 * ticksPerSecond;

// A time's year needs five digits from year 10000 on; the times of 64-bit
// ticks end in years -27258 and 31197.
constexpr int yearDigits = 5;

// The time `ticksOfDay` into the day `dayCount` days after 1970-01-01, or none
// when that is not a time of 64-bit ticks.
std::optional<DateTime> timeOf(std::int64_t dayCount, std::int64_t ticksOfDay)
{
    // Before 1970 the day's start may lie before the first representable
    // tick while the time itself does not: start from the next day then.
    if (dayCount < 0) {
        ++dayCount;
        ticksOfDay -= ticksPerDay;
    }
    std::int64_t ticks = 0;
    if (__builtin_mul_overflow(dayCount, ticksPerDay, &ticks)
        || __builtin_add_overflow(ticks, ticksOfDay, &ticks))
        return std::nullopt;
    return DateTime(DateTimeTicks(ticks));
}

// Reads the text from left to right, one field at a time.
class DateTimeReader {
public:
    explicit DateTimeReader(const std::wstring& text)
        : m_text(text)
    {
    }

    // One to `maxDigits` decimal digits.
    std::optional<int> number(int maxDigits)
    {
        int value = 0;
        int digits = 0;
        while (digits < maxDigits && atDigit()) {
            value = value * 10 + static_cast<int>(m_text[m_pos] - L'0');
            ++m_pos;
            ++digits;
        }
        if (digits == 0)
            return std::nullopt;
        return value;
    }

    // A number, then the separator that ends its field.
    std::optional<int> field(int maxDigits, wchar_t separator)
    {
        const auto value = number(maxDigits);
        if (!value || !literal(separator))
            return std::nullopt;
        return value;
    }

    bool literal(wchar_t c)
    {
        if (m_pos >= m_text.size() || m_text[m_pos] != c)
            return false;
        ++m_pos;
        return true;
    }

    // Ticks of a fraction whose separator was just read; `maxDigits` digits at
    // most, beyond the seventh ignored.
    DateTimeTicks fraction(int maxDigits)
    {
        std::int64_t ticks = 0;
        int digits = 0;
        while (digits < maxDigits && atDigit()) {
            if (digits < fractionDigits)
                ticks = ticks * 10 + (m_text[m_pos] - L'0');
            ++m_pos;
            ++digits;
        }
        for (; digits < fractionDigits; ++digits)
            ticks *= 10;
        return DateTimeTicks(ticks);
    }

    std::size_t position() const { return m_pos; }

private:
    bool atDigit() const
    {
        return m_pos < m_text.size() && m_text[m_pos] >= L'0' && m_text[m_pos] <= L'9';
    }

    const std::wstring& m_text;
    std::size_t m_pos = 0;
};

} // namespace

std::wstring formatDateTime(DateTime time)
{
    // Split into day and time of day without forming the day's first tick,
    // which lies before the range on the first day of it.
    std::int64_t dayCount = time.time_since_epoch().count() / ticksPerDay;
    std::int64_t ticks = time.time_since_epoch().count() % ticksPerDay;
    if (ticks < 0) {
        ticks += ticksPerDay;
        --dayCount;
    }
    const year_month_day date { sys_days(days(dayCount)) };
    const auto secondsOfDay = ticks / ticksPerSecond;

    const int year = static_cast<int>(date.year());
    char text[64];
    std::snprintf(text, sizeof text, "%s%04d-%02u-%02uT%02d:%02d:%02d.%07lldZ", year < 0 ? "-" : "",
        year < 0 ? -year : year, static_cast<unsigned>(date.month()),
        static_cast<unsigned>(date.day()), static_cast<int>(secondsOfDay / 3600),
        static_cast<int>(secondsOfDay / 60 % 60), static_cast<int>(secondsOfDay % 60),
        static_cast<long long>(ticks % ticksPerSecond));
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

std::optional<DateTime> parseDateTime(const std::wstring& text)
{
    DateTimeReader reader(text);
    const bool negativeYear = reader.literal(L'-');
    const auto yearNumber = reader.field(yearDigits, L'-');
    if (!yearNumber)
        return std::nullopt;
    const auto monthNumber = reader.field(2, L'-');
    if (!monthNumber)
        return std::nullopt;
    const auto dayNumber = reader.field(2, L'T');
    if (!dayNumber)
        return std::nullopt;
    const auto hour = reader.field(2, L':');
    if (!hour)
        return std::nullopt;
    const auto minute = reader.field(2, L':');
    if (!minute)
        return std::nullopt;

    // Seconds take ten characters at most: "ss.fffffff".
    const std::size_t secondsStart = reader.position();
    const auto second = reader.number(2);
    if (!second)
        return std::nullopt;
    DateTimeTicks fraction { 0 };
    if (reader.literal(L'.') || reader.literal(L',')) {
        const auto used = static_cast<int>(reader.position() - secondsStart);
        fraction = reader.fraction(10 - used);
    }
    if (!reader.literal(L'Z'))
        return std::nullopt;

    // std::chrono::year holds no more than 32767.
    if (*yearNumber > static_cast<int>(year::max()))
        return std::nullopt;
    const year_month_day date { year(negativeYear ? -*yearNumber : *yearNumber),
        month(static_cast<unsigned>(*monthNumber)), day(static_cast<unsigned>(*dayNumber)) };
    if (!date.ok() || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    const DateTimeTicks timeOfDay = hours(*hour) + minutes(*minute) + seconds(*second) + fraction;
    return timeOf(sys_days(date).time_since_epoch().count(), timeOfDay.count());
}

} // namespace ov::options::detail
