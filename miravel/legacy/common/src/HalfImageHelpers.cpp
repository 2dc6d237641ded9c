/*
 * Builds reduced levels of half-float images and places one image inside another. Reduction
 * averages blocks of 2 x 2 texels and sizes its destination itself, whereas the row copy writes
 * into a destination that must already be large enough and have the same channel count.
 */
#include <miravel/legacy/common/HalfImageHelpers.h>

#include <ov/base/Error.h>
#include <ov/image/Image.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace MIRAVEL::carpaint {

void halveImage(const ov::Image<Imath::half>& source, ov::Image<Imath::half>& destination)
{
    // Integer division drops an odd last column or row: a 5 x 4 source gives 2 x 2, and a source
    // one texel wide gives width 0.
    const std::uint64_t width = source.getWidth() / 2;
    const std::uint64_t height = source.getHeight() / 2;
    const std::uint64_t channels = source.getChannels();
    destination.resize({ width, height, 1, channels });
    const Imath::half quarter(0.25f);
    for (std::uint64_t y = 0; y < height; ++y)
        for (std::uint64_t x = 0; x < width; ++x) {
            const Imath::half* block[4]
                = { source.texel(2 * x, 2 * y, 0), source.texel(2 * x + 1, 2 * y, 0),
                      source.texel(2 * x, 2 * y + 1, 0), source.texel(2 * x + 1, 2 * y + 1, 0) };
            Imath::half* out = destination.texel(x, y, 0);
            for (std::uint64_t k = 0; k < channels; ++k) {
                // Every partial sum rounds to half, as the flake atlas
                // levels were always made.
                Imath::half sum(0.0f);
                // Since each step rounds, the order of the four samples can change the last bit of
                // the result.
                for (const Imath::half* sample : block)
                    sum = Imath::half(float(sum) + float(quarter) * float(sample[k]));
                out[k] = sum;
            }
        }
}

void copyRowsInto(ov::Image<Imath::half>& destination, std::uint64_t x, std::uint64_t y,
    const ov::Image<Imath::half>& source, bool bottomUp)
{
    if (source.isEmpty())
        return;
    const std::uint64_t rows = source.getHeight();
    if (source.getChannels() != destination.getChannels())
        throw ov::ErrorOf<std::invalid_argument>(
            "copyRowsInto: " + std::to_string(source.getChannels()) + " source channels for "
            + std::to_string(destination.getChannels()) + " destination channels");
    // Subtracting after the first comparison avoids x + width, which could wrap around in unsigned
    // arithmetic and pass the test.
    const bool fitsAcross
        = x <= destination.getWidth() && source.getWidth() <= destination.getWidth() - x;
    const bool fitsDown = y <= destination.getHeight() && rows <= destination.getHeight() - y;
    if (!fitsAcross || !fitsDown)
        throw ov::ErrorOf<std::out_of_range>("copyRowsInto: " + std::to_string(source.getWidth())
            + " x " + std::to_string(rows) + " rows at (" + std::to_string(x) + ", "
            + std::to_string(y) + ") exceed " + std::to_string(destination.getWidth()) + " x "
            + std::to_string(destination.getHeight()));
    const std::uint64_t rowValues = source.getWidth() * source.getChannels();
    for (std::uint64_t i = 0; i < rows; ++i) {
        // Bottom-up counts y from the last row: with height 8 and y = 2, source rows 0 and 1 land
        // in rows 5 and 4. The fit check above keeps this subtraction from going below zero.
        const std::uint64_t row = bottomUp ? destination.getHeight() - 1 - y - i : y + i;
        std::copy_n(source.texel(0, i, 0), rowValues, destination.texel(x, row, 0));
    }
}

} // namespace MIRAVEL::carpaint
