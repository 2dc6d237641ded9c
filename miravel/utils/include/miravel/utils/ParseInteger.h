#pragma once

#include <optional>
#include <string>

namespace MIRAVEL::utils {

/// The decimal int at the start of `text`: leading white space (C locale)
/// with at most one "+" among it is skipped, then one optional "-" and the
/// digits are read; whatever follows them is ignored. Nothing when there is
/// no digit or the value does not fit 32 bits. Never throws.
std::optional<int> parseInteger(const std::string& text);

} // namespace MIRAVEL::utils
