/*
 * Converts pixels to the device values of an ICC profile through a three-dimensional LUT object.
 * The constructor builds that object once and the encode overloads only read it. They differ in
 * output type alone and hand a storing function to encodeBlocks, which joins a matrix transform,
 * an extra matrix, white adaptation and the input scale into one 3x3 product. Pixels then pass
 * block by block through that matrix, the LUT object and the storing function, while a transform
 * that is no matrix runs ahead of the product.
 */
#include <miravel/utils/ColorSpaceNonlinear_IccProfile.h>
#include <miravel/utils/UtilsError.h>

#include <kelvane/KelvaneC.h>
#include <ov/color/ChromaticAdaptation.h>
#include <ov/color/ColorTransform.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <type_traits>

namespace MIRAVEL::utils {

namespace {

// Points along each LUT axis. 64 on three axes make 64 * 64 * 64 = 262144 nodes, so the table
// grows with the cube of this number.
constexpr int kGridPoints = 64;

/// Releases the settings boxes when the LUT object has been made.
struct SettingsBoxes {
    KVLUTObjectSettingsHandle settings = nullptr;
    KVToneMapSettingsHandle toneMap = nullptr;
    // Runs on a throw from the constructor too, so a failed LUT build doesn't leak either handle.
    // A null handle was not created and is skipped.
    ~SettingsBoxes()
    {
        if (toneMap)
            KVReleaseToneMapSettings(toneMap);
        if (settings)
            releaseLUTObjectSettings(settings);
    }
};

} // namespace

void ColorSpaceNonlinear_IccProfile::LUTRelease::operator()(KVLUTObjectCell* handle) const
{
    releaseLUTObject(handle);
}

ColorSpaceNonlinear_IccProfile::ColorSpaceNonlinear_IccProfile(const void* profileData,
    std::size_t profileLength, int renderingIntent, bool toneMapped, int method, double knee,
    double scale, double shape, const ov::Chromaticity& white)
    : ColorSpaceNonlinear(method, white)
{
    const int gridSize[3] = { kGridPoints, kGridPoints, kGridPoints };
    SettingsBoxes boxes;
    boxes.settings = createLUTObjectSettings(2, 0, gridSize);
    if (toneMapped)
        boxes.toneMap = KVCreateSimpleHSVToneMapSettings(knee, scale, shape);
    const void* data[1] = { profileData };
    // Only the low 32 bits of the length count.
    const uint64_t sizes[1] = { static_cast<uint64_t>(profileLength) & 0xFFFFFFFFu };
    const int intents[1] = { renderingIntent };
    const int interpolations[1] = { 0 };
    const unsigned char compensation[1] = { 0 };
    // A tone map that was asked for but not created must not go in as null, which is how a LUT
    // without tone mapping is requested. The call is skipped, and the null `lut` leads to the
    // throw below.
    if (boxes.settings && (!toneMapped || boxes.toneMap))
        lut.reset(createLUTObject(
            1, data, sizes, boxes.settings, boxes.toneMap, intents, interpolations, compensation));
    if (!lut)
        throw UtilsErrorOf<std::runtime_error>("LUT object creation failed for given ICC profile");
}

ColorSpaceNonlinear_IccProfile::~ColorSpaceNonlinear_IccProfile() = default;

float ColorSpaceNonlinear_IccProfile::getInputScale() const
{
    return factor;
}

template <class Out, class Store>
void ColorSpaceNonlinear_IccProfile::encodeBlocks(ov::StridedRange<const float*> input,
    ov::StridedOpenRange<Out*> output, const ov::ColorTransformPtr& givenTransform,
    const ov::ColorMatrix* matrix, const std::optional<ov::Chromaticity>& sourceWhite,
    Store store) const
{
    // M works on row vectors: xyz = v M. ov's matrices, the given one
    // included, work on columns.
    ov::ColorMatrix M = ov::ColorMatrix::identity();
    // A local copy, because reset() below marks the transform as already absorbed; later code
    // takes a non-null pointer to mean a step still to run.
    ov::ColorTransformPtr transform = givenTransform;
    ov::ColorMatrix columns;
    if (transform && transform->getTrichromaticMatrix(columns)) {
        M = columns.transposed();
        transform.reset();
    }
    // With row vectors a later step goes on the right: transform, then this matrix, then
    // adaptation, then the scale.
    if (matrix)
        M = M * matrix->transposed();
    if (sourceWhite)
        M = M
            * ov::getChromaticAdaptationMatrix(
                *sourceWhite, whitePoint, static_cast<ov::ChromaticAdaptation>(adaptationMethod))
                  .transposed();
    if (factor != 1.0f)
        M *= factor;

    // Once the transform is folded into M a stride of 1 is enough, since the pixel loop repeats a
    // single value.
    input.requireStride(transform ? transform->getNumberOfInputChannels() : 1);
    output.requireStride(3);

    const std::size_t count = input.size();
    constexpr bool floatOutput = std::is_same_v<Out, float>;
    // Float output takes the transform's results in place and reads them back.
    if constexpr (floatOutput) {
        if (transform && count > 0)
            transform->apply(input, output);
    }

    double xyz[blockPixels * 3];
    double device[blockPixels * 3];
    float transformed[blockPixels * 3];
    for (std::size_t first = 0; first < count; first += blockPixels) {
        // The last block can be short: with count = blockPixels + 1 the second pass has pixels =
        // 1.
        const std::size_t pixels = std::min(blockPixels, count - first);
        // Where this block's pixels are read from.
        const float* source = input.begin + first * input.stride;
        std::size_t stride = input.stride;
        if constexpr (floatOutput) {
            if (transform) {
                source = output.begin + first * output.stride;
                stride = output.stride;
            }
        } else if (transform) {
            // Integer output has no room for float results, so each block goes through
            // `transformed`, packed with stride 3.
            transform->apply(
                { source, input.stride, source + pixels * input.stride }, { transformed, 3 });
            source = transformed;
            stride = 3;
        }
        for (std::size_t p = 0; p < pixels; ++p) {
            const float* pixel = source + p * stride;
            // Below stride 3 the first value stands for all three channels: 0.5 becomes (0.5, 0.5,
            // 0.5). A fourth value in wider pixels is ignored.
            const float v[3] = { pixel[0], stride >= 3 ? pixel[1] : pixel[0],
                stride >= 3 ? pixel[2] : pixel[0] };
            for (std::size_t c = 0; c < 3; ++c)
                xyz[3 * p + c] = static_cast<double>(v[0]) * M(0, c)
                    + static_cast<double>(v[1]) * M(1, c) + static_cast<double>(v[2]) * M(2, c);
        }
        // The whole block is in xyz by now, so with float output, overwriting the pixels that
        // `source` points to loses nothing.
        applyLUTObject(lut.get(), xyz, device, static_cast<int>(pixels));
        for (std::size_t p = 0; p < pixels; ++p) {
            Out* target = output.begin + (first + p) * output.stride;
            for (std::size_t c = 0; c < 3; ++c)
                target[c] = store(device[3 * p + c]);
        }
    }
}

void ColorSpaceNonlinear_IccProfile::encode(ov::StridedRange<const float*> input,
    ov::StridedOpenRange<float*> output, const ov::ColorTransformPtr& transform,
    const ov::ColorMatrix* matrix, const std::optional<ov::Chromaticity>& sourceWhite) const
{
    // Float results are narrowed but not clamped here.
    encodeBlocks(input, output, transform, matrix, sourceWhite,
        [](double value) { return static_cast<float>(value); });
}

void ColorSpaceNonlinear_IccProfile::encode(ov::StridedRange<const float*> input,
    ov::StridedOpenRange<std::uint16_t*> output, const ov::ColorTransformPtr& transform,
    const ov::ColorMatrix* matrix, const std::optional<ov::Chromaticity>& sourceWhite) const
{
    encodeBlocks(input, output, transform, matrix, sourceWhite,
        [](double value) { return toUnsigned16(value); });
}

void ColorSpaceNonlinear_IccProfile::encode(ov::StridedRange<const float*> input,
    ov::StridedOpenRange<std::uint8_t*> output, const ov::ColorTransformPtr& transform,
    const ov::ColorMatrix* matrix, const std::optional<ov::Chromaticity>& sourceWhite) const
{
    encodeBlocks(input, output, transform, matrix, sourceWhite,
        [](double value) { return toUnsigned8(value); });
}

} // namespace MIRAVEL::utils
