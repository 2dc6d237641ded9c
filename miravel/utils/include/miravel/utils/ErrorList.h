#pragma once

#include <ov/image/Half.h>

#include <cstddef>
#include <string>
#include <vector>

namespace MIRAVEL::utils {

/// Ends a parallel loop that collected one message per thread: throws
/// std::runtime_error "<message>: <item>, <item>" with the non-empty items
/// (just "<message>: " when all are empty).
[[noreturn]] void throwWithItemList(std::vector<std::string> items, const char* message);

/// The value of rank min(n - 1, floor(n * x)) (x clamped to [0, 1]) among n
/// half values read `stride` elements apart; 0 for n = 0. Reentrant.
Imath::half quantile(float x, const Imath::half* values, std::size_t n, std::size_t stride);

} // namespace MIRAVEL::utils
