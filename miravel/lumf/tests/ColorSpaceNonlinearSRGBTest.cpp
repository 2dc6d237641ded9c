/*
 * Checks an sRGB encoder that turns linear pixels into encoded float, 8-bit or 16-bit values, and
 * its decoder for the way back. Input is XYZ unless a caller's matrix or transform says otherwise,
 * so tests pass the space's own RGB-to-XYZ matrix, or its inverse when decoding, to work in linear
 * sRGB. Expected results come from known codes, a double-precision formula, Little CMS, or a
 * second route through the same encoder compared bit for bit. Seeded random data keeps the inputs
 * repeatable, and a recording wrapper exposes how many pixels reach a separate transform per call.
 */
#include <lumf/resource/ColorSpaceNonlinear_sRGB.h>

#include <ov/color/ChromaticAdaptation.h>
#include <ov/color/ColorTransform.h>

#include "StrideErrorCases.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using lumf::resource::ColorSpaceNonlinear_sRGB;

namespace {

const ov::Chromaticity kD65 { 0.3127f, 0.3290f };
const ov::Chromaticity kD50 { 0.3457f, 0.3585f };

// The stride counts values, not bytes, and is passed on unchecked, so tests can build ranges with
// a stride of 0 or one too small. The result points into the vector, which must outlive it and
// must not be resized meanwhile.
template <class T>
ov::StridedRange<const T*> range(const std::vector<T>& values, std::size_t stride)
{
    return { values.data(), stride, values.data() + values.size() };
}

/// The IEC 61966-2-1 transfer function in double precision.
double iecEncode(double linear)
{
    // For 0.5 the power branch gives 1.055 * 0.74915 - 0.055, about 0.73536. Negative input takes
    // the linear branch, so pow never sees a negative base: -0.1 becomes -1.292.
    return linear > 0.0031308 ? 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055 : 12.92 * linear;
}

/// Records the pixel count of every `apply` on its way to the real transform.
class RecordingTransform final : public ov::ColorTransform {
public:
    // The wrapped transform must not be null, since the channel counts and `apply` go straight to
    // it.
    explicit RecordingTransform(ov::ColorTransformPtr wrapped)
        : inner(std::move(wrapped))
    {
    }
    std::size_t getNumberOfInputChannels() const override
    {
        return inner->getNumberOfInputChannels();
    }
    std::size_t getNumberOfOutputChannels() const override
    {
        return inner->getNumberOfOutputChannels();
    }
    void apply(
        ov::StridedRange<const float*> input, ov::StridedOpenRange<float*> output) const override
    {
        // Counted before forwarding, so the entry exists even if the wrapped transform throws. One
        // entry is added per call, and entries pile up until a test clears them.
        blocks.push_back(input.size());
        inner->apply(input, output);
    }
    // Inverting and composing return a null pointer, so this wrapper can only be used through
    // `apply`.
    ov::ColorTransformPtr makeInverse(const ov::ColorTransformPtr&) const override { return {}; }
    ov::ColorTransformPtr makeComposedWith(
        const ov::ColorTransformPtr&, const ov::MatrixColorTransformPtr&) const override
    {
        return {};
    }

