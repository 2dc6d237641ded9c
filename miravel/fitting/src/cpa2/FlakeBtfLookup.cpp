/*
 * Evaluates a flake BTF for a pair of directions and a position. lookupFlakeBtf turns the
 * directions into a half angle and a difference angle, which pick a layer and a patch row; the
 * position, after a per-tile shift or mirror, picks the texel. Four samples from neighbouring rows
 * and layers are blended, and a coat transmission factor may scale the result. The output is
 * zeroed first, so the early returns for unusable input give black rather than an error.
 */
#include <miravel/cpa2/FlakeBtf.h>

#include <miravel/brdf/ClearCoatModels.h>

#include "../CarPaintGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace MIRAVEL::cpa2 {

namespace {

// A fraction of the patch size, added to the position before it is scaled to texels.
struct PatchOffset {
    float x;
    float y;
};

/// Shifts of the patch positions per illumination row, so that neighbouring
/// rows do not repeat the same flakes at the same place.
constexpr std::array<PatchOffset, 45> patchOffsets = { {
    { 0.23372696f, 0.8823387f },
    { 0.48453254f, 0.07937745f },
    { 0.6743741f, 0.08151772f },
    { 0.51032066f, 0.7493743f },
    { 0.6765019f, 0.5858516f },
    { 0.037327323f, 0.41885048f },
    { 0.7854632f, 0.94888973f },
    { 0.1448226f, 0.9828116f },
    { 0.0047927117f, 0.07810995f },
    { 0.55755526f, 0.76008856f },
    { 0.836582f, 0.5743566f },
    { 0.6763516f, 0.9535674f },
    { 0.7144283f, 0.78091973f },
    { 0.3316377f, 0.29216638f },
    { 0.28588766f, 0.6901585f },
    { 0.805456f, 0.060219873f },
    { 0.0967902f, 0.57444555f },
    { 0.7029143f, 0.36140764f },
    { 0.61031747f, 0.4013195f },
    { 0.48692313f, 0.34395966f },
    { 0.040075924f, 0.7565069f },
    { 0.25024018f, 0.032680724f },
    { 0.06975968f, 0.24208996f },
    { 0.10169695f, 0.9291969f },
    { 0.71759665f, 0.18857248f },
    { 0.24339467f, 0.7560654f },
    { 0.33798128f, 0.59975815f },
    { 0.38876382f, 0.06533194f },
    { 0.86217505f, 0.65697634f },
    { 0.62224054f, 0.08151211f },
    { 0.83343554f, 0.26617134f },
    { 0.5374211f, 0.55899143f },
    { 0.22896224f, 0.038415268f },
    { 0.97672606f, 0.32839915f },
    { 0.3867798f, 0.44302964f },
    { 0.9824471f, 0.51482916f },
    { 0.37222824f, 0.14197187f },
    { 0.7082817f, 0.09112955f },
    { 0.77038336f, 0.9127774f },
    { 0.17443164f, 0.96083f },
    { 0.33288306f, 0.9878704f },
    { 0.77675694f, 0.5663943f },
    { 0.13871233f, 0.46961245f },
    { 0.19066805f, 0.6614294f },
    { 0.7996986f, 0.9558978f },
} };

using carpaint::halfPi;
// An origin with this value, on either side, turns the vertical flip off.
constexpr std::int32_t unsetOrigin = 2;

/// floor(extent · t) wrapped into [0, extent); the arithmetic stays in
/// floating point so that no far-off position overflows an integer.
std::uint64_t wrappedTexel(std::uint64_t extent, float t)
{
    // With extent 8, t = 1.3 gives 10 and wraps to 2, and t = -0.3 gives -3 and wraps to 5.
    // `extent` must not be 0.
    const double size = double(extent);
    double index = std::fmod(std::floor(double(float(size) * t)), size);
    if (index < 0.0)
        index += size;
    return std::min(std::uint64_t(index), extent - 1);
}

using carpaint::dot;

} // namespace

