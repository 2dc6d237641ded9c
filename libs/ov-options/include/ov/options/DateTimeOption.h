#pragma once

#include <ov/options/Export.h>
#include <ov/options/Option.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <ratio>

namespace ov::options {

/// 100-nanosecond ticks, the resolution of the option's times.
using DateTimeTicks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
/// A UTC time: 100 ns ticks since 1970-01-01 00:00:00.
using DateTime = std::chrono::time_point<std::chrono::system_clock, DateTimeTicks>;

/// An optional point in time. Its value text is the UTC time in the form
/// "2021-07-04T09:05:03.2500000Z", or empty without a time. Abstract: a
/// concrete option supplies name, group and clone.
class OV_OPTIONS_EXPORT DateTimeOption : public Option {
public:
    DateTimeOption() = default;
    explicit DateTimeOption(DateTime time);

    std::optional<DateTime> getDateTime() const { return m_time; }
    void setDateTime(DateTime time);
    void resetDateTime();

    LocalizableString getValue() const override;
    OptionNameValue getNameValue() const override;
    bool hasValidValue() const override;
    /// Both hold a time, and the same one to the tick.
    bool isSameValue(const Option& other) const override;
    /// An empty text removes the time; what follows the "Z" is not read.
    bool tryAssign(const OptionNameValue& nameValue) override;
    /// Copies the other's time, or its lack of one.
    bool tryAssign(const Option& other) override;

private:
    std::optional<DateTime> m_time;
};

} // namespace ov::options
