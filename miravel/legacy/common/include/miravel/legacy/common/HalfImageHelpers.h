#pragma once

#include <ov/image/Half.h>

#include <cstdint>

namespace ov {
template <typename T> class Image;
} // namespace ov

// Half-float image operations of the car-paint flake textures.
namespace MIRAVEL::carpaint {

/// `destination` becomes (source width / 2) x (source height / 2) x 1 layer
/// of the source's channels (a last odd column or row is dropped), each
/// pixel the mean of its 2 x 2 source block, summed in half precision in the
/// order top-left, top-right, bottom-left, bottom-right. `destination` must
/// not be `source`.
void halveImage(const ov::Image<Imath::half>& source, ov::Image<Imath::half>& destination);

/// Copies every row of `source` (layer 0) into `destination` at column `x`
/// and row `y` + i, or at row (destination height - 1 - y - i) with
/// `bottomUp`. Nothing for an empty source. Throws
/// ov::ErrorOf<std::invalid_argument> when the channel counts differ and
/// ov::ErrorOf<std::out_of_range> when the rows do not fit the destination.
void copyRowsInto(ov::Image<Imath::half>& destination, std::uint64_t x, std::uint64_t y,
    const ov::Image<Imath::half>& source, bool bottomUp);

} // namespace MIRAVEL::carpaint
