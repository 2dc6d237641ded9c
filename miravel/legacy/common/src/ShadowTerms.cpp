/*
 * Computes the shadow terms that the model classes share and lays their tables out as an image. A
 * light direction is mapped to a square table by a parabolic projection, and tableLookup turns it
 * into four cells and weights that addTableShadow blends. addPolynomialShadow needs no table.
 * packTables writes cells in the same column + res · row order that the lookup reads, so the two
 * must change together.
 */
#include "ShadowTerms.h"

#include <ov/base/Error.h>
#include <ov/image/Image.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace MIRAVEL::legacy::common::shadow {

namespace {

/// Keeps a shadowed value from reaching 0 where the colour or cosine does.
constexpr float shadowFloor = 0.002f;

/// Parabolic coordinate of one axis in table cells, clamped to the table.
float tableCoordinate(float axis, float z, int res)
{
    // Subtracting 0.5 puts whole numbers on cell centres: with res = 5, a light at (0, 0, 1) gives
    // 0.5 · 5 - 0.5 = 2, the middle cell. z must stay above -1, where the divisor becomes zero.
    const float position = (axis / (z + 1.0f) * 0.5f + 0.5f) * static_cast<float>(res) - 0.5f;
    // A light at (1, 0, 0) gives 4.5 with res = 5 and is pulled back to 4, the last cell.
    return std::clamp(position, 0.0f, static_cast<float>(res - 1));
}

} // namespace

TableLookup tableLookup(int res, const float* light)
{
    const float px = tableCoordinate(light[0], light[2], res);
    const float py = tableCoordinate(light[1], light[2], res);
    // The clamp has ruled out negative positions, so truncation is the same as rounding down.
    const int ix = static_cast<int>(px);
    const int iy = static_cast<int>(py);
    const float fx = px - static_cast<float>(ix);
    const float fy = py - static_cast<float>(iy);
    // On the last cell the neighbour is the cell itself, which keeps the index inside the table.
    const int ix1 = std::min(ix + 1, res - 1);
    const int iy1 = std::min(iy + 1, res - 1);
    // The weights sum to 1. With res = 5, px = 1.25 and py = 2, the cells are 11, 12, 16 and 17
    // with weights 0.75, 0.25, 0 and 0.
    return { { ix + res * iy, ix1 + res * iy, ix + res * iy1, ix1 + res * iy1 },
        { (1.0f - fx) * (1.0f - fy), fx * (1.0f - fy), (1.0f - fx) * fy, fx * fy } };
}

void addPolynomialShadow(
    float* out, int n, const float* light, const float* coefficients, const float* weights)
{
    const float x = light[0];
    const float y = light[1];
    const float* p = coefficients;
    const float polynomial
        = p[0] * x * x + p[1] * y * y + p[2] * x * y + p[3] * x + p[4] * y + p[5];
    // A positive polynomial counts as no shadow, so this term can lower a value but not raise it.
    const float shadow = std::min(0.0f, polynomial);
    for (int i = 0; i < n; ++i)
        out[i] += std::max(shadowFloor, light[2] * weights[i]) * shadow;
}

void addTableShadow(float* out, int n, const float* light, const float* table, int res,
    int channels, const float* weights)
{
    const TableLookup cells = tableLookup(res, light);
    for (int i = 0; i < n; ++i) {
        const int channel = std::min(i, channels - 1);
        float shadow = 0.0f;
        for (int k = 0; k < 4; ++k)
            shadow += cells.weight[k] * table[cells.cell[k] * channels + channel];
        // The table value is not limited to 0 as the polynomial is, so its sign decides whether
        // the output falls or rises. At light[2] = 1 just the floor remains as weight.
        out[i] += std::max(shadowFloor, (1.0f - light[2]) * weights[i]) * shadow;
    }
}

void packTables(int width, int height, ov::Image<Imath::half>& image, const float* first,
    int stride, int res, int channels)
{
    // This has to come before the casts below, which would turn a negative size into a huge
    // unsigned one.
    if (width < 0 || height < 0 || stride < 0)
        throw ov::ErrorOf<std::invalid_argument>("Shadow tables: negative size "
            + std::to_string(width) + " x " + std::to_string(height) + ", stride "
            + std::to_string(stride));
    const ov::ImageDimensions size { std::uint64_t(width) * std::uint64_t(res),
        std::uint64_t(height) * std::uint64_t(res), 1, std::uint64_t(channels) };
    // resize keeps the pixels of an image of the right size and zero-fills a
    // new one; every pixel is written below either way.
    image.resize(size);
    const std::uint64_t cellValues = std::uint64_t(channels);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            // Texels are read row by row. A stride of 0 is accepted and gives every texel the
            // first table.
            const float* table = first
                + (std::uint64_t(r) * std::uint64_t(width) + std::uint64_t(c))
                    * std::uint64_t(stride);
            for (int i = 0; i < res; ++i)
                for (int j = 0; j < res; ++j) {
                    // With res = 5, cell i = 3, j = 4 of texel c = 2, r = 1 lands on pixel (14,
                    // 8).
                    Imath::half* pixel
                        = image.texel(std::uint64_t(c) * std::uint64_t(res) + std::uint64_t(j),
                            std::uint64_t(r) * std::uint64_t(res) + std::uint64_t(i), 0);
                    const float* cell = table
                        + (std::uint64_t(i) * std::uint64_t(res) + std::uint64_t(j)) * cellValues;
                    for (int k = 0; k < channels; ++k)
                        pixel[k] = Imath::half(cell[k]);
                }
        }
}

} // namespace MIRAVEL::legacy::common::shadow
