#pragma once

#include <cstdint>
#include <string>

namespace lumf::detail {

/// Keeps `text` as this thread's reason for getLastFailure.
void setLastFailure(std::string text);
void clearLastFailure();

/// How many reasons this thread has kept so far: a caller that compares the
/// counts before and after a call tells whether that call kept its own.
std::uint64_t lastFailuresKept();

} // namespace lumf::detail
