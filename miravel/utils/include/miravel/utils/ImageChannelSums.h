#pragma once

#include <ov/image/ImageFwd.h>

#include <vector>

namespace MIRAVEL::utils {

/// The sum of every channel over all texels and layers of `image`, one
/// value per channel (accumulated in double); empty for an empty image.
std::vector<float> sumImageChannels(const ov::Image<float>& image);

} // namespace MIRAVEL::utils
