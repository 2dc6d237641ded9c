/*
 * Packs one image per Gaussian lobe into a layered texture, with one layer for each pair of theta
 * angle and lobe. Both public methods run the same template and differ only in the stored type,
 * float or half. The angles and the parameter count come from modelInfo, and the output is resized
 * and overwritten.
 */
#include <miravel/decode/SvbrdfModel.h>

#include <ov/image/Half.h>

#include <cmath>

namespace MIRAVEL::brdf {

namespace {

/// Layer k n + l holds theta angle k of input l; four-parameter lobes turn
/// their first two parameters by the texel's rotation. Input texels beyond
/// an input's extent or channels are read as 0.
template <typename Out>
void packGaussianLobes(const BrdfModelInfo& info, std::uint64_t width, std::uint64_t height,
    const std::vector<const utils::Texture<float>*>& inputs, const utils::Texture<float>* rotation,
    utils::Texture<Out>& output)
{
    const std::uint64_t n = inputs.size();
    const std::uint64_t angles = info.gaussThetaAngles.size();
    const std::uint64_t p = std::uint64_t(std::max(info.numGaussParams, 0));
    output.resize(ov::ImageDimensions { width, height, n * angles, p });
    // Null inputs are skipped below, so their layers keep these zeros.
    std::fill_n(output.getData(), width * height * n * angles * p, Out(0.0f));
    const auto read = [](const utils::Texture<float>& image, std::uint64_t x, std::uint64_t y,
                          std::uint64_t c) {
        return x < image.getWidth() && y < image.getHeight() && c < image.getChannels()
                && image.getDepth() > 0
            ? image(x, y, 0, c)
            : 0.0f;
    };
    for (std::uint64_t y = 0; y < height; ++y) {
        for (std::uint64_t x = 0; x < width; ++x) {
            // Without a rotation image the angle is 0 and the parameters are copied unturned.
            const float rho = rotation ? read(*rotation, x, y, 0) : 0.0f;
            const float c = std::cos(rho);
            const float s = std::sin(rho);
            for (std::uint64_t k = 0; k < angles; ++k) {
                for (std::uint64_t l = 0; l < n; ++l) {
                    if (!inputs[l])
                        continue;
                    float q[4] = {};
                    for (std::uint64_t j = 0; j < std::min<std::uint64_t>(p, 4); ++j)
                        q[j] = read(*inputs[l], x, y, 4 * k + j);
                    if (p == 4 && rho != 0.0f) {
                        // q[0] is overwritten before q[1] is computed, so its old value is kept.
                        // With rho at a quarter turn, in radians, (1, 0) becomes (0, -1).
                        const float q0 = q[0];
                        q[0] = c * q0 + s * q[1];
                        q[1] = c * q[1] - s * q0;
                    }
                    // With three inputs, angle 1 of input 2 goes to layer 1 * 3 + 2 = 5.
                    // Parameters from the fifth on do not fit in q and are read directly.
                    for (std::uint64_t j = 0; j < p; ++j)
                        output(x, y, k * n + l, j)
                            = Out(j < 4 ? q[j] : read(*inputs[l], x, y, 4 * k + j));
                }
            }
        }
    }
}

} // namespace

void svbrdf::packGaussianLobeTexture(std::uint64_t width, std::uint64_t height,
    const std::vector<const utils::Texture<float>*>& inputs, const utils::Texture<float>* rotation,
    utils::Texture<float>& output) const
{
    packGaussianLobes(modelInfo, width, height, inputs, rotation, output);
}

void svbrdf::packGaussianLobeTextureHalf(std::uint64_t width, std::uint64_t height,
    const std::vector<const utils::Texture<float>*>& inputs, const utils::Texture<float>* rotation,
    utils::Texture<Imath::half>& output) const
{
    packGaussianLobes(modelInfo, width, height, inputs, rotation, output);
}

} // namespace MIRAVEL::brdf
