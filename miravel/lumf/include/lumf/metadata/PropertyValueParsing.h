#pragma once

#include <lumf/metadata/LumfPropertyValue.h>

#include <boost/date_time/posix_time/ptime.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace lumf {

// Parsing of text typed by a user or stored as text. Numbers follow one rule:
// the text is reduced to ASCII ('?' for every other character), leading white
// space and at most one '+' are skipped, and the rest must be one whole
// number that fits its type. Nothing here throws but for allocation; no
// shared state but the date-format table, built once.

/// A base-10 int ("-12", " +7"); empty when the text is not one.
std::optional<std::int32_t> parseIntegerText(const std::wstring& text);
/// A float in fixed or exponent form, "inf" and "nan" included; empty when
/// the text is not one or lies outside the float range.
std::optional<float> parseDecimalText(const std::wstring& text);

/// Accepts the integers 0 (false) and 1 (true) only; false for anything else.
bool parseBool(const std::wstring& text, bool& value);

/// Reads a date and time by the formats "%Y-%m-%dT%H:%M:%S", "%Y-%m-%d
/// %H:%M:%S", "%Y/%m/%d %H:%M:%S" and "%d-%m-%Y" (midnight), in this order,
/// each tried only when its separators all occur in the text; what follows
/// the parsed part is not examined. `value` must be not-a-date-time on entry;
/// false (and `value` unchanged) when no format gives a date.
bool parseDateTime(const std::wstring& text, boost::posix_time::ptime& value);

/// Parses user text by metadata type name (any case): "Boolean" gives a bool
/// ("yes"/"true", "no"/"false", else 0/1, else false), "Decimal" a float,
/// "Integer" an int (0 when the text is no number), "String" and
/// "Enumeration" the text. Any other name tries a float, an int, 0/1 and a
/// date (given as its ISO 8601 extended text, logged at "info") before
/// taking the text as it is.
LumfPropertyValue parseValue(const std::wstring& text, const std::wstring& typeName);

} // namespace lumf
