/*
 * Adds up the interleaved values of an image channel by channel, in double so that small values
 * still count beside a large total.
 */
#include <miravel/utils/ImageChannelSums.h>

#include <ov/image/Image.h>

namespace MIRAVEL::utils {

std::vector<float> sumImageChannels(const ov::Image<float>& image)
{
    const float* values = image.getData();
    // No data gives an empty vector, not zeros.
    if (!values)
        return {};
    const std::uint64_t channels = image.getChannels();
    std::vector<double> sums(channels, 0.0);
    const std::uint64_t count = image.getElementCount();
    for (std::uint64_t i = 0; i < count; ++i)
        sums[i % channels] += double(values[i]);
    return std::vector<float>(sums.begin(), sums.end());
}

} // namespace MIRAVEL::utils
