#pragma once

#include <miravel/utils/ColorMetaData.h>
#include <miravel/utils/Texture.h>

#include <ov/image/Half.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace MIRAVEL::utils {
struct ImageHeader;
}

namespace MIRAVEL::mview {

/// An environment picture: a lat-long float image (row 0 at the +z pole,
/// column 0 at azimuth 0 from +x towards +y) with three or more channels.
struct EnvironmentPicture {
    utils::Texture<float> image;
};

/// One picture loaded from a file with the colour metadata of its header:
/// OpenEXR (".exr") and Radiance (".hdr") pictures as float or half values,
/// every other format as 8-bit values. At most one of the three images
/// holds pixels after `load`. One thread at a time.
class TextureMetaData : public utils::ColorMetaData {
public:
    TextureMetaData() = default;

    /// Default colour metadata and no header names; the images stay.
    void reset() override;
    /// Reads the picture, choosing the reader by the extension (case
    /// ignored): OpenEXR with its chromaticities and channel names (a copy
    /// of the header into `header` when given), Radiance, or the general
    /// 8-bit reader. False, with no pixels and the default metadata, when
    /// the reader fails; the OpenEXR reader's exceptions pass on.
    bool load(
        const std::filesystem::path& path, bool asFloat, utils::ImageHeader* header = nullptr);
    /// Gives every image holding pixels `channelCount` channels, channel i
    /// copied from channel i modulo the old count (grey becomes three equal
    /// channels, four become three by dropping the last).
    void setChannelCount(std::uint64_t channelCount);

    std::vector<std::string> headerNames;
    utils::Texture<float> floatImage;
    utils::Texture<Imath::half> halfImage;
    utils::Texture<unsigned char> byteImage;
};

} // namespace MIRAVEL::mview
