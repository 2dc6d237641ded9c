/*
 * Tests what CPUDecoder provides to the decoders derived from it: preview images, the sampled BRDF
 * table, evaluation at stored measurement directions, parameter lookup and interface defaults, and
 * finally the preview helper that works on a decoder. By default the mock writes the light
 * direction as its colour and records the uv and target address of its evaluations, so an image
 * can be read as a map of lights. Expected values come from named reference sections or from
 * formulas written out in the test. Many buffers start at -1 to reveal untouched entries.
 */
#include "DecoderTestSupport.h"
#include "LumfLogCapture.h"

#include <miravel/decode/DecoderPreview.h>

#include <lumf/node/RepresentationNodes.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/PreviewImage.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using lumf::ImageOrigin;
using lumf::resource::ColorSpec;
using namespace MIRAVEL::decode;
using MIRAVEL::decode::test::bottomLeft;
using MIRAVEL::decode::test::DecoderFixture;
using MIRAVEL::decode::test::MockCpuDecoder;
using MIRAVEL::decode::test::referenceSection;
using MIRAVEL::decode::test::topLeft;

namespace {

constexpr float tolerance = 1e-5f;

/// A preview of `width` x `height` pixels into one interleaved buffer.
std::vector<float> preview(
    const MockCpuDecoder& decoder, int width, int height, const ImageOrigin& requested)
{
    std::vector<float> values(std::size_t(width * height) * 3, -1.0f);
    const int size[2] = { width, height };
    const float sizeMM[2] = { 10.0f, 10.0f };
    decoder.computePreviewImage(
        { values.data(), 3 }, StridedRange(), StridedRange(), size, sizeMM, requested);
    return values;
}

// theta is measured from the surface normal and phi around it, both in radians; theta 0 gives (0,
// 0, 1) for any phi. The result has length 1.
std::array<float, 3> directionOf(float theta, float phi)
{
    return { std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta) };
}

void expectNear3(const std::array<float, 3>& actual, const std::array<float, 3>& expected,
    const std::string& title)
{
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(actual[std::size_t(k)], expected[std::size_t(k)], tolerance)
            << title << " " << k;
}

} // namespace

TEST(CpuDecoderBase, PreviewLightsEqualTheIndependentEvaluation)
{
    for (const auto& [origin, section] : { std::pair { topLeft, "preview-top-left" },
             std::pair { bottomLeft, "preview-bottom-left" } }) {
        MockCpuDecoder decoder;
        decoder.recordUvs = false;
        ASSERT_TRUE(decoder.setUp(ColorSpec::sRGB_E(), origin));
        const std::vector<float> values = preview(decoder, 128, 64, origin);
        const std::vector<float> expected = referenceSection(section);
        ASSERT_EQ(values.size(), expected.size()) << section;
        for (std::size_t i = 0; i < values.size(); ++i)
            ASSERT_NEAR(values[i], expected[i], tolerance) << section << " at " << i;
    }
    // The published corner of the TOP_LEFT preview.
    const std::vector<float> corner = referenceSection("preview-top-left");
    // Pixel (0, 0) of 128 x 64 by hand: the shorter side 64 spans -1 to 1, so x = 2 * (0 - 32 +
    // 0.5) / 64 - 1 = -1.984375 and y = 0.984375. The light is (-x, -y, 1) divided by the length
    // 2.43038, which gives 0.81649, -0.40503 and 0.41146.
    EXPECT_NEAR(corner[0], 0.81649f, tolerance);
    EXPECT_NEAR(corner[1], -0.40503f, tolerance);
    EXPECT_NEAR(corner[2], 0.41146f, tolerance);
}

TEST(CpuDecoderBase, BrdfTableEqualsTheIndependentEvaluation)
{
    MockCpuDecoder decoder;
    decoder.answer = MockCpuDecoder::Answer::ones;
    decoder.recordUvs = false;
    ASSERT_TRUE(decoder.setUp(ColorSpec::sRGB_E(), topLeft));
    BrdfTable table;
    std::mt19937 engine(7);
    decoder.generateBrdfTable(table, engine);
    ASSERT_EQ(table.rows, 512);
    ASSERT_EQ(table.cols, 256);
    const std::vector<float> expected = referenceSection("brdf-table");
    ASSERT_EQ(table.values.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_NEAR(table.values[i], expected[i], tolerance) << "entry " << i;
        // 1.1920929e-7 is the float epsilon, a lower bound that keeps zeros and negative values
        // out of the table.
        ASSERT_GE(table.values[i], 1.1920929e-7f) << "entry " << i;
    }
    EXPECT_NEAR(table.values[31 * 256 + 0], 0.95354f, tolerance);
}

