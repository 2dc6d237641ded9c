#pragma once

#include <ov/options/DateTimeOption.h>

#include <optional>
#include <string>

namespace ov::options::detail {

// "YYYY-MM-DDThh:mm:ss.fffffffZ" in UTC: the year in at least four digits
// (five from year 10000 on; a "-" before it for years before year 0), seven
// fractional digits. Every time of 64-bit ticks has its text.
std::wstring formatDateTime(DateTime time);

// Reads that form from the start of a text: fields of one or two digits (up
// to five for the year), seconds with an optional fraction, a "." or ","
// before it. Text after the "Z" is not read. None when it doesn't fit, names
// no valid date and time, or a time outside the range of 64-bit ticks; so
// every text `formatDateTime` writes reads back as its time.
std::optional<DateTime> parseDateTime(const std::wstring& text);

} // namespace ov::options::detail
