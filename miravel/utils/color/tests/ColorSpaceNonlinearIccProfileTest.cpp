/*
 * Checks that the ICC profile encoder gives the same numbers as a LUT object built straight from
 * the same profile bytes, and that scaling, clamping, grey input, matrices and strides behave
 * consistently with that. Little CMS makes the display profile in memory, and one encoder built
 * from it is shared by the fixture's tests. Calls to applyLUTObject, from the encoder or from the
 * reference, pass through a recording wrapper defined here. That record is shared state too, so a
 * test that reads it clears it first and reads it before using the reference.
 */
#include <miravel/utils/ColorSpaceNonlinear_IccProfile.h>

#include <kelvane/KelvaneC.h>
#include <ov/color/ChromaticAdaptation.h>
#include <ov/color/ColorTransform.h>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

// Every call into the LUT object is recorded here on its way to Kelvane, so
// the tests see how the encoder cuts its input into blocks.
namespace {
// The function-local static is built on first use, so a call can be recorded whatever the order in
// which static objects are initialised.
std::vector<int>& blockSizes()
{
    static std::vector<int> sizes;
    return sizes;
}
} // namespace

// With the library function's name and C linkage, this definition takes its place when the dynamic
// linker resolves the call, so the encoder needs no hook for the tests.
extern "C" unsigned char applyLUTObject(
    KVLUTObjectHandle lut, const double* source, double* destination, int count)
{
    using Apply = unsigned char (*)(KVLUTObjectHandle, const double*, double*, int);
    // RTLD_NEXT searches past this definition to the library's own; a default lookup could find
    // this wrapper again and recurse without end. The static keeps the address after the first
    // call.
    static const auto kelvaneApply = reinterpret_cast<Apply>(dlsym(RTLD_NEXT, "applyLUTObject"));
    blockSizes().push_back(count);
    return kelvaneApply(lut, source, destination, count);
}

namespace {

using MIRAVEL::utils::ColorSpaceNonlinear_IccProfile;
using Bytes = std::vector<unsigned char>;

const ov::Chromaticity kD65 { 0.3127f, 0.3290f };

// Takes over the profile and closes it, so the caller must not use the handle again. The first
// save has no buffer and only reports the size; the second fills a buffer of that size.
Bytes saved(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    Bytes bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

/// An sRGB display; Little CMS writes its "chad" unless told to drop it.
Bytes displayProfile(bool withChad = true)
{
    cmsCIExyY d65 = { 0.3127, 0.3290, 1.0 };
    const cmsCIExyYTRIPLE primaries
        = { { 0.64, 0.33, 1.0 }, { 0.30, 0.60, 1.0 }, { 0.15, 0.06, 1.0 } };
    // Type 4 reads these as gamma, a, b, c, d: (a*x + b)^gamma from d upwards and c*x below. At x
    // = 0.04045 both pieces give about 0.00313, so the curve has no visible step.
    const cmsFloat64Number sRGB[5] = { 2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045 };
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, sRGB);
    cmsToneCurve* curves[3] = { curve, curve, curve };
    cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &primaries, curves);
    // The three channels share one curve, so it is freed once; the profile has its own copy by
    // now.
    cmsFreeToneCurve(curve);
    if (!withChad)
        cmsWriteTag(profile, cmsSigChromaticAdaptationTag, nullptr);
    return saved(profile);
}

/// The LUT object the encoder builds, made the same way, as the reference.
struct ReferenceLUT {
    KVLUTObjectHandle handle = nullptr;
    explicit ReferenceLUT(const Bytes& profile)
    {
        // Grid, settings and the one-entry arrays have to match what the encoder passes, or the
        // exact comparison in BlocksOf42AndTheLUTsOutput no longer holds.
        const int grid[3] = { 64, 64, 64 };
        KVLUTObjectSettingsHandle settings = createLUTObjectSettings(2, 0, grid);
        const void* data[1] = { profile.data() };
        const uint64_t sizes[1] = { profile.size() };
        const int intents[1] = { 1 };
        const int interpolations[1] = { 0 };
        const unsigned char compensation[1] = { 0 };
        handle = createLUTObject(
            1, data, sizes, settings, nullptr, intents, interpolations, compensation);
        releaseLUTObjectSettings(settings);
    }
    ~ReferenceLUT() { releaseLUTObject(handle); }
    // Converts the input in a single call, where the encoder cuts it into blocks, so equal results
    // show that the cuts change no pixel. The count is in pixels: 300 values give 100.
    std::vector<double> apply(const std::vector<double>& xyz) const
    {
        std::vector<double> out(xyz.size());
        applyLUTObject(handle, xyz.data(), out.data(), static_cast<int>(xyz.size() / 3));
        return out;
    }
};

