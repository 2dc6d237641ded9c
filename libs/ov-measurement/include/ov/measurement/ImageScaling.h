#pragma once

#include <ov/image/ImageFwd.h>

namespace ov::measurement {

/// Multiplies every element of the image, all channels alike, by `factor`
/// in place; an empty image stays as it is.
void scaleImage(ov::Image<float>& image, float factor);

} // namespace ov::measurement