    // Mutable because `apply` is const in the interface but still has to record.
    mutable std::vector<std::size_t> blocks;

private:
    ov::ColorTransformPtr inner;
};

/// A seeded matrix of `rows` x `cols` values in [-0.2, 0.8].
ov::RowMajorMatrixXf seededMatrix(Eigen::Index rows, Eigen::Index cols, unsigned seed)
{
    // Rows are the transform's inputs and columns its outputs: a 5 x 3 matrix makes a transform
    // from five channels to three. A fixed seed repeats the same matrix on each run.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-0.2f, 0.8f);
    ov::RowMajorMatrixXf m(rows, cols);
    for (Eigen::Index r = 0; r < rows; ++r)
        for (Eigen::Index c = 0; c < cols; ++c)
            m(r, c) = value(random);
    return m;
}

// Draws `count` values between `low` and `high`. The generator is local, so the result depends on
// the arguments alone and not on which tests ran before.
std::vector<float> seededValues(std::size_t count, float low, float high, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(low, high);
    std::vector<float> values(count);
    for (float& v : values)
        v = value(random);
    return values;
}

// Shares one encoder without black offset and with a D65 white point among the tests. The members
// initialise in declaration order and each matrix is derived from the member before it, so they
// must stay in this order.
class SRGBEncoding : public ::testing::Test {
protected:
    const ColorSpaceNonlinear_sRGB encoder { false, 0, kD65 };
    /// Linear sRGB to XYZ: with it as the matrix, the input is linear sRGB.
    const ov::ColorMatrix toXyz = encoder.getSpace().rgbToXyz;
    /// XYZ to linear sRGB: with it as the matrix, decoding gives linear sRGB.
    const ov::ColorMatrix fromXyz = ov::inverse(toXyz);
};

TEST_F(SRGBEncoding, TransferFunctionInSinglePrecision)
{
    // Single-precision arithmetic stops just below 1.
    EXPECT_EQ(ColorSpaceNonlinear_sRGB::encodeComponent(1.0f), 0.99999994f);
    // The threshold itself takes the linear branch.
    EXPECT_EQ(ColorSpaceNonlinear_sRGB::encodeComponent(0.0031308f), 12.92f * 0.0031308f);
    EXPECT_EQ(ColorSpaceNonlinear_sRGB::decodeComponent(0.0f), 0.0f);
    // 10 / 255 is about 0.0392, low enough for the linear part of the curve, where decoding is a
    // multiplication by 0.07739938, that is 1 / 12.92.
    EXPECT_EQ(ColorSpaceNonlinear_sRGB::decodeComponent(10.0f / 255.0f),
        static_cast<float>(10.0 / 255.0) * 0.07739938f);
    // The values cover a negative input, both sides of the 0.0031308 threshold and a value above
    // 1. Tolerances grow with the magnitude above 1: for 2.0 the encoding may be off by 4e-6, for
    // 0.5 by 2e-6.
    for (double linear : { -0.5, 0.001, 0.0031, 0.01, 0.18, 0.5, 0.9, 1.0, 2.0 }) {
        const float encoded = ColorSpaceNonlinear_sRGB::encodeComponent(static_cast<float>(linear));
        EXPECT_NEAR(encoded, iecEncode(linear), 2e-6 * std::max(1.0, std::abs(linear))) << linear;
        EXPECT_NEAR(ColorSpaceNonlinear_sRGB::decodeComponent(encoded), linear,
            3e-6 * std::max(1.0, std::abs(linear)))
            << linear;
    }
}

// Linear sRGB values through the whole encoder, in its three output types.
TEST_F(SRGBEncoding, KnownCodesOfLinearValues)
{
    struct Case {
        float linear;
        float encoded;
        std::uint8_t code8;
        std::uint16_t code16;
    };
    // For 0.5, 0.7353569 * 255 is 187.52 and rounds to 188, and times 65535 it is 48191.6 and
    // rounds to 48192. Values outside 0 to 1 stay as they are in float output but are clamped in
    // integer output: 2.0 gives 1.3532 as float and 255 as an 8-bit code.
    const Case cases[] = {
        { 1.0f, 0.99999994f, 255, 65535 },
        { 0.5f, 0.7353569f, 188, 48192 },
        { -0.1f, -1.292f, 0, 0 },
        { 2.0f, 1.3532f, 255, 65535 },
        { 0.0f, 0.0f, 0, 0 },
        { 0.0031308f, 0.04045f, 10, 2651 },
    };
    for (const Case& c : cases) {
        // A grey pixel, so the three output channels share one expected value.
        const std::vector<float> in = { c.linear, c.linear, c.linear };
        std::vector<float> asFloat(3);
        std::vector<std::uint16_t> as16(3);
        std::vector<std::uint8_t> as8(3);
        encoder.encode(range(in, 3), { asFloat.data(), 3 }, nullptr, &toXyz, {});
        encoder.encode(range(in, 3), { as16.data(), 3 }, nullptr, &toXyz, {});
        encoder.encode(range(in, 3), { as8.data(), 3 }, nullptr, &toXyz, {});
        for (std::size_t k = 0; k < 3; ++k) {
            // Looser than the test of the curve alone, because the value also passes through the
            // matrix to XYZ and back. The integer codes must still match exactly.
            EXPECT_NEAR(asFloat[k], c.encoded, 1e-4) << c.linear;
            EXPECT_EQ(as16[k], c.code16) << c.linear;
            EXPECT_EQ(as8[k], c.code8) << c.linear;
        }
    }
}

TEST_F(SRGBEncoding, DecodesKnownCodes)
{
    // Three grey pixels: white, black, and code 10 from the linear part of the curve. Index i / 3
    // below picks the expected value of the pixel that value i belongs to.
    const std::vector<std::uint8_t> codes = { 255, 255, 255, 0, 0, 0, 10, 10, 10 };
    std::vector<float> linear(9);
    encoder.decode(range(codes, 3), { linear.data(), 3, linear.data() + 9 }, &fromXyz, nullptr, {});
    const float expected[3] = { 1.0f, 0.0f, static_cast<float>(10.0 / 255.0) * 0.07739938f };
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(linear[i], expected[i / 3], 1e-6) << i;
}

// Decoding every code and encoding it again gives the code back; the
// XYZ in between passes through the sRGB matrix and its inverse.
TEST_F(SRGBEncoding, EveryCodeRoundTrips)
{
    // One grey pixel per code: indices 30, 31 and 32 all hold code 10.
    std::vector<std::uint8_t> codes8(256 * 3);
    for (std::size_t i = 0; i < codes8.size(); ++i)
        codes8[i] = static_cast<std::uint8_t>(i / 3);
    // Holds XYZ, since neither a matrix nor a transform is given when decoding. It is reused for
    // the 16-bit pass and must be resized before new ranges are taken from it.
    std::vector<float> xyz(codes8.size());
    encoder.decode(
        range(codes8, 3), { xyz.data(), 3, xyz.data() + xyz.size() }, nullptr, nullptr, {});
    std::vector<std::uint8_t> back8(codes8.size());
    encoder.encode(range(xyz, 3), { back8.data(), 3 }, nullptr, nullptr, {});
    EXPECT_EQ(back8, codes8);

    // The stricter pass: half a 16-bit step is only about 7.6e-6 of the encoded range, so the
    // float error of both directions together has to stay below that for the codes to return.
    std::vector<std::uint16_t> codes16(65536 * 3);
    for (std::size_t i = 0; i < codes16.size(); ++i)
        codes16[i] = static_cast<std::uint16_t>(i / 3);
    xyz.resize(codes16.size());
    encoder.decode(
        range(codes16, 3), { xyz.data(), 3, xyz.data() + xyz.size() }, nullptr, nullptr, {});
    std::vector<std::uint16_t> back16(codes16.size());
    encoder.encode(range(xyz, 3), { back16.data(), 3 }, nullptr, nullptr, {});
    EXPECT_EQ(back16, codes16);
}

// Little CMS, from a gamma-1 sRGB profile into its built-in sRGB profile.
TEST_F(SRGBEncoding, AgreesWithLittleCMS)
{
    const cmsCIExyY d65 = { 0.3127, 0.3290, 1.0 };
    const cmsCIExyYTRIPLE primaries
        = { { 0.64, 0.33, 1.0 }, { 0.30, 0.60, 1.0 }, { 0.15, 0.06, 1.0 } };
    // A gamma of 1 makes the source profile linear, which matches feeding the encoder linear sRGB
    // through `toXyz`.
    cmsToneCurve* linearCurve = cmsBuildGamma(nullptr, 1.0);
    // The three channels share one curve object, so it is freed once, after the profile has been
    // created from it.
    cmsToneCurve* curves[3] = { linearCurve, linearCurve, linearCurve };
    cmsHPROFILE linearProfile = cmsCreateRGBProfile(&d65, &primaries, curves);
    cmsFreeToneCurve(linearCurve);
    cmsHPROFILE displayProfile = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform = cmsCreateTransform(
        linearProfile, TYPE_RGB_FLT, displayProfile, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_NE(transform, nullptr);

    const std::size_t pixels = 20000;
    const std::vector<float> in = seededValues(pixels * 3, 0.0f, 1.0f, 27);
    std::vector<std::uint8_t> theirs(in.size());
    // Little CMS counts pixels here, not values: 20000 pixels are 60000 floats.
    cmsDoTransform(transform, in.data(), theirs.data(), static_cast<cmsUInt32Number>(pixels));
    cmsDeleteTransform(transform);
    cmsCloseProfile(linearProfile);
    cmsCloseProfile(displayProfile);

    std::vector<std::uint8_t> ours(in.size());
    encoder.encode(range(in, 3), { ours.data(), 3 }, nullptr, &toXyz, {});
    // One code of difference is allowed because two implementations can round a value near the
    // middle between two codes differently.
    for (std::size_t i = 0; i < in.size(); ++i)
        ASSERT_LE(std::abs(int(ours[i]) - int(theirs[i])), 1) << i << " linear " << in[i];
}

TEST_F(SRGBEncoding, StridesTooSmallThrowBeforeWriting)
{
    const std::vector<float> in = seededValues(60, 0.0f, 1.0f, 3);
    const std::vector<std::uint8_t> codes(60, 128);
    // Both outputs are filled with 7 so that a single written value shows up afterwards. The cases
    // share these buffers, which works because none of them may write.
    std::vector<std::uint8_t> out8(60, 7);
    std::vector<float> outFloat(60, 7.0f);
    const ov::ColorTransformPtr fiveToThree
        = ov::MatrixColorTransform::makeFromTransformMatrix(seededMatrix(5, 3, 1));
    const ov::ColorTransformPtr threeToFive
        = ov::MatrixColorTransform::makeFromTransformMatrix(seededMatrix(3, 5, 2));
    // The same buffer seen as 20 pixels of two floats, and below as 15 pixels of four.
    const ov::StridedRange<float*> floatRange2 { outFloat.data(), 2, outFloat.data() + 40 };
    const ov::StridedRange<float*> floatRange4 { outFloat.data(), 4, outFloat.data() + 60 };

    // Each case breaks one stride rule. Encoding needs three values per output pixel and as many
    // per input pixel as the transform has inputs, so stride 4 fails with five channels. Decoding
    // needs three codes per input pixel and room for the transform's outputs. A stride of 0 is
    // refused as well.
    const StrideErrorCase cases[] = {
        { "8-bit output of stride 2",
            [&] {
                encoder.encode(range(in, 3), { out8.data(), 2 }, nullptr, nullptr, {});
            } },
        { "float output of stride 2",
            [&] {
                encoder.encode(range(in, 3), { outFloat.data(), 2 }, nullptr, nullptr, {});
            } },
        { "input of stride 0",
            [&] {
                encoder.encode(range(in, 0), { out8.data(), 3 }, nullptr, nullptr, {});
            } },
        { "five-channel transform on stride 4",
            [&] {
                encoder.encode(range(in, 4), { out8.data(), 3 }, fiveToThree, nullptr, {});
            } },
        { "decoded input of stride 2",
            [&] { encoder.decode(range(codes, 2), floatRange4, nullptr, nullptr, {}); } },
        { "five-channel output of stride 4",
            [&] { encoder.decode(range(codes, 3), floatRange4, nullptr, threeToFive, {}); } },
        { "decoded output of stride 0",
            [&] {
                encoder.decode(
                    range(codes, 3), { outFloat.data(), 0, outFloat.data() }, nullptr, nullptr, {});
            } },
    };
    for (const StrideErrorCase& strideCase : cases) {
        expectStrideError(strideCase);
        const std::string& name = strideCase.first;
        // Checked after each case, so a partial write is reported under the name of the case that
        // caused it.
        EXPECT_EQ(out8, std::vector<std::uint8_t>(60, 7)) << name;
        EXPECT_EQ(outFloat, std::vector<float>(60, 7.0f)) << name;
    }
    // Two floats per output pixel are enough when a single value is written.
    encoder.decode(range(codes, 3), floatRange2, nullptr, nullptr, {});
}

// A single-channel input is grey; a single-channel output takes the mean.
TEST_F(SRGBEncoding, GreyInputAndMeanOutput)
{
    const std::vector<float> grey = { 0.05f, 0.3f, 0.9f };
    std::vector<float> triples(9);
    // Repeats each grey value three times, which is what the encoder should do itself when the
    // input stride is 1.
    for (std::size_t i = 0; i < 9; ++i)
        triples[i] = grey[i / 3];
    std::vector<float> fromGrey(9), fromTriples(9);
    encoder.encode(range(grey, 1), { fromGrey.data(), 3 }, nullptr, nullptr, {});
    encoder.encode(range(triples, 3), { fromTriples.data(), 3 }, nullptr, nullptr, {});
    EXPECT_EQ(fromGrey, fromTriples);

    const std::vector<float> encoded = { 0.1f, 0.5f, 0.9f, 1.0f, 0.0f, 0.25f };
    std::vector<float> three(6), mean(2);
    encoder.decode(range(encoded, 3), { three.data(), 3, three.data() + 6 }, nullptr, nullptr, {});
    encoder.decode(range(encoded, 3), { mean.data(), 1, mean.data() + 2 }, nullptr, nullptr, {});
    // Compared exactly, so the expected value adds the channels in order and divides in single
    // precision. Without a matrix the three channels are X, Y and Z.
    for (std::size_t p = 0; p < 2; ++p)
        EXPECT_EQ(mean[p], (three[3 * p] + three[3 * p + 1] + three[3 * p + 2]) / 3.0f) << p;
}

// A 3x3 transform, the matrix and the adaptation all fold into one matrix:
// each gives exactly what the others give.
TEST_F(SRGBEncoding, TransformMatrixAndAdaptationFold)
{
    // The range goes below 0 and above 1 on purpose: float output does not clamp, so these values
    // also have to survive the way back at the end of the test.
    const std::vector<float> in = seededValues(300, -0.1f, 1.2f, 5);
    // Not symmetric: row 0 column 1 is 0.05 but row 1 column 0 is 0.1. If just one of the two
    // routes swapped rows and columns, their results would differ.
    const ov::ColorMatrix q
        = ov::ColorMatrix::fromRows({ 0.9f, 0.05f, 0.0f, 0.1f, 0.8f, 0.1f, 0.0f, 0.05f, 1.1f });
    std::vector<float> viaMatrix(300), viaTransform(300);
    encoder.encode(range(in, 3), { viaMatrix.data(), 3 }, nullptr, &q, {});
    encoder.encode(range(in, 3), { viaTransform.data(), 3 },
        ov::MatrixColorTransform::makeFromTransformMatrix(q), nullptr, {});
    EXPECT_EQ(viaTransform, viaMatrix);

    // Goes from the D50 white passed by the caller to the encoder's own D65 white, the direction
    // in which encoding adapts.
    const ov::ColorMatrix bradford
        = ov::getChromaticAdaptationMatrix(kD50, kD65, ov::ChromaticAdaptation::Bradford);
    std::vector<float> adapted(300), viaAdaptation(300), plain(300), ownWhite(300);
    encoder.encode(range(in, 3), { adapted.data(), 3 }, nullptr, nullptr, kD50);
    encoder.encode(range(in, 3), { viaAdaptation.data(), 3 }, nullptr, &bradford, {});
    EXPECT_EQ(adapted, viaAdaptation);
    encoder.encode(range(in, 3), { plain.data(), 3 }, nullptr, nullptr, {});
    // Naming the encoder's own white point must equal naming none, bit for bit. The inequality
    // after it makes sure that the D50 comparison above did not pass merely because adaptation was
    // ignored.
    encoder.encode(range(in, 3), { ownWhite.data(), 3 }, nullptr, nullptr, kD65);
    EXPECT_EQ(ownWhite, plain);
    EXPECT_NE(adapted, plain);

    // Decoding undoes matrix and adaptation; a 3x3 transform folds there too.
    const ov::ColorMatrix qInverse = ov::inverse(q);
    std::vector<float> encoded(300), back(300), backViaTransform(300);
    encoder.encode(range(in, 3), { encoded.data(), 3 }, nullptr, &q, kD50);
    // Takes the same white point as encoding did, but the inverse of the matrix. The D50 argument
    // describes the caller's XYZ in both directions.
    encoder.decode(
        range(encoded, 3), { back.data(), 3, back.data() + 300 }, &qInverse, nullptr, kD50);
    encoder.decode(range(encoded, 3), { backViaTransform.data(), 3, backViaTransform.data() + 300 },
        nullptr, ov::MatrixColorTransform::makeFromTransformMatrix(qInverse), kD50);
    EXPECT_EQ(backViaTransform, back);
    for (std::size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR(back[i], in[i], 2e-5) << i;
}

// A transform that is no 3x3 matrix runs in blocks of 85 pixels and gives
// what it gives pixel by pixel.
TEST_F(SRGBEncoding, SeparateTransformsRunInBlocks)
{
    // 200 pixels make two full blocks and a rest: 85 + 85 + 30.
    const std::size_t pixels = 200;
    const auto fiveToThree = std::make_shared<RecordingTransform>(
        ov::MatrixColorTransform::makeFromTransformMatrix(seededMatrix(5, 3, 9)));
    // Six values per pixel although the transform reads five, so the encoder has to step by the
    // stride and not by the channel count.
    const std::vector<float> in = seededValues(pixels * 6, 0.0f, 1.0f, 11);
    // Output pixels are four values wide with three written. The fill value 9 marks the fourth,
    // which must keep it.
    std::vector<std::uint16_t> whole(pixels * 4, 9), single(pixels * 4, 9);
    encoder.encode(range(in, 6), { whole.data(), 4 }, fiveToThree, nullptr, kD50);
    // Has to come before the pixel-by-pixel loop, which uses the same recorder and adds its own
    // calls to the list.
    EXPECT_EQ(fiveToThree->blocks, (std::vector<std::size_t> { 85, 85, 30 }));
    for (std::size_t p = 0; p < pixels; ++p)
        encoder.encode({ in.data() + 6 * p, 6, in.data() + 6 * p + 6 },
            { single.data() + 4 * p, 4 }, fiveToThree, nullptr, kD50);
    EXPECT_EQ(whole, single);
    for (std::size_t p = 0; p < pixels; ++p)
        ASSERT_EQ(whole[4 * p + 3], 9) << "value beyond the pixel written at " << p;

    // The way back: sRGB to five channels, also in blocks.
    const auto threeToFive = std::make_shared<RecordingTransform>(
        ov::MatrixColorTransform::makeFromTransformMatrix(seededMatrix(3, 5, 13)));
    std::vector<float> decoded(pixels * 5), decodedSingly(pixels * 5);
    // Reads the codes encoded above with stride 4, so the untouched fourth value of each pixel
    // must be skipped on input too.
    encoder.decode(range(whole, 4), { decoded.data(), 5, decoded.data() + decoded.size() }, nullptr,
        threeToFive, {});
    EXPECT_EQ(threeToFive->blocks, (std::vector<std::size_t> { 85, 85, 30 }));
    for (std::size_t p = 0; p < pixels; ++p)
        encoder.decode({ whole.data() + 4 * p, 4, whole.data() + 4 * p + 4 },
            { decodedSingly.data() + 5 * p, 5, decodedSingly.data() + 5 * p + 5 }, nullptr,
            threeToFive, {});
    EXPECT_EQ(decoded, decodedSingly);

    // No pixels, no call.
    fiveToThree->blocks.clear();
    // Begin and end are equal while both strides stay valid, so this tests the empty input and not
    // the stride check.
    encoder.encode({ in.data(), 6, in.data() }, { whole.data(), 4 }, fiveToThree, nullptr, {});
    EXPECT_TRUE(fiveToThree->blocks.empty());
}

// Channels a transform of one output does not write read as 0, never as
// whatever was on the stack.
TEST_F(SRGBEncoding, TransformOfOneOutputLeavesOtherChannelsZero)
{
    // Has one output where the encoder needs three colour channels.
    const ov::ColorTransformPtr toOne
        = ov::MatrixColorTransform::makeFromTransformMatrix(seededMatrix(5, 1, 17));
    const std::vector<float> in = seededValues(100 * 5, 0.0f, 1.0f, 19);
    std::vector<float> out(300);
    encoder.encode(range(in, 5), { out.data(), 3 }, toOne, nullptr, {});

    std::vector<float> values(in.size() / 5);
    // Runs the transform directly to learn its single output per pixel. Placing that in the first
    // channel and 0 in the other two builds the input that the encoder should have seen.
    toOne->apply(range(in, 5), { values.data(), 1 });
    std::vector<float> padded(300, 0.0f);
    for (std::size_t p = 0; p < values.size(); ++p)
        padded[3 * p] = values[p];
    std::vector<float> expected(300);
    // The padded pixels go in as plain three-channel input, so the two results match exactly only
    // if the missing channels were 0.
    encoder.encode(range(padded, 3), { expected.data(), 3 }, nullptr, nullptr, {});
    EXPECT_EQ(out, expected);
}

// With the offset enabled, linear 0.0125 encodes to 0 and linear 1 still encodes to 1. Decoding
// code 0 gives 0.0125 back rather than 0.
TEST(SRGBBlackOffset, MapsTheOffsetToZeroAndBack)
{
    const ColorSpaceNonlinear_sRGB encoder(true, 0, kD65);
    EXPECT_EQ(encoder.getBlackOffset(), 0.0125f);
    const ov::ColorMatrix toXyz = encoder.getSpace().rgbToXyz;
    const ov::ColorMatrix fromXyz = ov::inverse(toXyz);
    // One pixel at the offset and one at white, the two ends of the mapping.
    const std::vector<float> in = { 0.0125f, 0.0125f, 0.0125f, 1.0f, 1.0f, 1.0f };
    std::vector<float> out(6);
    encoder.encode(range(in, 3), { out.data(), 3 }, nullptr, &toXyz, {});
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(out[k], 0.0f, 1e-6) << k;
        EXPECT_NEAR(out[3 + k], 1.0f, 1e-6) << k;
    }
    const std::vector<std::uint8_t> black = { 0, 0, 0 };
    std::vector<float> linear(3);
    encoder.decode(range(black, 3), { linear.data(), 3, linear.data() + 3 }, &fromXyz, nullptr, {});
    for (float v : linear)
        EXPECT_NEAR(v, 0.0125f, 1e-6);
}

} // namespace
