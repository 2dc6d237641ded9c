#pragma once

#include <Imath/ImathMatrix.h>
#include <Imath/ImathVec.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace MIRAVEL::utils {

/// Orders names by their upper-cased characters (classic locale), so names
/// differing only in case are one key.
struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

/// One OpenEXR header attribute kept by value. `textOnly` marks a text
/// rendering of a structured attribute (windows, line order, compression,
/// channel list): informative only, never written back.
struct HeaderAttribute {
    using Value = std::variant<std::string, int, float, double, Imath::V2i, Imath::V2f, Imath::V3i,
        Imath::V3f, Imath::M33f, Imath::M44f>;
    Value value;
    std::int32_t textOnly = 0;
};

/// What an OpenEXR picture's header says beside its pixels, so a picture can
/// be read, processed and written again without losing its description.
/// A plain value type.
struct ImageHeader {
    using XY = std::array<float, 2>;

    /// Every channel of the file read was HALF; on writing, store halves.
    bool storedAsHalf = false;
    /// The channel grouping has no "color" group; on writing, use the
    /// non-colour default channel names.
    bool noColorGroup = false;
    std::map<std::string, HeaderAttribute, CaseInsensitiveLess> attributes;
    /// Width and height of one pixel in millimetres; absent when the file
    /// states none, or a density giving no finite positive size.
    std::optional<XY> pixelSizeMM;
    struct Chromaticities {
        XY red { 0.64f, 0.33f };
        XY green { 0.30f, 0.60f };
        XY blue { 0.15f, 0.06f };
        XY white { 0.3127f, 0.3290f };
        bool present = false;
    } chromaticities;
    std::optional<XY> adoptedNeutral;
    /// The image's channels, in order.
    std::vector<std::string> channelNames;
    /// Group name -> (first channel, one past the last channel).
    std::map<std::string, std::pair<std::size_t, std::size_t>> channelGroups;
    std::array<std::int32_t, 2> dataWindowOrigin { 0, 0 };
    std::array<std::int32_t, 2> dataWindowSize { 0, 0 };
    std::array<std::int32_t, 2> displayWindowOrigin { 0, 0 };
    std::array<std::int32_t, 2> displayWindowSize { 0, 0 };
};

/// Groups channel names: "layer.X" names by their layer; otherwise a leading
/// run of colour channels (R, G, B, A, Y, L) becomes "color" and every other
/// name its own group.
std::map<std::string, std::pair<std::size_t, std::size_t>> groupChannels(
    const std::vector<std::string>& names);

} // namespace MIRAVEL::utils
