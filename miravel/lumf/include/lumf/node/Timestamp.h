#pragma once

#include <chrono>
#include <cstdint>
#include <ratio>

namespace lumf {

/// An instant as the material files keep it: 100 ns ticks since
/// 1970-01-01T00:00:00Z.
using Timestamp = std::chrono::time_point<std::chrono::system_clock,
    std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>;

} // namespace lumf