void lookupFlakeBtf(const FlakeBtf& flakes, float* out, const float* a, const float* b, float u,
    float v, const lumf::ImageOrigin& origin,
    std::shared_ptr<brdf::ClearCoatTransmissionModel> transmission, float ior, const float* normal)
{
    // `out` needs room for the channels of the first stack. If that stack is missing or empty,
    // nothing is written.
    const PatchStack* first = flakes.patches.empty() ? nullptr : &flakes.patches.front();
    const std::size_t channels = first && !first->isEmpty() ? first->getChannels() : 0;
    std::fill_n(out, channels, 0.0f);
    const std::uint64_t s = flakes.numThetaF;
    if (channels == 0 || s == 0 || !std::isfinite(u) || !std::isfinite(v))
        return;

    const std::int32_t requested = origin.value();
    const std::int32_t stored = flakes.textureOrigin.value();
    const bool flip = requested != unsetOrigin && stored != unsetOrigin && requested != stored;

    // Tiles alternate between a shifted copy and a mirrored one.
    const double tile = std::floor(double(flip ? v : -v));
    // Without a flip, v = 1.3 lies in tile -2, which is even, so u moves by half a patch. v = 0.3
    // lies in tile -1: there u = 1.2 is mirrored to -1.2, but u = 0.2, whose whole part 0 is a
    // multiple of 3, mirrors v instead.
    if (std::fmod(tile, 2.0) == 0.0)
        u += 0.5f;
    else if (std::fmod(std::trunc(std::fabs(double(u))), 3.0) != 0.0)
        u = -u;
    else
        v = -v;

    // The sum bisects the two directions only if they are equally long. Opposite directions of
    // equal length sum to zero and return black below, as does NaN, which fails the negated
    // comparison.
    float h[3] = { a[0] + b[0], a[1] + b[1], a[2] + b[2] };
    const float hLength = std::sqrt(dot(h, h));
    const float bLength = std::sqrt(dot(b, b));
    if (!(hLength > 0.0f) || !(bLength > 0.0f))
        return;
    for (float& c : h)
        c /= hLength;
    // The clamp keeps rounding just past 1 from making acos return NaN. The half angle is measured
    // from the z axis of the frame the directions are given in.
    const float thetaH = std::acos(std::clamp(h[2], -1.0f, 1.0f));
    const float thetaD = std::acos(std::clamp(dot(h, b) / bLength, -1.0f, 1.0f));
    const float sf = float(s);
    // A right angle is split into s steps: with s = 24, a thetaH of 35 degrees gives 9.33, hence
    // layer 9 and fraction 0.33.
    const float aH = thetaH / halfPi * sf;
    const float aD = thetaD / halfPi * sf;
    if (!std::isfinite(aH) || !std::isfinite(aD))
        return;
    const std::uint64_t iH = std::uint64_t(std::trunc(aH)) % s;
    const float fH = aH - float(iH);
    const std::uint64_t iD = std::uint64_t(std::trunc(aD)) % s;
    const float fD = aD - float(iD);

    PatchOffset offset0 { 0.0f, 0.0f };
    PatchOffset offset1 { 0.0f, 0.0f };
    std::uint64_t row0 = iD;
    std::uint64_t row1 = iD + 1;
    // With fewer stored rows than angle steps, neighbouring steps can share a row: 12 rows for 24
    // steps put step 4 on rows 2 and 2, step 5 on rows 2 and 3. The offset follows the step, not
    // the row, so a shared row is still sampled at different places.
    if (flakes.numThetaI < flakes.numThetaF) {
        offset0 = patchOffsets[iD % patchOffsets.size()];
        offset1 = patchOffsets[(iD + 1) % patchOffsets.size()];
        const float numThetaI = float(flakes.numThetaI);
        row0 = std::uint64_t(std::floor(numThetaI * float(iD) / sf));
        row1 = std::uint64_t(std::floor(float(iD + 1) * numThetaI / sf));
    }

    const std::uint64_t width = first->getWidth();
    const std::uint64_t height = first->getHeight();
    const float w = flip ? -v : v;
    const std::uint64_t x0 = wrappedTexel(width, u + offset0.x);
    const std::uint64_t y0 = wrappedTexel(height, w + offset0.y);
    const std::uint64_t x1 = wrappedTexel(width, u + offset1.x);
    const std::uint64_t y1 = wrappedTexel(height, w + offset1.y);

    constexpr std::size_t maxChannels = 64;
    float q[4][maxChannels];
    for (std::size_t begin = 0; begin < channels; begin += maxChannels) {
        const std::size_t count = std::min(maxChannels, channels - begin);
        float* part = out + begin;
        // A channel block at a time keeps the scratch space on the stack.
        auto fetchBlock = [&](std::uint64_t row, std::uint64_t layer, std::uint64_t x,
                              std::uint64_t y, float* values) {
            float all[maxChannels];
            std::fill_n(values, count, 0.0f);
            // Samples outside the stored rows, layers or texels count as 0. x and y were wrapped
            // to the first stack's size, hence the test against this one.
            if (row >= flakes.patches.size())
                return;
            const PatchStack& stack = flakes.patches[row];
            if (layer >= stack.getDepth() || x >= stack.getWidth() || y >= stack.getHeight()
                || stack.isEmpty() || begin >= stack.getChannels())
                return;
            const std::size_t available = std::min<std::size_t>(count, stack.getChannels() - begin);
            widenHalfValues(stack.texel(x, y, layer) + begin, available, all);
            std::copy_n(all, available, values);
        };
        fetchBlock(row0, iH, x0, y0, q[0]);
        fetchBlock(row0, iH + 1, x0, y0, q[1]);
        fetchBlock(row1, iH, x1, y1, q[2]);
        fetchBlock(row1, iH + 1, x1, y1, q[3]);
        // Blends layers with fH, then rows with fD: fH 0.25 and fD 0.5 weigh the four samples
        // 0.375, 0.125, 0.375 and 0.125.
        for (std::size_t c = 0; c < count; ++c)
            part[c] = (1.0f - fD) * ((1.0f - fH) * q[0][c] + fH * q[1][c])
                + fD * ((1.0f - fH) * q[2][c] + fH * q[3][c]);
    }

    // No transmission model, or an ior of 1 or less, leaves the blend unscaled. `normal` is used
    // only here.
    if (transmission && ior > 1.0f) {
        float light[3] = { b[0], b[1], b[2] };
        float view[3] = { a[0], a[1], a[2] };
        const float factor = transmission->evaluate(normal, ior, light, view);
        for (std::size_t c = 0; c < channels; ++c)
            out[c] *= factor;
    }
}

} // namespace MIRAVEL::cpa2
