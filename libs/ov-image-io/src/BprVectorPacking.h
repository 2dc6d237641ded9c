#pragma once

// The 10- and 12-bit packings of 16-bit samples, many samples per step with
// byte shuffles. Each answers how many samples it packed, from the first on,
// and moves `out` past their bytes; the caller packs the rest. Without the
// shuffles (SSSE3) they pack none.

#include <cstddef>
#include <cstdint>

namespace ov::bpr::detail {

std::size_t packTenBitBlocks(const std::uint16_t* samples, std::size_t count, std::uint8_t*& out);
std::size_t packTwelveBitBlocks(
    const std::uint16_t* samples, std::size_t count, std::uint8_t*& out);

} // namespace ov::bpr::detail