TEST(CpuDecoderBase, BrdfTableSamplePositionsComeFromTheEngine)
{
    // A decoder of one sample per entry: 16 x 16 x 128 x 16 evaluations, all
    // at the uv of the first two draws, v negated for BOTTOM_LEFT.
    class OneSample final : public CPUDecoder {
    public:
        // Both directions are ignored. The uv is kept from the latest call, so once the table is
        // done it belongs to the final evaluation; that it still matches the first two draws shows
        // that the position was not drawn anew on the way.
        void evaluateBrdf(float* values, float*, const float*, const float*, const float* uv,
            const float*) const override
        {
            fillFloats(values, m_channelCount, 1.0f);
            last = { uv[0], uv[1] };
        }
        void getDefaultBrdfTableResolution(
            int& a, int& b, int& c, int& d, int& samples) const override
        {
            // 2 x 2 x 3 x 2 gives 24 entries, which appear as 3 x 2 = 6 rows of 2 x 2 = 4 columns.
            a = b = d = 2;
            c = 3;
            samples = 1;
        }
        bool supportsRepresentationNode(const lumf::LumfRepresentationNode*) const override
        {
            return false;
        }
        bool setUp(const ImageOrigin& origin)
        {
            const std::int32_t pixels[2] = { 1, 1 };
            const float mm[2] = { 1, 1 };
            return initialize(pixels, mm, ColorSpec::sRGB_E(), origin);
        }
        mutable std::array<float, 2> last {};
    };
    for (const ImageOrigin& origin : { topLeft, bottomLeft }) {
        OneSample decoder;
        ASSERT_TRUE(decoder.setUp(origin));
        std::mt19937 engine(11);
        std::mt19937 reference(11);
        BrdfTable table;
        decoder.generateBrdfTable(table, engine);
        EXPECT_EQ(table.rows, 6);
        EXPECT_EQ(table.cols, 4);
        // The second engine has the same seed and replays the draws. Dividing by 2 to the 32
        // brings a 32-bit draw into the range 0 to 1. The order of the two lines matters: the
        // first draw is v, the second u.
        const float r1 = float(reference()) / 4294967296.0f;
        const float r2 = float(reference()) / 4294967296.0f;
        EXPECT_FLOAT_EQ(decoder.last[0], r2);
        EXPECT_FLOAT_EQ(decoder.last[1], origin == bottomLeft ? -r1 : r1);
    }
}

TEST(CpuDecoderBase, PreviewPlacesTheTileAndFlipsForOtherOrigins)
{
    // firstU and firstV are the uv at the centre of pixel (0, 0) of a 4 x 2 preview: 0.5 / 4 =
    // 0.125 and 0.5 / 2 = 0.25 for one tile. A 20 x 40 mm tile over 10 mm scales these by 0.5 and
    // 0.25, to 0.0625 both. Asking for the other origin subtracts 1 from v; an unset origin counts
    // as the decoder's own.
    struct Case {
        const char* title;
        ImageOrigin decoderOrigin, requested;
        float widthMM, heightMM;
        float firstU, firstV;
    } cases[] = {
        // A zero physical size covers exactly one tile.
        { "no physical size", topLeft, topLeft, 0.0f, 0.0f, 0.125f, 0.25f },
        { "a 20 mm tile shown over 10 mm", topLeft, topLeft, 20.0f, 40.0f, 0.0625f, 0.0625f },
        { "other origin requested", topLeft, bottomLeft, 0.0f, 0.0f, 0.125f, 0.25f - 1.0f },
        { "requested origin unset", bottomLeft, ImageOrigin(), 0.0f, 0.0f, 0.125f, 0.25f },
    };
    for (const Case& c : cases) {
        MockCpuDecoder decoder;
        ASSERT_TRUE(
            decoder.setUp(ColorSpec::sRGB_E(), c.decoderOrigin, 1, 1, c.widthMM, c.heightMM));
        preview(decoder, 4, 2, c.requested);
        ASSERT_EQ(decoder.uvs.size(), 8u) << c.title;
        // The first recorded uv stands for pixel (0, 0), so this relies on that pixel being
        // evaluated first.
        EXPECT_FLOAT_EQ(decoder.uvs[0][0], c.firstU) << c.title;
        EXPECT_FLOAT_EQ(decoder.uvs[0][1], c.firstV) << c.title;
    }
}

