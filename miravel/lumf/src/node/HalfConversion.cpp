/*
 * Narrows floats to half precision, either as raw 16-bit patterns in a caller's array or as the
 * elements of an image.
 */
#include <lumf/node/HalfConversion.h>

namespace lumf {

void convertFloatsToHalfBits(const float* values, std::size_t count, std::uint16_t* halves)
{
    for (std::size_t i = 0; i < count; ++i)
        halves[i] = Imath::half(values[i]).bits();
}

ov::Image<Imath::half>& convertImageToHalf(
    const ov::Image<float>& image, ov::Image<Imath::half>& out)
{
    // Must come before getData, so that the pointer belongs to the resized buffer.
    out.resizeForOverwrite(image.getDimensions());
    const auto count = static_cast<std::size_t>(image.getElementCount());
    const float* values = image.getData();
    Imath::half* halves = out.getData();
    for (std::size_t i = 0; i < count; ++i)
        halves[i] = Imath::half(values[i]);
    return out;
}

} // namespace lumf
