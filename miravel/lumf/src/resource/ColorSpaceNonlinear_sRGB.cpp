/*
 * Converts strided pixels to sRGB-encoded values and back, with optional transform, matrix,
 * chromatic adaptation and black offset. As many of these steps as possible are folded into one
 * matrix before the pixel loop. A transform that has no 3x3 matrix stays separate and runs block
 * by block through a small stack buffer, before the matrix when encoding and after it when
 * decoding. The public overloads differ only in how a component is loaded or stored.
 */
#include <lumf/resource/ColorSpaceNonlinear_sRGB.h>

#include <ov/color/ChromaticAdaptation.h>
#include <ov/color/ColorTransform.h>

#include <algorithm>

namespace lumf::resource {

namespace {

// Room for three floats per pixel, so a block may have at most 85 pixels.
constexpr std::size_t kBufferFloats = 256;
static_assert(ColorSpaceNonlinear_sRGB::blockPixels * 3 <= kBufferFloats);

/// The transform's own 3x3 matrix, which then replaces it (the transform is
/// reset); the identity for an empty transform or one that must run on its
/// own.
ov::ColorMatrix foldTransform(ov::ColorTransformPtr& transform)
{
    ov::ColorMatrix folded = ov::ColorMatrix::identity();
    if (transform && transform->getTrichromaticMatrix(folded)) {
        transform.reset();
        return folded;
    }
    // A fresh identity is returned because the failed call may have written to the matrix.
    return ov::ColorMatrix::identity();
}

/// m v, in single precision.
inline void multiply(const ov::ColorMatrix& m, const float v[3], float out[3])
{
    for (std::size_t r = 0; r < 3; ++r)
        out[r] = m(r, 0) * v[0] + m(r, 1) * v[1] + m(r, 2) * v[2];
}

} // namespace

// The matrix stays that of sRGB with D65, whatever white point is passed on to the base.
ColorSpaceNonlinear_sRGB::ColorSpaceNonlinear_sRGB(
    bool withBlackOffset, std::int32_t method, const ov::Chromaticity& white)
    : ColorSpaceNonlinearReversible(method, white)
    , space(TrichromaticSpace::sRGB_D65())
    , blackOffset(withBlackOffset ? blackOffsetValue : 0.0f)
{
}

template <class Out, class Store>
void ColorSpaceNonlinear_sRGB::encodePixels(ov::StridedRange<const float*> input,
    ov::StridedOpenRange<Out*> output, const ov::ColorTransformPtr& givenTransform,
    const ov::ColorMatrix* matrix, const std::optional<ov::Chromaticity>& sourceWhite,
    Store store) const
{
    // One matrix from the input (or the separate transform's output) to
    // linear sRGB; products run right to left on column vectors.
    ov::ColorTransformPtr transform = givenTransform;
    ov::ColorMatrix m = foldTransform(transform);
    // Each step multiplies from the left and so acts after the earlier ones: transform, matrix,
    // adaptation, then XYZ to linear sRGB. Matrix products do not commute, so the order of these
    // statements matters.
    if (matrix)
        m = *matrix * m;
    if (sourceWhite)
        m = ov::getChromaticAdaptationMatrix(
                *sourceWhite, whitePoint, static_cast<ov::ChromaticAdaptation>(adaptationMethod))
            * m;
    m = ov::inverse(space.rgbToXyz) * m;

    // Without a separate transform one channel is enough, because the loop at the end widens grey
    // input to three.
    const std::size_t inputStride
        = input.requireStride(transform ? transform->getNumberOfInputChannels() : 1);
    output.requireStride(3);

    float offset = 0.0f;
    if (blackOffset != 0.0f) {
        // Together with the offset this maps a linear value x to (x - b) / (1 - b). For b = 0.1
        // the value 0.1 becomes 0 and 1 stays 1.
        m *= 1.0f / (1.0f - blackOffset);
        offset = blackOffset / (1.0f - blackOffset);
    }
    const auto encodeOne = [&](const float v[3], Out* target) {
        float u[3];
        multiply(m, v, u);
        for (std::size_t c = 0; c < 3; ++c)
            target[c] = store(encodeComponent(u[c] - offset));
    };

    const std::size_t count = input.size();
    if (transform) {
        // Zeroed so that a transform of fewer than three outputs leaves
        // defined values in the channels it does not write.
        float buffer[kBufferFloats] = {};
        for (std::size_t first = 0; first < count; first += blockPixels) {
            // The last block may be shorter than the others.
            const std::size_t pixels = std::min(blockPixels, count - first);
            const float* source = input.begin + first * inputStride;
            transform->apply({ source, inputStride, source + pixels * inputStride }, { buffer, 3 });
            for (std::size_t p = 0; p < pixels; ++p)
                encodeOne(buffer + 3 * p, output.begin + (first + p) * output.stride);
        }
        return;
    }
    for (std::size_t p = 0; p < count; ++p) {
        const float* pixel = input.begin + p * inputStride;
        // Input with fewer than three floats per pixel counts as grey: a single 0.5 becomes (0.5,
        // 0.5, 0.5).
        const float v[3] = { pixel[0], inputStride >= 3 ? pixel[1] : pixel[0],
            inputStride >= 3 ? pixel[2] : pixel[0] };
        encodeOne(v, output.begin + p * output.stride);
    }
}

// Runs the steps of encodePixels in reverse. The encoded components are made linear first, and the
// folded matrix then leads to the output or to the input of the separate transform.
template <class In, class Load>
void ColorSpaceNonlinear_sRGB::decodePixels(ov::StridedRange<const In*> input,
    ov::StridedRange<float*> output, const ov::ColorMatrix* matrix,
    const ov::ColorTransformPtr& givenTransform, const std::optional<ov::Chromaticity>& targetWhite,
    Load load) const
{
    // One matrix from linear sRGB to the output (or the separate
    // transform's input): sRGB to XYZ first, the transform last.
    ov::ColorTransformPtr transform = givenTransform;
    ov::ColorMatrix m = foldTransform(transform);
    // New factors go on the right here, so the one multiplied last acts first: sRGB to XYZ,
    // adaptation, matrix, transform.
    if (matrix)
        m = m * *matrix;
    if (targetWhite)
        m = m
            * ov::getChromaticAdaptationMatrix(
                whitePoint, *targetWhite, static_cast<ov::ChromaticAdaptation>(adaptationMethod));
    m = m * space.rgbToXyz;

    // Encoded input needs three channels; output may have one if no separate transform is left.
    const std::size_t inputStride = input.requireStride(3);
    const std::size_t outputStride
        = output.requireStride(transform ? transform->getNumberOfOutputChannels() : 1);

    float offset = 0.0f;
    if (blackOffset != 0.0f) {
        // Undoes the scaling of the encoder. The offset is added before the matrix, giving (x + b
        // / (1 - b)) * (1 - b): for b = 0.1, linear 0 becomes 0.1 and 1 stays 1.
        m *= 1.0f - blackOffset;
        offset = blackOffset / (1.0f - blackOffset);
    }
    const auto decodeOne = [&](const In* pixel, float v[3]) {
        float linear[3];
        for (std::size_t c = 0; c < 3; ++c)
            linear[c] = decodeComponent(load(pixel[c])) + offset;
        multiply(m, linear, v);
    };

    const std::size_t count = input.size();
    if (transform) {
        // Needs no zeroing, since decodeOne writes all three floats of a pixel before the
        // transform reads them.
        float buffer[kBufferFloats];
        for (std::size_t first = 0; first < count; first += blockPixels) {
            const std::size_t pixels = std::min(blockPixels, count - first);
            for (std::size_t p = 0; p < pixels; ++p)
                decodeOne(input.begin + (first + p) * inputStride, buffer + 3 * p);
            transform->apply({ buffer, 3, buffer + 3 * pixels },
                { output.begin + first * outputStride, outputStride });
        }
        return;
    }
    for (std::size_t p = 0; p < count; ++p) {
        float v[3];
        decodeOne(input.begin + p * inputStride, v);
        float* target = output.begin + p * outputStride;
        // Output with a stride below three gets the mean of the channels: (0.2, 0.4, 0.6) is
        // stored as 0.4. With a larger stride, floats after the third are left untouched.
        if (outputStride < 3) {
            target[0] = (v[0] + v[1] + v[2]) / 3.0f;
        } else {
            std::copy(v, v + 3, target);
        }
    }
}

void ColorSpaceNonlinear_sRGB::encode(ov::StridedRange<const float*> input,
    ov::StridedOpenRange<float*> output, const ov::ColorTransformPtr& transform,
    const ov::ColorMatrix* matrix, const std::optional<ov::Chromaticity>& sourceWhite) const
{
    encodePixels(input, output, transform, matrix, sourceWhite, [](float e) { return e; });
}

void ColorSpaceNonlinear_sRGB::encode(ov::StridedRange<const float*> input,
    ov::StridedOpenRange<std::uint16_t*> output, const ov::ColorTransformPtr& transform,
    const ov::ColorMatrix* matrix, const std::optional<ov::Chromaticity>& sourceWhite) const
{
    encodePixels(
        input, output, transform, matrix, sourceWhite, [](float e) { return toUnsigned16(e); });
}

void ColorSpaceNonlinear_sRGB::encode(ov::StridedRange<const float*> input,
    ov::StridedOpenRange<std::uint8_t*> output, const ov::ColorTransformPtr& transform,
    const ov::ColorMatrix* matrix, const std::optional<ov::Chromaticity>& sourceWhite) const
{
    encodePixels(
        input, output, transform, matrix, sourceWhite, [](float e) { return toUnsigned8(e); });
}

void ColorSpaceNonlinear_sRGB::decode(ov::StridedRange<const float*> input,
    ov::StridedRange<float*> output, const ov::ColorMatrix* matrix,
    const ov::ColorTransformPtr& transform,
    const std::optional<ov::Chromaticity>& targetWhite) const
{
    decodePixels(input, output, matrix, transform, targetWhite, [](float x) { return x; });
}

void ColorSpaceNonlinear_sRGB::decode(ov::StridedRange<const std::uint16_t*> input,
    ov::StridedRange<float*> output, const ov::ColorMatrix* matrix,
    const ov::ColorTransformPtr& transform,
    const std::optional<ov::Chromaticity>& targetWhite) const
{
    // Scales the full integer range to 0 to 1, so 65535 becomes exactly 1.
    decodePixels(input, output, matrix, transform, targetWhite,
        [](std::uint16_t x) { return static_cast<float>(x / 65535.0); });
}

void ColorSpaceNonlinear_sRGB::decode(ov::StridedRange<const std::uint8_t*> input,
    ov::StridedRange<float*> output, const ov::ColorMatrix* matrix,
    const ov::ColorTransformPtr& transform,
    const std::optional<ov::Chromaticity>& targetWhite) const
{
    // Here 255 becomes 1 and 128 about 0.502.
    decodePixels(input, output, matrix, transform, targetWhite,
        [](std::uint8_t x) { return static_cast<float>(x / 255.0); });
}

} // namespace lumf::resource
