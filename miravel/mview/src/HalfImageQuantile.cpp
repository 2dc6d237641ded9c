/*
 * Finds the value at a given quantile of a half-float image, with the samples of all channels
 * pooled, on a float copy that can be reordered freely.
 */
#include <miravel/mview/HalfImageQuantile.h>

#include <ov/image/Image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace MIRAVEL::mview {

float halfImageQuantile(const ov::Image<Imath::half>& image, double q)
{
    const std::uint64_t count
        = image.getWidth() * image.getHeight() * image.getDepth() * image.getChannels();
    std::vector<float> values(image.getData(), image.getData() + count);
    // Ten values with q = 0.5 give index 5; q = 1 gives 10, which is capped to 9.
    const auto position = std::min<std::uint64_t>(
        count - 1, static_cast<std::uint64_t>(std::floor(static_cast<double>(count) * q)));
    std::nth_element(
        values.begin(), values.begin() + static_cast<std::ptrdiff_t>(position), values.end());
    return values[position];
}

} // namespace MIRAVEL::mview
