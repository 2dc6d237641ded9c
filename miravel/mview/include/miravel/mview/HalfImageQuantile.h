#pragma once

#include <ov/image/ImageFwd.h>

#include <ov/image/Half.h>

namespace MIRAVEL::mview {

/// The quantile `q` of all values of the image, every channel alike: the
/// value at position min(N - 1, floor(N q)) of the N values in ascending
/// order, compared as floats. The image must hold at least one value.
float halfImageQuantile(const ov::Image<Imath::half>& image, double q);

} // namespace MIRAVEL::mview