class IccProfileEncoding : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        profile = new Bytes(displayProfile());
        encoder = new ColorSpaceNonlinear_IccProfile(
            profile->data(), profile->size(), 1, false, 0, 0.0, 0.0, 0.0, kD65);
    }
    static void TearDownTestSuite()
    {
        // The encoder goes first because it was constructed with a pointer into the profile's
        // bytes.
        delete encoder;
        delete profile;
    }

    /// 100 pixels of three floats (XYZ), some out of the display's gamut.
    static std::vector<float> pixels()
    {
        std::vector<float> values(300);
        // Repeatable values from 0 to 100/80 = 1.25. As 101 is prime, none recurs within 101
        // steps; the first pixel is (0, 0.4625, 0.925).
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = static_cast<float>((i * 37 % 101) / 80.0);
        return values;
    }

    static Bytes* profile;
    static ColorSpaceNonlinear_IccProfile* encoder;
};
Bytes* IccProfileEncoding::profile = nullptr;
ColorSpaceNonlinear_IccProfile* IccProfileEncoding::encoder = nullptr;

TEST_F(IccProfileEncoding, BlocksOf42AndTheLUTsOutput)
{
    const std::vector<float> in = pixels();
    // The output stride is 4 for three channels, so every fourth value must keep the marker -7.
    std::vector<float> out(400, -7.0f);
    const ov::ColorMatrix identity = ov::ColorMatrix::identity();
    blockSizes().clear();
    encoder->encode(
        { in.data(), 3, in.data() + in.size() }, { out.data(), 4 }, nullptr, &identity, {});
    // 100 pixels split as 42 + 42 + 16. This check has to come before reference.apply, which would
    // add a block of 100 to the record.
    EXPECT_EQ(blockSizes(), (std::vector<int> { 42, 42, 16 }));
    EXPECT_EQ(encoder->getInputScale(), 1.0f);
    EXPECT_EQ(encoder->getAdaptationMethod(), 0);
    EXPECT_EQ(encoder->getWhitePoint(), kD65);

    const ReferenceLUT reference(*profile);
    // Widening float to double loses nothing, and the identity matrix must not alter a value
    // either, which is why the results can be compared for exact equality.
    const std::vector<double> expected = reference.apply({ in.begin(), in.end() });
    for (std::size_t p = 0; p < 100; ++p) {
        for (std::size_t c = 0; c < 3; ++c)
            ASSERT_EQ(out[4 * p + c], static_cast<float>(expected[3 * p + c])) << p;
        ASSERT_EQ(out[4 * p + 3], -7.0f) << "a value beyond the channels was written";
    }
}

TEST_F(IccProfileEncoding, TheColorScaleMultipliesTheInputAheadOfTheLUT)
{
    // Uses an encoder of its own, since setting the scale on the shared one would change the
    // results of the other tests.
    ColorSpaceNonlinear_IccProfile scaled(
        profile->data(), profile->size(), 1, false, 0, 0.0, 0.0, 0.0, kD65);
    scaled.setColorScale(1.8221188f);
    EXPECT_EQ(scaled.getInputScale(), 1.8221188f);
    const std::vector<float> in = pixels();
    std::vector<float> out(300);
    scaled.encode({ in.data(), 3, in.data() + in.size() }, { out.data(), 3 }, nullptr, nullptr, {});

    std::vector<double> xyz(in.begin(), in.end());
    // The factor is the float given to setColorScale, widened; the double literal 1.8221188 would
    // be a slightly different number.
    for (double& value : xyz)
        value *= static_cast<double>(1.8221188f);
    const std::vector<double> expected = ReferenceLUT(*profile).apply(xyz);
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_FLOAT_EQ(out[i], static_cast<float>(expected[i])) << i;
}

