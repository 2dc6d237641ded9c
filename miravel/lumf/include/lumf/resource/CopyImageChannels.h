#pragma once

#include <ov/image/Image.h>

#include <cstddef>

namespace lumf::resource {

/// For every pixel of `destination` (all layers), copies `channelCount`
/// consecutive channels of the same pixel index of `source`, starting at
/// its channel `firstSourceChannel`, into the destination's channels from
/// `firstDestinationChannel` on. The destination's pixel count drives the
/// loop.
///
/// Throws std::out_of_range "Channel range outside the image" when either
/// channel range does not fit its image, and std::out_of_range "Source image
/// has fewer pixels than the destination" when the source cannot supply
/// every destination pixel; nothing is written then.
void copyImageChannels(ov::Image<float>& destination, std::size_t firstDestinationChannel,
    std::size_t firstSourceChannel, std::size_t channelCount, const ov::Image<float>& source);

} // namespace lumf::resource