TEST(CpuDecoderBase, PreviewEvaluatesEveryPixelAtItsExactDirectionAndUv)
{
    // Each pixel against a direct evaluation of its own direction and uv,
    // written out the plain way and compared bit for bit: a faster preview
    // must not move a single light or texture coordinate.
    struct Case {
        const char* title;
        ImageOrigin decoderOrigin, requested;
        int width, height;
        float widthMM, heightMM;
        bool alphaAndFilter;
    } cases[] = {
        { "wide, odd width", topLeft, topLeft, 7, 4, 0.0f, 0.0f, false },
        { "tall, bottom-left", bottomLeft, bottomLeft, 4, 9, 20.0f, 40.0f, false },
        { "square, other origin requested", topLeft, bottomLeft, 33, 33, 3.0f, 7.0f, false },
        { "one pixel, with alpha and filter", bottomLeft, topLeft, 1, 1, 0.0f, 0.0f, true },
        { "wide, with alpha and filter", bottomLeft, bottomLeft, 13, 6, 0.0f, 5.0f, true },
    };
    const float sizeMM[2] = { 10.0f, 10.0f };
    for (const Case& c : cases) {
        MockCpuDecoder decoder;
        ASSERT_TRUE(
            decoder.setUp(ColorSpec::sRGB_E(), c.decoderOrigin, 1, 1, c.widthMM, c.heightMM));
        const auto pixels = std::size_t(c.width * c.height);
        std::vector<float> values(pixels * 3, -1.0f);
        std::vector<float> alpha(c.alphaAndFilter ? pixels : 0, -1.0f);
        std::vector<float> filter(c.alphaAndFilter ? pixels * 3 : 0, -1.0f);
        const int size[2] = { c.width, c.height };
        decoder.computePreviewImage({ values.data(), 3 },
            { c.alphaAndFilter ? alpha.data() : nullptr, 1 },
            { c.alphaAndFilter ? filter.data() : nullptr, 3 }, size, sizeMM, c.requested);
        ASSERT_EQ(decoder.uvs.size(), pixels) << c.title;
        // The pixels may be evaluated in any order, each once.
        std::vector<std::array<float, 2>> uvAt(pixels, { -1.0f, -1.0f });
        std::vector<int> evaluations(pixels, 0);
        for (std::size_t n = 0; n < pixels; ++n) {
            // The mock notes the address it was told to write to; its distance from the buffer
            // start, over 3 channels, is the pixel index. This needs a decoder that evaluates
            // straight into the caller's buffer. An address before the buffer turns into a huge
            // unsigned number and fails the bound below.
            const auto k = static_cast<std::size_t>(decoder.evaluatedValues[n] - values.data()) / 3;
            ASSERT_LT(k, pixels) << c.title;
            uvAt[k] = decoder.uvs[n];
            ++evaluations[k];
        }
        EXPECT_EQ(evaluations, std::vector<int>(pixels, 1)) << c.title;

        // A size of 0 mm stands for the preview's own size and gives factor 1; 20 mm under a 10 mm
        // preview gives 0.5.
        const double su = double(sizeMM[0]) / (c.widthMM == 0.0f ? sizeMM[0] : c.widthMM);
        const double sv = double(sizeMM[1]) / (c.heightMM == 0.0f ? sizeMM[1] : c.heightMM);
        // For the other origin v is shifted by the whole height shown, which is sv and not 1.
        const double ov = c.requested != c.decoderOrigin ? -sv : 0.0;
        const int side = std::min(c.width, c.height);
        for (int i = 0; i < c.height; ++i)
            for (int j = 0; j < c.width; ++j) {
                // The shorter side spans -1 to 1 and the rest lies outside it. The margin is an
                // integer division: 7 x 4 pixels give (7 - 4) / 2 = 1, so column 0 is at 2 * (0 -
                // 1 + 0.5) / 4 - 1 = -1.25 and the picture is half a pixel off centre.
                const double x = 2.0 * (j - (c.width - side) / 2 + 0.5) / side - 1.0;
                const double yy = (i - (c.height - side) / 2 + 0.5) / side;
                // The sign of y follows the decoder's origin; the requested one affects the uv
                // alone.
                const double y = c.decoderOrigin == bottomLeft ? 2.0 * yy - 1.0 : 1.0 - 2.0 * yy;
                const double length = std::sqrt(x * x + y * y + 1.0);
                // The steps stay in double and are rounded to float once at the end. The
                // comparison is exact, so another order of operations here may differ in the last
                // bit.
                const float light[3]
                    = { float(-x / length), float(-y / length), float(1.0 / length) };
                // Unlike the light, uv runs over the full width and height, not the centred
                // square.
                const float uv[2] = { float(su * ((j + 0.5) / c.width)),
                    float(sv * ((i + 0.5) / c.height) + ov) };
                const std::size_t k = std::size_t(i * c.width + j);
                for (std::size_t channel = 0; channel < 3; ++channel)
                    ASSERT_EQ(values[k * 3 + channel], light[channel])
                        << c.title << ", row " << i << ", column " << j << ", light " << channel;
                ASSERT_EQ(uvAt[k][0], uv[0]) << c.title << ", row " << i << ", column " << j;
                ASSERT_EQ(uvAt[k][1], uv[1]) << c.title << ", row " << i << ", column " << j;
            }
        EXPECT_EQ(alpha, std::vector<float>(alpha.size(), 0.5f)) << c.title;
        EXPECT_EQ(filter, std::vector<float>(filter.size(), 0.25f)) << c.title;
    }
}

