/*
 * Copies a run of neighbouring channels from one float image to another, pixel by pixel in storage
 * order. The ranges are checked before the first write, so a refused copy leaves the destination
 * unchanged.
 */
#include <lumf/resource/CopyImageChannels.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace lumf::resource {

namespace {

std::uint64_t pixelCount(const ov::ImageBase& image)
{
    return image.getWidth() * image.getHeight() * image.getDepth();
}

bool channelsFit(std::size_t first, std::size_t count, const ov::ImageBase& image)
{
    // Subtracting avoids the overflow that first + count could have. With 4 channels, first 3 and
    // count 2, the room left is 1 and the range is refused.
    return first <= image.getChannels() && count <= image.getChannels() - first;
}

} // namespace

void copyImageChannels(ov::Image<float>& destination, std::size_t firstDestinationChannel,
    std::size_t firstSourceChannel, std::size_t channelCount, const ov::Image<float>& source)
{
    const std::uint64_t pixels = pixelCount(destination);
    // An empty copy returns before the range checks and so never throws.
    if (pixels == 0 || channelCount == 0)
        return;
    if (!channelsFit(firstDestinationChannel, channelCount, destination)
        || !channelsFit(firstSourceChannel, channelCount, source))
        throw std::out_of_range("Channel range outside the image");
    if (pixelCount(source) < pixels)
        throw std::out_of_range("Source image has fewer pixels than the destination");

    // Channels are interleaved, so stepping one pixel means stepping over all channels of that
    // image.
    const std::size_t destinationStride = destination.getChannels();
    const std::size_t sourceStride = source.getChannels();
    float* to = destination.getData() + firstDestinationChannel;
    const float* from = source.getData() + firstSourceChannel;
    for (std::uint64_t p = 0; p < pixels; ++p, to += destinationStride, from += sourceStride)
        std::copy_n(from, channelCount, to);
}

} // namespace lumf::resource
