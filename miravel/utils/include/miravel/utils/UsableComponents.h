#pragma once

#include <cstdint>

namespace MIRAVEL::utils {

/// Factor components the GPU paths can use, four to a texel:
/// min(stored, requested), both rounded down to a multiple of 4. Throws
/// std::runtime_error "Less than 4 components not allowed" when that is 0.
std::uint64_t usableComponents(std::uint64_t stored, std::uint64_t requested);

} // namespace MIRAVEL::utils
