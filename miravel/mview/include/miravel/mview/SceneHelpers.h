#pragma once

#include <ov/image/ImageFwd.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace MIRAVEL::mview {

/// What preparation throws when some objects failed while the rest was
/// prepared.
class PreparedWithErrors : public std::runtime_error {
public:
    explicit PreparedWithErrors(const std::string& message)
        : std::runtime_error(message)
    {
    }
};

/// |n| + 1 sines and cosines around the circle, the last repeating the
/// first; the sign of n sets the direction. Throws std::runtime_error
/// "Failed to allocate memory for circle table".
std::pair<std::vector<float>, std::vector<float>> makeCircleTable(int n);

/// One sum per channel over all pixels; empty for a picture without pixels.
std::vector<float> sumChannels(const ov::Image<float>& picture);

} // namespace MIRAVEL::mview
