#pragma once

#include <ov/options/DateTimeOption.h>

#include <optional>
#include <string>

namespace ov::options::detail {

// "YYYY-MM-DDThh:mm:ss.fffffffZ" in UTC: the year in at least four digits
// (a "-" before it for years before year 0), seven fractional digits.
std::wstring formatDateTime(DateTime time);

// Reads that form from the start of a text: fields of one or two digits (up
// to four for the year), seconds with an optional fraction, a "." or ","
// before it. Text after the "Z" is not read. None when it doesn't fit or
// names no valid date and time.
std::optional<DateTime> parseDateTime(const std::wstring& text);

} // namespace ov::options::detail
