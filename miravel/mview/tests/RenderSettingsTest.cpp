/*
 * Pins which fields take part in the equality of RenderSettings and which values fresh settings
 * hold. Each equality case changes one field of a default object and compares it with another
 * default object. The default colour matrix is checked through its column sums and the
 * chromaticity of its first row, the tone mapping defaults by exact value.
 */
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/ToneMappingParameters.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace MIRAVEL::mview {
namespace {

TEST(RenderSettingsEquality, OnlyTheComparedFieldsCount)
{
    EXPECT_EQ(RenderSettings(), RenderSettings());
    const struct {
        const char* title;
        std::function<void(RenderSettings&)> change;
        bool equal;
    } cases[] = {
        { "scene depth unit scale", [](RenderSettings& s) { s.sceneDepthUnitScale = 3.0f; }, true },
        { "ambient-occlusion resolution",
            [](RenderSettings& s) { s.ambientOcclusionResolution = 4; }, true },
        { "minus zero", [](RenderSettings& s) { s.colorMatrix[1] = -s.colorMatrix[1]; }, false },
        { "wireframe", [](RenderSettings& s) { s.wireframe = true; }, false },
        { "transparency over a plane",
            [](RenderSettings& s) { s.correctTransparencyOverPlane = true; }, false },
        { "light size scale", [](RenderSettings& s) { s.lightSizeScale = 2.0f; }, false },
    };
    for (const auto& entry : cases) {
        RenderSettings changed;
        entry.change(changed);
        EXPECT_EQ(changed == RenderSettings(), entry.equal) << entry.title;
    }
    // Zero and minus zero differ in their bits but are equal as floats, so a bytewise comparison
    // would fail here.
    RenderSettings zero;
    zero.tessGranularity = 0.0f;
    RenderSettings minusZero;
    minusZero.tessGranularity = -0.0f;
    EXPECT_EQ(zero, minusZero);
}

TEST(RenderSettingsEquality, ANaNIsNeverEqual)
{
    // The object is compared with itself, so a shortcut for equal addresses or a bytewise
    // comparison would wrongly return true.
    RenderSettings settings;
    settings.colorMatrix[4] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(settings == settings);
}

TEST(RenderSettingsDefaults, TheColourMatrixIsSRGBWithEqualEnergyWhite)
{
    // Rows are the primaries' XYZ (row vectors times the matrix); with
    // the equal-energy white the rows add up to (1, 1, 1).
    const RenderSettings settings;
    for (int column = 0; column < 3; ++column) {
        float sum = 0.0f;
        for (int row = 0; row < 3; ++row)
            sum += settings.colorMatrix[3 * row + column];
        EXPECT_NEAR(sum, 1.0f, 1e-4f) << column;
    }
    // Dividing by X + Y + Z turns the first row into the chromaticity (0.64, 0.33) of sRGB's red,
    // whatever the row's scale.
    const float* red = &settings.colorMatrix[0];
    EXPECT_NEAR(red[0] / (red[0] + red[1] + red[2]), 0.64f, 1e-4f);
    EXPECT_NEAR(red[1] / (red[0] + red[1] + red[2]), 0.33f, 1e-4f);
    const ToneMappingParameters parameters;
    EXPECT_EQ(parameters.mode, 1);
    EXPECT_EQ(parameters.gamma, 2.0f);
    EXPECT_EQ(parameters.warningBlinkPeriod, 300);
}

} // namespace
} // namespace MIRAVEL::mview
