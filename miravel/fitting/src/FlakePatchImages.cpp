/*
 * Pastes half-float patches into a larger image and shrinks images to half size by averaging
 * blocks of two by two texels. Both functions work on layer 0 and treat a texel's channels as
 * adjacent values.
 */
#include <miravel/carpaint/FlakePatchImages.h>

#include <algorithm>

namespace MIRAVEL::carpaint {

using Half = Imath::half;

// Clips the patch at the target's right and last-row edges. With flip set, rows count from the
// opposite edge: in a target 8 rows high, row 0 lands in row 7.
void copyPatchInto(utils::Texture<Half>& target, std::uint64_t x, std::uint64_t y,
    const utils::Texture<Half>& patch, bool flip)
{
    if (patch.isEmpty() || target.isEmpty() || x >= target.getWidth()
        || patch.getChannels() != target.getChannels())
        return;
    const std::uint64_t columns = std::min(patch.getWidth(), target.getWidth() - x);
    const std::uint64_t values = columns * patch.getChannels();
    const std::uint64_t height = target.getHeight();
    for (std::uint64_t r = 0; r < patch.getHeight(); ++r) {
        const std::uint64_t row = y + r;
        if (row >= height)
            break;
        const std::uint64_t targetRow = flip ? height - 1 - row : row;
        std::copy_n(patch.texel(0, r, 0), values, target.texel(x, targetRow, 0));
    }
}

// An odd last row or column is dropped, so 5 by 4 becomes 2 by 2. The output must be a different
// texture from the source, because it is resized before the source is read.
void halveImage(utils::Texture<Half>& output, const utils::Texture<Half>& source)
{
    const std::uint64_t width = source.getWidth() / 2;
    const std::uint64_t height = source.getHeight() / 2;
    const std::uint64_t channels = source.getChannels();
    output.resize({ width, height, 1, channels });
    if (output.isEmpty())
        return;
    // Weighting before adding keeps partial sums in half range: four texels of 60000 would
    // overflow if summed first.
    const Half quarter(0.25f);
    for (std::uint64_t y = 0; y < height; ++y)
        for (std::uint64_t x = 0; x < width; ++x) {
            const Half* a = source.texel(2 * x, 2 * y, 0);
            const Half* b = source.texel(2 * x + 1, 2 * y, 0);
            const Half* c = source.texel(2 * x, 2 * y + 1, 0);
            const Half* d = source.texel(2 * x + 1, 2 * y + 1, 0);
            Half* out = output.texel(x, y, 0);
            for (std::uint64_t k = 0; k < channels; ++k) {
                // Every product and partial sum rounded to half, as the
                // shaders' half textures would hold them.
                Half sum = Half(quarter * a[k]);
                sum = Half(sum + Half(quarter * b[k]));
                sum = Half(sum + Half(quarter * c[k]));
                out[k] = Half(sum + Half(quarter * d[k]));
            }
        }
}

} // namespace MIRAVEL::carpaint