TEST_F(IccProfileEncoding, IntegerOutputsClampAndRound)
{
    const std::vector<float> in = pixels();
    std::vector<float> asFloat(300);
    std::vector<std::uint16_t> as16(300);
    std::vector<std::uint8_t> as8(300);
    const ov::StridedRange<const float*> range { in.data(), 3, in.data() + in.size() };
    // Float output is not clamped, so it shows the values from which the two integer outputs must
    // follow.
    encoder->encode(range, { asFloat.data(), 3 }, nullptr, nullptr, {});
    encoder->encode(range, { as16.data(), 3 }, nullptr, nullptr, {});
    encoder->encode(range, { as8.data(), 3 }, nullptr, nullptr, {});
    bool sawAbove = false;
    bool sawBelow = false;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const double v = asFloat[i];
        sawAbove |= v > 1.0;
        sawBelow |= v < 0.0;
        // Clamping comes before rounding, as a negative or too large value would not fit the
        // integer type. For example, 0.5 gives 127.5 + 0.5 = 128 in 8 bits, and 1.2 gives 255.
        const double clamped = std::min(1.0, std::max(0.0, v));
        ASSERT_EQ(as8[i], static_cast<std::uint8_t>(clamped * 255.0 + 0.5)) << i << " " << v;
        ASSERT_EQ(as16[i], static_cast<std::uint16_t>(clamped * 65535.0 + 0.5)) << i << " " << v;
    }
    // The inputs reach both sides of the display's range.
    EXPECT_TRUE(sawAbove);
    // Without values on both sides, the loop above could pass with an encoder that never clamps.
    EXPECT_TRUE(sawBelow);
}

TEST_F(IccProfileEncoding, GreyPixelsFeedAllThreeChannels)
{
    const std::vector<float> grey = { 0.1f, 0.5f, 0.9f };
    std::vector<std::uint8_t> out(9);
    // An input stride of 1 with no transform means grey: 0.1 must encode like the pixel (0.1, 0.1,
    // 0.1).
    encoder->encode({ grey.data(), 1, grey.data() + 3 }, { out.data(), 3 }, nullptr, nullptr, {});
    std::vector<float> triples(9);
    for (std::size_t i = 0; i < 9; ++i)
        triples[i] = grey[i / 3];
    std::vector<std::uint8_t> expected(9);
    encoder->encode(
        { triples.data(), 3, triples.data() + 9 }, { expected.data(), 3 }, nullptr, nullptr, {});
    EXPECT_EQ(out, expected);
}

