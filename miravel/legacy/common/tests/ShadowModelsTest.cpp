/*
 * Pins down the numbers the legacy shadow models add to a colour and the images they build from
 * their tables. A call to apply changes the output in place, so each expected value depends on
 * what the output held before. buildTexture walks the texels at a given stride and replaces the
 * image passed in. Helper tables encode cell, channel and texel in their values, so expected
 * results follow by arithmetic.
 */
#include <miravel/legacy/common/ShadowModels.h>

#include <ov/base/Error.h>
#include <ov/image/Image.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

namespace MIRAVEL::legacy::btfdecode {
namespace {

/// A texel's full parameter vector with the colour (0.5, 0.25, 1) from
/// element 3 on.
const std::vector<float> texelParameters { 9.0f, 9.0f, 9.0f, 0.5f, 0.25f, 1.0f };
// Lower bound of the table models' factor (1 − z) · colour, which would otherwise reach 0 for a
// light along the normal.
constexpr float shadowFloor = 0.002f;

// Needs x² + y² ≤ 1: beyond that the square root is NaN.
std::vector<float> unitLight(float x, float y)
{
    return { x, y, std::sqrt(1.0f - x * x - y * y) };
}

TEST(LegacyShadowModels, ParameterCounts)
{
    EXPECT_EQ(PTMShadowModel().numParameters(), 6);
    EXPECT_EQ(CosLobesShadowModel(2).numParameters(), 8);
    EXPECT_EQ(ExplicitShadowModelDiffuse(5).numParameters(), 25);
    EXPECT_EQ(ExplicitShadowModelColor(5, 3).numParameters(), 75);
}

TEST(LegacyShadowModels, PolynomialOnlyDarkens)
{
    const PTMShadowModel model;
    const auto light = unitLight(0.3f, -0.4f);
    // 0.3² − 1 = −0.91 for the first, 0.3 · −0.4 + 1 = 0.88 for the second.
    const std::vector<float> darkening { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f };
    // Coefficient 2 multiplies x · y and coefficient 5 is the constant, so this polynomial is
    // positive and must add nothing.
    const std::vector<float> brightening { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f };

    std::vector<float> out { 1.0f, 1.0f, 1.0f };
    model.apply(out.data(), 3, light.data(), brightening.data(), texelParameters.data());
    EXPECT_EQ(out, (std::vector<float> { 1.0f, 1.0f, 1.0f }));

    // Continues from the untouched 1s of the call before. With z ≈ 0.866 the first channel becomes
    // 1 − 0.91 · 0.866 · 0.5 ≈ 0.606.
    model.apply(out.data(), 3, light.data(), darkening.data(), texelParameters.data());
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(out[i], 1.0f - 0.91f * light[2] * texelParameters[3 + i]) << i;
}

TEST(LegacyShadowModels, CosineLobesLeaveTheValue)
{
    const CosLobesShadowModel model(2);
    const std::vector<float> lobes(8, -1.0f);
    const auto light = unitLight(0.5f, 0.5f);
    std::vector<float> out { 0.7f, 0.6f };
    model.apply(out.data(), 2, light.data(), lobes.data(), texelParameters.data());
    EXPECT_EQ(out, (std::vector<float> { 0.7f, 0.6f }));
}

/// A 5 × 5 table whose cell value is its column + 5 · row: bilinear reading
/// then gives exactly the table coordinate px + 5 · py inside the table.
std::vector<float> rampTable(int channels)
{
    std::vector<float> table(25 * channels);
    // Channels are interleaved within a cell, and the step of 100 exceeds the largest cell number
    // 24, so no two entries are equal.
    for (int cell = 0; cell < 25; ++cell)
        for (int i = 0; i < channels; ++i)
            table[cell * channels + i] = static_cast<float>(cell + 100 * i);
    return table;
}

TEST(LegacyShadowModels, TablesAreReadBilinearlyInParabolicCoordinates)
{
    const ExplicitShadowModelDiffuse diffuse(5);
    const ExplicitShadowModelColor color(5, 3);
    const auto diffuseTable = rampTable(1);
    const auto colorTable = rampTable(3);
    const auto light = unitLight(0.3f, -0.2f);
    // For a unit light with z ≥ 0, x / (z + 1) lies in [−1, 1]; it is mapped to [0, 5] and shifted
    // by half a cell, as cell centres lie at whole coordinates. Here px ≈ 2.39 and py ≈ 1.74, so
    // the ramp reads about 11.09.
    const float px = (light[0] / (light[2] + 1.0f) * 0.5f + 0.5f) * 5.0f - 0.5f;
    const float py = (light[1] / (light[2] + 1.0f) * 0.5f + 0.5f) * 5.0f - 0.5f;
    const float ramp = px + 5.0f * py;

    std::vector<float> out(3, 0.0f);
    diffuse.apply(out.data(), 3, light.data(), diffuseTable.data(), texelParameters.data());
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(out[i], (1.0f - light[2]) * texelParameters[3 + i] * ramp, 1e-5f) << i;

    std::fill(out.begin(), out.end(), 0.0f);
    color.apply(out.data(), 3, light.data(), colorTable.data(), texelParameters.data());
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(out[i], (1.0f - light[2]) * texelParameters[3 + i] * (ramp + 100.0f * i), 1e-4f)
            << i;
}

TEST(LegacyShadowModels, TablesClampAtTheBorderAndKeepAFloor)
{
    const ExplicitShadowModelDiffuse model(5);
    const auto table = rampTable(1);
    struct Case {
        std::vector<float> light;
        float factor; // max(ε, (1 − z) · colour) for the colour 1
        float cellValue;
    };
    // At (1, 0, 0) the table coordinates are (4.5, 2); clamping the first to 4 gives 4 + 5 · 2 =
    // 14.
    const std::vector<Case> cases {
        // Along the normal: the centre cell (2, 2), and the floor instead of 0.
        { { 0.0f, 0.0f, 1.0f }, shadowFloor, 12.0f },
        // Grazing along +x: past the last column, clamped to column 4 of row 2.
        { { 1.0f, 0.0f, 0.0f }, 1.0f, 14.0f },
        // Grazing along −y: before the first row, clamped to row 0.
        { { 0.0f, -1.0f, 0.0f }, 1.0f, 2.0f },
    };
    for (const auto& c : cases) {
        float out = 0.0f;
        // The offset of 2 puts the last colour component, 1.0, at element 3, where the model reads
        // its first one, so the colour drops out of the factor.
        model.apply(&out, 1, c.light.data(), table.data(), texelParameters.data() + 2);
        EXPECT_FLOAT_EQ(out, c.factor * c.cellValue) << c.light[0] << ", " << c.light[1];
    }
}

TEST(LegacyShadowModels, ImpossibleSizesAreRefused)
{
    const std::vector<std::function<void()>> builds {
        [] { ExplicitShadowModelDiffuse(0); },
        [] { ExplicitShadowModelColor(5, 0); },
        [] { ExplicitShadowModelColor(-1, 3); },
        [] { CosLobesShadowModel(-1); },
    };
    for (std::size_t i = 0; i < builds.size(); ++i) {
        try {
            builds[i]();
            ADD_FAILURE() << "build " << i << " did not throw";
        } catch (const std::invalid_argument& error) {
            // The error must be catchable both as std::invalid_argument and as ov::Error; the cast
            // goes across the class hierarchy.
            EXPECT_NE(dynamic_cast<const ov::Error*>(&error), nullptr) << i;
            EXPECT_EQ(std::string(error.what()).rfind("Shadow model: ", 0), 0u) << i;
        }
    }
}

/// Texels of `stride` floats whose shadow parameters start at `offset`: the
/// cell value of channel k is 1000 texel + 10 cell + k, so a wrong texel,
/// cell or channel shows in the packed image.
std::vector<float> texelsWithTables(int texels, int stride, int offset, int cells, int channels)
{
    // Floats outside the tables stay −1, a value no cell holds, so reading them by mistake shows.
    std::vector<float> values(std::size_t(texels) * std::size_t(stride), -1.0f);
    for (int t = 0; t < texels; ++t)
        for (int cell = 0; cell < cells; ++cell)
            for (int k = 0; k < channels; ++k)
                values[std::size_t(t * stride + offset + cell * channels + k)]
                    = float(1000 * t + 10 * cell + k);
    return values;
}

TEST(LegacyShadowModels, TablesArePackedSideBySidePerTexel)
{
    // 3 x 2 texels of a 2 x 2 table with 3 channels behind 4 other floats.
    const int width = 3;
    const int height = 2;
    const int stride = 4 + 12;
    const auto texels = texelsWithTables(width * height, stride, 4, 4, 3);
    const ExplicitShadowModelColor color(2, 3);
    ov::Image<Imath::half> image(1, 1, 1, 1);
    // The pointer skips the 4 leading floats of the first texel; the stride of 16 then skips those
    // of the others.
    color.buildTexture(width, height, image, texels.data() + 4, stride);
    ASSERT_EQ(image.getDimensions(), (ov::ImageDimensions { 6, 4, 1, 3 }));
    // Pixel (2, 3) is texel 4, cell (1, 0), and holds 4020 + k. Half floats step by 2 from 2048
    // on, so the expected value is rounded the same way: 4021 becomes 4020.
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j)
                    for (int k = 0; k < 3; ++k)
                        EXPECT_EQ(float(image(std::uint64_t(2 * c + j), std::uint64_t(2 * r + i), 0,
                                      std::uint64_t(k))),
                            float(
                                Imath::half(float(1000 * (r * width + c) + 10 * (2 * i + j) + k))))
                            << c << ", " << r << " cell " << i << ", " << j << " channel " << k;

