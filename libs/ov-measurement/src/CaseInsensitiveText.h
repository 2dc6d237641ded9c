#pragma once

// Case-insensitive comparison of names (geometry names, instrument model
// texts). Characters are compared after upper-casing each with the global
// locale; ASCII, which nearly every name is, takes a fast path, since these
// comparisons sit in the geometry lookups that imports run over and over.

#include <string_view>

namespace ov::measurement::detail {

/// Equal lengths and equal characters after upper-casing each.
bool equalsIgnoringCase(std::wstring_view a, std::wstring_view b);
/// `text` begins with `prefix`, characters compared as by equalsIgnoringCase.
bool startsWithIgnoringCase(std::wstring_view text, std::wstring_view prefix);
/// `text` ends with `suffix`, characters compared as by equalsIgnoringCase.
bool endsWithIgnoringCase(std::wstring_view text, std::wstring_view suffix);

} // namespace ov::measurement::detail