// A transform that is a 3x3 matrix becomes part of M; one that is not runs
// on the input first, in place for float output and in blocks otherwise.
TEST_F(IccProfileEncoding, TransformsMatricesAndSourceWhite)
{
    const std::vector<float> in = pixels();
    const ov::StridedRange<const float*> range { in.data(), 3, in.data() + in.size() };
    // The matrix is not symmetric (0.05 against 0.1 across the diagonal), so a transposed use on
    // either path would show up as a difference.
    const ov::ColorMatrix q
        = ov::ColorMatrix::fromRows({ 0.9f, 0.05f, 0.0f, 0.1f, 0.8f, 0.1f, 0.0f, 0.05f, 1.1f });
    std::vector<float> viaMatrix(300);
    encoder->encode(range, { viaMatrix.data(), 3 }, nullptr, &q, {});
    // Transform and matrix both work on columns.
    const ov::ColorTransformPtr asTransform = ov::MatrixColorTransform::makeFromTransformMatrix(q);
    std::vector<float> viaTransform(300);
    encoder->encode(range, { viaTransform.data(), 3 }, asTransform, nullptr, {});
    for (std::size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR(viaTransform[i], viaMatrix[i], 1e-6f) << i;

    const ov::Chromaticity d50 { 0.3457f, 0.3585f };
    const ov::ColorMatrix adaptation
        = ov::getChromaticAdaptationMatrix(d50, kD65, ov::ChromaticAdaptation::Bradford);
    std::vector<float> adapted(300), viaAdaptation(300);
    // Giving a source white must equal passing the Bradford matrix from that white to the
    // encoder's own white point, bit for bit.
    encoder->encode(range, { adapted.data(), 3 }, nullptr, nullptr, d50);
    encoder->encode(range, { viaAdaptation.data(), 3 }, nullptr, &adaptation, {});
    EXPECT_EQ(adapted, viaAdaptation);

    // One channel to three: not a matrix of 3 x 3, so it stays a transform.
    ov::RowMajorMatrixXf spread(1, 3);
    // Copies the one input value to three outputs, so 0.1 becomes (0.1, 0.1, 0.1), the same as the
    // encoder's own handling of grey input.
    spread << 1.0f, 1.0f, 1.0f;
    const ov::ColorTransformPtr toGrey = ov::MatrixColorTransform::makeFromTransformMatrix(spread);
    const std::vector<float> single = { 0.1f, 0.5f, 0.9f };
    std::vector<std::uint8_t> fromTransform(9), fromGrey(9);
    encoder->encode(
        { single.data(), 1, single.data() + 3 }, { fromTransform.data(), 3 }, toGrey, nullptr, {});
    encoder->encode(
        { single.data(), 1, single.data() + 3 }, { fromGrey.data(), 3 }, nullptr, nullptr, {});
    EXPECT_EQ(fromTransform, fromGrey);
    std::vector<float> floatOut(12, 0.0f);
    encoder->encode(
        { single.data(), 1, single.data() + 3 }, { floatOut.data(), 4 }, toGrey, nullptr, {});
    // Compares the first channel of each pixel, at 4 * p in the float output and 3 * p in the
    // packed bytes, after the same rounding to 8 bits.
    for (std::size_t p = 0; p < 3; ++p)
        EXPECT_EQ(static_cast<std::uint8_t>(std::min(floatOut[4 * p], 1.0f) * 255.0f + 0.5f),
            fromGrey[3 * p]);
}

TEST_F(IccProfileEncoding, StridesTooSmallWriteNothing)
{
    const std::vector<float> in = pixels();
    std::vector<std::uint8_t> out(300, 7);
    blockSizes().clear();
    try {
        // An output stride of 2 cannot hold three channels. The marker 7 in the output and the
        // cleared record let the end of the test prove that this call and the two below stopped
        // before any work.
        encoder->encode(
            { in.data(), 3, in.data() + in.size() }, { out.data(), 2 }, nullptr, nullptr, {});
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Stride of given range is too small");
    }
    EXPECT_THROW(encoder->encode({ in.data(), 0, in.data() + in.size() }, { out.data(), 3 },
                     nullptr, nullptr, {}),
        std::runtime_error);
    // A three-channel transform needs three values per input pixel.
    const ov::ColorTransformPtr threeToOne
        = ov::MatrixColorTransform::makeFromTransformMatrix(ov::RowMajorMatrixXf::Ones(3, 1));
    // The end at 200 values makes 100 whole pixels of stride 2, so the stride is at fault here and
    // not the length.
    EXPECT_THROW(encoder->encode(
                     { in.data(), 2, in.data() + 200 }, { out.data(), 3 }, threeToOne, nullptr, {}),
        std::runtime_error);
    EXPECT_EQ(out, std::vector<std::uint8_t>(300, 7));
    EXPECT_TRUE(blockSizes().empty());
}

TEST(IccProfileConstruction, ProfilesWithoutLUTThrow)
{
    // Differs from the profile that the other tests encode with only in the missing "chad" tag, so
    // that tag alone decides whether construction succeeds.
    const Bytes noChad = displayProfile(false);
    const Bytes garbage(300, 0x11);
    for (const Bytes* bytes : { &noChad, &garbage }) {
        try {
            ColorSpaceNonlinear_IccProfile encoder(
                bytes->data(), bytes->size(), 1, false, 0, 0.0, 0.0, 0.0, kD65);
            FAIL() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "LUT object creation failed for given ICC profile");
        }
    }
    const Bytes display = displayProfile();
    // Tone-map settings that make no curve fail the same way.
    EXPECT_THROW(ColorSpaceNonlinear_IccProfile(
                     display.data(), display.size(), 1, true, 0, -1.0, 2.0, 1.0, kD65),
        std::runtime_error);
}

} // namespace