TEST(CpuDecoderBase, RangesWithTooSmallStridesThrowBeforeWriting)
{
    MockCpuDecoder decoder;
    ASSERT_TRUE(decoder.setUp(ColorSpec::sRGB_E(), topLeft));
    std::vector<float> values(64, -1.0f);
    std::vector<float> other(64, -1.0f);
    const int size[2] = { 2, 2 };
    const float sizeMM[2] = { 1.0f, 1.0f };
    // Each case breaks one range: values and filter need a stride of at least 3 floats, alpha of
    // at least 1.
    struct Case {
        const char* title;
        StridedRange values, alpha, filter;
    } cases[] = {
        { "values stride below the channels", { values.data(), 2 }, {}, {} },
        { "alpha with a zero stride", { values.data(), 3 }, { other.data(), 0 }, {} },
        { "filter stride below the channels", { values.data(), 3 }, {}, { other.data(), 1 } },
    };
    for (const Case& c : cases) {
        try {
            decoder.computePreviewImage(c.values, c.alpha, c.filter, size, sizeMM, topLeft);
            ADD_FAILURE() << c.title << ": no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "Stride of given range is too small") << c.title;
        }
        // The strides are checked ahead of the first evaluation, so a bad filter stride leaves the
        // values untouched as well.
        EXPECT_TRUE(decoder.uvs.empty()) << c.title;
        EXPECT_EQ(values[0], -1.0f) << c.title;
    }
    // Without values nothing happens at all.
    decoder.computePreviewImage(StridedRange(), { other.data(), 0 }, {}, size, sizeMM, topLeft);
    // The alpha stride of 0 would throw on its own, so the check for missing values has to come
    // before the check of strides.
    EXPECT_TRUE(decoder.uvs.empty());
}

TEST(CpuDecoderBase, CompositeWithoutAlphaOrTransmissionIsThePlainPreview)
{
    MockCpuDecoder plain;
    MockCpuDecoder composited;
    for (MockCpuDecoder* decoder : { &plain, &composited })
        ASSERT_TRUE(decoder->setUp(ColorSpec::sRGB_E(), topLeft));
    const int size[2] = { 6, 4 };
    const float sizeMM[2] = { 5.0f, 5.0f };
    std::vector<float> a(24 * 3), b(24 * 3), alphaA(24), alphaB(24);
    plain.computePreviewImage({ a.data(), 3 }, { alphaA.data(), 1 }, {}, size, sizeMM, topLeft);
    composited.computePreviewImages(
        { b.data(), 3 }, { alphaB.data(), 1 }, true, size, sizeMM, topLeft);
    EXPECT_EQ(a, b);
    // The caller's alpha is the decoder's, not 1.
    EXPECT_EQ(alphaB, std::vector<float>(24, 0.5f));
}