    const ExplicitShadowModelDiffuse diffuse(2);
    const auto single = texelsWithTables(2, 4, 0, 4, 1);
    // The image still holds the 6 x 4 result with 3 channels, so this also checks that a smaller
    // table replaces it.
    diffuse.buildTexture(2, 1, image, single.data(), 4);
    ASSERT_EQ(image.getDimensions(), (ov::ImageDimensions { 4, 2, 1, 1 }));
    EXPECT_EQ(float(image(3, 1, 0, 0)), 1030.0f); // texel 1, cell (1, 1)
}

TEST(LegacyShadowModels, ModelsWithoutTablesReleaseTheImage)
{
    const std::vector<float> texels(12, 1.0f);
    const PTMShadowModel ptm;
    const CosLobesShadowModel lobes(2);
    // The casts give the braced list one element type, without which it could not be deduced.
    for (const SVBRDFShadowModel* model : { static_cast<const SVBRDFShadowModel*>(&ptm),
             static_cast<const SVBRDFShadowModel*>(&lobes) }) {
        ov::Image<Imath::half> image(4, 4, 1, 1);
        model->buildTexture(1, 1, image, texels.data(), 12);
        EXPECT_TRUE(image.isEmpty());
        EXPECT_EQ(image.getDimensions(), ov::ImageDimensions {});
    }
}

} // namespace
} // namespace MIRAVEL::legacy::btfdecode
