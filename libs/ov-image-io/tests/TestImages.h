#pragma once

#include <ov/image/Image.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace ov::test {

/// A single-layer image of the given values, in storage order.
template <typename T>
Image<T> makeImage(std::uint64_t width, std::uint64_t height, std::uint64_t channels,
    std::initializer_list<T> values)
{
    Image<T> image(width, height, 1, channels);
    std::copy(values.begin(), values.end(), image.getData());
    return image;
}

/// The samples of `image` in storage order; empty when it holds another
/// element type.
template <typename T> std::vector<T> samplesOf(const ImageBase* image)
{
    const auto* typed = dynamic_cast<const Image<T>*>(image);
    if (!typed)
        return {};
    return std::vector<T>(typed->getData(), typed->getData() + typed->getElementCount());
}

} // namespace ov::test
