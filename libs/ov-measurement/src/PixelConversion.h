#pragma once

#include <ov/image/Image.h>
#include <ov/measurement/Geometry.h>
#include <ov/measurement/ImageScaling.h>
#include <ov/measurement/geometry/SampleSource.h>

#include <stdexcept>

namespace ov::measurement {

/// Applies the Conversion (a SampleConversion built from a light source) to
/// every pixel of `image` under the pixel's own light source; one factor for
/// the whole image when the geometry's emitter is the same everywhere.
template <typename Conversion> void convertPixels(ov::Image<float>& image, const Geometry& geometry)
{
    if (geometry.hasSpatiallyConstantEmitter()) {
        scaleImage(image, Conversion(*geometry.getEmitter()).factor());
        return;
    }
    const auto rows = geometry.getRows();
    const auto columns = geometry.getColumns();
    if (rows != image.getHeight() || columns != image.getWidth())
        throw std::runtime_error("the sample value does not match its geometry");
    const auto channels = image.getChannels();
    for (std::uint64_t row = 0; row < rows; ++row) {
        for (std::uint64_t column = 0; column < columns; ++column) {
            const float factor = Conversion(*geometry.getEmitter(row, column)).factor();
            float* pixel = image.getData() + image.getElementIndex(column, row, 0, 0);
            for (std::uint64_t channel = 0; channel < channels; ++channel)
                pixel[channel] *= factor;
        }
    }
}

} // namespace ov::measurement
