#pragma once

#include <miravel/utils/Texture.h>

namespace MIRAVEL::mview {

/// An environment picture: a lat-long float image (row 0 at the +z pole,
/// column 0 at azimuth 0 from +x towards +y) with three or more channels.
struct EnvironmentPicture {
    utils::Texture<float> image;
};

} // namespace MIRAVEL::mview
