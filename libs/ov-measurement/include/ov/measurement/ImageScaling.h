#pragma once

#include <ov/image/ImageFwd.h>
#include <ov/measurement/Export.h>

namespace ov::measurement {

/// Multiplies every element of the image, all channels alike, by `factor`
/// in place; an empty image stays as it is.
OV_MEASUREMENT_EXPORT void scaleImage(ov::Image<float>& image, float factor);

} // namespace ov::measurement
