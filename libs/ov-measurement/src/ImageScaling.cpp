/*
 * Multiplies the stored values of an image by one factor in place, and leaves an image without
 * data untouched.
 */
#include <ov/measurement/ImageScaling.h>

#include <ov/image/Image.h>

#include <algorithm>
#include <cstddef>

namespace ov::measurement {

void scaleImage(ov::Image<float>& image, float factor)
{
    float* begin = image.getData();
    if (!begin)
        return;
    std::transform(begin, begin + static_cast<std::size_t>(image.getElementCount()), begin,
        [factor](float value) { return value * factor; });
}

} // namespace ov::measurement