TEST(CpuDecoderBase, TransparentPixelsShowTheCheckerboard)
{
    for (const ImageOrigin& origin : { topLeft, bottomLeft }) {
        MockCpuDecoder decoder;
        // With alpha 0 nothing of the material's own colour remains and the pixel shows the
        // background alone.
        decoder.alpha = true;
        decoder.alphaValue = 0.0f;
        ASSERT_TRUE(decoder.setUp(ColorSpec::sRGB_E(), origin));
        const int size[2] = { 8, 8 };
        const float sizeMM[2] = { 5.0f, 5.0f };
        std::vector<float> values(64 * 3, -1.0f);
        std::vector<float> alpha(64, -1.0f);
        decoder.computePreviewImages(
            { values.data(), 3 }, { alpha.data(), 1 }, true, size, sizeMM, origin);
        // Light tiles are 0.75 z of the direction through the pixel centre.
        const float x = 1.0f - 2.0f * 0.5f / 8.0f;
        const float light = 0.75f / std::sqrt(x * x + x * x + 1.0f);
        // 8 rows hold four tiles of 2 pixels, so flipping the rows swaps the shade in the corner.
        const float corner = origin == topLeft ? light : 0.0f;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(values[std::size_t(c)], corner, tolerance) << origin.string();
        // The next tile (2 pixels on) has the other shade.
        EXPECT_EQ(values[2 * 3] == 0.0f, corner != 0.0f) << origin.string();
        EXPECT_EQ(alpha, std::vector<float>(64, 1.0f)) << origin.string();
    }
}

