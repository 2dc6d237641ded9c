#pragma once

#include <string>

namespace lumf::detail {

/// Keeps `text` as this thread's reason for getLastFailure.
void setLastFailure(std::string text);
void clearLastFailure();

} // namespace lumf::detail
