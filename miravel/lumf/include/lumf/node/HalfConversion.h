#pragma once

#include <ov/image/Image.h>

#include <cstddef>
#include <cstdint>

namespace lumf {

/// Makes `out` an image of the same four dimensions as `image` holding every
/// value converted to half precision (nearest, ties to even; beyond the half
/// range: infinity; NaN stays NaN) and returns it. Throws what resizing throws.
ov::Image<Imath::half>& convertImageToHalf(
    const ov::Image<float>& image, ov::Image<Imath::half>& out);

/// The half bit patterns of `count` floats, converted as above.
void convertFloatsToHalfBits(const float* values, std::size_t count, std::uint16_t* halves);

} // namespace lumf