TEST(CpuDecoderBase, MeasurementGeometryHandsTheStoredDirections)
{
    DecoderFixture fixture;
    lumf::LumfRepresentationNode* node = fixture.representation(5);
    ASSERT_NE(node, nullptr);
    MockCpuDecoder decoder;
    std::vector<std::wstring> lines;
    {
        const LumfLogCapture capture(base::logging::Channel(base::logging::Channel::decode));
        ASSERT_TRUE(
            decoder.createFromRepresentationNode(node, ColorSpec::sRGB_E(), topLeft, nullptr));
        lines = capture.lines();
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(
        lines[0].rfind(L"Creating CPU decoder for Lumf representation 5: FactorizedBTF (", 0), 0u);
    EXPECT_EQ(decoder.getWidthPixel(), 3);
    EXPECT_EQ(decoder.getHeightPixel(), 2);

    struct Case {
        const char* title;
        NamedParameters parameters;
        float lightTheta, lightPhi, viewTheta, viewPhi;
    } cases[] = {
        { "names in any letter case", { { "cameraid", 21 }, { "LampID", 11 } }, 0.9f, 3.0f, 0.5f,
            1.0f },
        { "the second rotation", { { "CAMERAID", 20 }, { "lampid", 10 }, { "rotation", 0.5 } },
            1.1f, 5.0f, 0.7f, 2.0f },
    };
    for (const Case& c : cases) {
        std::vector<float> values(6 * 3, -1.0f);
        std::vector<float> alpha(6, -1.0f);
        // The mock keeps adding to uvs, so the count of 6 needs an empty list for each case.
        decoder.uvs.clear();
        ASSERT_TRUE(
            decoder.evaluateAtMeasurementGeometry(values.data(), alpha.data(), c.parameters))
            << c.title;
        expectNear3(decoder.lastLight, directionOf(c.lightTheta, c.lightPhi), c.title);
        expectNear3(decoder.lastView, directionOf(c.viewTheta, c.viewPhi), c.title);
        ASSERT_EQ(decoder.uvs.size(), 6u) << c.title;
        // Pixel 5 of the 3 x 2 image is column 2, row 1: u = 2 / 3 and v = -1 / 2. These are pixel
        // corners, not the centres the preview uses, and v runs into the negative from row to row.
        EXPECT_FLOAT_EQ(decoder.uvs[5][0], 2.0f / 3.0f) << c.title;
        EXPECT_FLOAT_EQ(decoder.uvs[5][1], -0.5f) << c.title;
        EXPECT_NEAR(values[17], decoder.lastLight[2], tolerance) << c.title;
        EXPECT_EQ(alpha[5], 0.5f) << c.title;
    }

    // Camera, lamp and rotation each have to match: 21 and 11 succeed above without a rotation but
    // fail with 0.25. On failure the result is false and the buffer stays as it was.
    for (const NamedParameters& unknown :
        { NamedParameters { { "CameraID", 99 }, { "LampID", 10 } },
            NamedParameters { { "CameraID", 21 }, { "LampID", 12 } },
            NamedParameters { { "CameraID", 21 }, { "LampID", 11 }, { "Rotation", 0.25 } } }) {
        std::vector<float> values(6 * 3, -1.0f);
        decoder.uvs.clear();
        EXPECT_FALSE(decoder.evaluateAtMeasurementGeometry(values.data(), nullptr, unknown));
        EXPECT_EQ(values, std::vector<float>(18, -1.0f));
        EXPECT_TRUE(decoder.uvs.empty());
    }
}

TEST(CpuDecoderBase, NamedParameterHelpers)
{
    const NamedParameters parameters { { "Rotation", -2.75 }, { "Huge", 1e20 },
        { "Nan", std::numeric_limits<double>::quiet_NaN() } };
    EXPECT_EQ(getNamedParameter(parameters, "ROTATION"), -2.75);
    EXPECT_EQ(getNamedParameter(parameters, "Rot"), 0.0);
    // Conversion cuts towards zero, so -2.75 becomes -2 and not -3. A value too large for int is
    // clamped and NaN becomes 0, as a plain cast of either is undefined in C++.
    EXPECT_EQ(getNamedIntParameter(parameters, "rotation"), -2);
    EXPECT_EQ(getNamedIntParameter(parameters, "absent"), 0);
    EXPECT_EQ(getNamedIntParameter(parameters, "huge"), std::numeric_limits<int>::max());
    EXPECT_EQ(getNamedIntParameter(parameters, "nan"), 0);

    float buffer[4] = { 0, 0, 0, 9 };
    EXPECT_EQ(fillFloats(buffer, 3, 2.5f), buffer + 3);
    EXPECT_EQ(buffer[2], 2.5f);
    EXPECT_EQ(buffer[3], 9.0f);

    const float m[9] = { 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    const float v[3] = { 1, 0.5f, -1 };
    float out[3];
    // The vector stands on the left: out[0] = 1 * 1 + 0.5 * 4 - 1 * 7 = -4, taken down the first
    // column. A vector on the right would give 1 + 1 - 3 = -1.
    transformRowVector3(m, v, out);
    EXPECT_EQ(out[0], 1 + 2 - 7);
    EXPECT_EQ(out[1], 2 + 2.5f - 8);
    EXPECT_EQ(out[2], 3 + 3 - 9);
}

TEST(CpuDecoderBase, DefaultsOfTheInterface)
{
    MockCpuDecoder decoder;
    ASSERT_TRUE(decoder.setUp(ColorSpec::sRGB_E(), topLeft));
    const CPUDecoder& base = decoder;
    float values[3] = { -1, -1, -1 };
    float reflected[3] = { -1, -1, -1 };
    const float direction[3] = { 0, 0, 1 };
    const float uv[2] = { 0, 0 };
    // The qualified name calls the base version even if the mock overrides it.
    EXPECT_EQ(base.CPUDecoder::evaluateTransmission(values, direction, uv, nullptr), 3);
    EXPECT_EQ(values[2], 0.0f);
    EXPECT_EQ(
        base.evaluateClearcoatReflection(values, direction, reflected, uv, nullptr), reflected);
    EXPECT_EQ(reflected[0], 0.0f);
    EXPECT_EQ(base.getParameterRecordSize(), 0u);
    EXPECT_FALSE(base.hasClearcoat());
    EXPECT_FALSE(decoder.CPUDecoder::createFromRepresentationItem(
        nullptr, ColorSpec::sRGB_E(), topLeft, nullptr));
}

TEST(DecoderPreview, DefaultParametersGiveA256PixelPatchOf50mm)
{
    struct Case {
        const char* title;
        bool alpha, transmission;
        std::uint64_t channels;
    } cases[] = {
        { "opaque", false, false, 3 },
        { "alpha only", true, false, 4 },
        // Transmission composites instead of carrying alpha.
        { "alpha and transmission", true, true, 3 },
    };
    for (const Case& c : cases) {
        MockCpuDecoder decoder;
        decoder.alpha = c.alpha;
        decoder.transmission = c.transmission;
        decoder.recordUvs = false;
        ASSERT_TRUE(decoder.setUp(ColorSpec::XYZ_E(), bottomLeft));
        const auto image = computeDecoderPreviewImage(PreviewParameters(), decoder, nullptr);
        ASSERT_TRUE(image) << c.title;
        EXPECT_EQ(image->getImage().getWidth(), 256u) << c.title;
        EXPECT_EQ(image->getImage().getHeight(), 256u) << c.title;
        EXPECT_EQ(image->getImage().getChannels(), c.channels) << c.title;
        EXPECT_EQ(image->getSizeMM()[0], 50.0f) << c.title;
        // The image takes its origin and colour space from the decoder, here bottom left and XYZ.
        EXPECT_EQ(image->getOrigin(), bottomLeft) << c.title;
        EXPECT_EQ(image->getColorSpec(), ColorSpec::XYZ_E()) << c.title;
    }
}
