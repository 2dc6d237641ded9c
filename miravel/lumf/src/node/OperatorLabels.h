#pragma once

#include <optional>
#include <string>
#include <utility>

// The labels that pick one resource of a lookup operator. They are scanned
// as a scanf format would ("[%d]", "(%d,%d)"): blanks before a number are
// skipped, it may carry a sign, text after the last number is ignored; a
// number outside the int range makes the label malformed.

namespace lumf::detail {

/// The index of "[i]"; nothing for any other label.
std::optional<int> scanIndexLabel(const std::string& label);

/// The (channel, chunk) of "(channel,chunk)"; nothing for any other label.
std::optional<std::pair<int, int>> scanChannelChunkLabel(const std::string& label);

} // namespace lumf::detail
