/*
 * Checks how models rewrite lobe and rotation textures into the layout a texture decoder reads. A
 * caller asks needsParameterConversion first and then calls convertParameterTexture, which fills
 * an output image and returns true, or returns false when the model, layout or source shape does
 * not fit. The first argument, 0 or 1, selects the output layout, and the semantic says which
 * parameter is converted. Small one-row images with known texels stand in for real maps, and a
 * null source stands for a default value.
 */
#include <miravel/brdf/GGXBrdfModels.h>
#include <miravel/brdf/WardBrdfModels.h>

#include <lumf/node/ResourceSemantics.h>

#include <ov/image/Image.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Lobe-width and rotation textures converted for the texture decoders.

namespace MIRAVEL::brdf {
namespace {

constexpr int lobesSemantic = lumf::SpecularLobes;
constexpr int rotationSemantic = lumf::SpecularAnisoRotation;

// Builds a one-row image with interleaved channels. The list must hold no more than width *
// channels values, because the copy is not bounded by the image.
ov::Image<float> texture(std::size_t width, std::size_t channels, const std::vector<float>& values)
{
    ov::Image<float> image(width, 1, 1, channels);
    std::copy(values.begin(), values.end(), image.getData());
    return image;
}

std::vector<float> values(const ov::Image<float>& image)
{
    return { image.getData(), image.getData() + image.getElementCount() };
}

// The size check comes first because the loop indexes by the expected length; it also catches a
// wrong channel count in the output.
void expectValues(const ov::Image<float>& image, const std::vector<float>& expected)
{
    const std::vector<float> actual = values(image);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6f) << "entry " << i;
}

TEST(ParameterTextureConversion, WidthPairsBecomeMeanWidthAndSignedAnisotropy)
{
    const GGXBrdfModelSmithFSchlick<float, 0, 0> model;
    EXPECT_TRUE(model.needsParameterConversion(1, lobesSemantic));
    EXPECT_FALSE(model.needsParameterConversion(0, lobesSemantic));
    const ov::Image<float> widths
        = texture(4, 2, { 0.2f, 0.2f, 0.1f, 0.4f, 0.4f, 0.1f, 0.0f, 0.3f });
    ov::Image<float> out;
    ASSERT_TRUE(model.convertParameterTexture(1, lobesSemantic, out, 4, 1, 1, &widths, nullptr));
    // The first channel is the geometric mean, sqrt(0.1 * 0.4) = 0.2. The second is 1 -
    // sqrt(smaller / larger), here 1 - sqrt(0.25) = 0.5, positive when the second width is the
    // larger. A zero width gives mean 0 and anisotropy 1.
    expectValues(out, { 0.2f, 0.0f, 0.2f, 0.5f, 0.2f, -0.5f, 0.0f, 1.0f });

    const ov::Image<float> angles = texture(2, 1, { 0.7853982f, 0.0f });
    ASSERT_TRUE(model.convertParameterTexture(1, rotationSemantic, out, 2, 1, 1, &angles, nullptr));
    // Angles are stored as cosine and sine of the doubled angle: pi/4 becomes (cos(pi/2),
    // sin(pi/2)) = (0, 1). Doubling makes directions half a turn apart equal, as an anisotropy
    // axis requires.
    expectValues(out, { 0.0f, 1.0f, 1.0f, 0.0f });

    // Without a source every texel reads the semantic's default width.
    const float d = lumf::getResourceSemanticDefault(lobesSemantic, false);
    ASSERT_TRUE(model.convertParameterTexture(1, lobesSemantic, out, 2, 1, 1, nullptr, nullptr));
    expectValues(out, { d, 0.0f, d, 0.0f });
}

TEST(ParameterTextureConversion, RefusalsLeaveTheDecoderWithoutATexture)
{
    const GGXBrdfModelSmithFSchlick<float, 0, 0> anisotropic;
    const GGXBrdfModelSmithFSchlick<float, 1, 0> isotropic;
    const Ward92BrdfModel<float, 1, 1, 0> wardPair;
    // Two texels of two channels, a valid source for the last call below, so each refusal has its
    // own cause: an isotropic model, layout 0, a width of 3 against 2, a two-channel rotation, or
    // a foreign semantic.
    const ov::Image<float> widths = texture(2, 2, { 0.2f, 0.2f, 0.1f, 0.4f });
    ov::Image<float> out;
    EXPECT_FALSE(isotropic.needsParameterConversion(1, lobesSemantic));
    EXPECT_FALSE(
        isotropic.convertParameterTexture(1, lobesSemantic, out, 2, 1, 1, &widths, nullptr));
    EXPECT_FALSE(
        anisotropic.convertParameterTexture(0, lobesSemantic, out, 2, 1, 1, &widths, nullptr));
    EXPECT_FALSE(
        anisotropic.convertParameterTexture(1, lobesSemantic, out, 3, 1, 1, &widths, nullptr));
    EXPECT_FALSE(
        anisotropic.convertParameterTexture(1, rotationSemantic, out, 2, 1, 1, &widths, nullptr));
    EXPECT_FALSE(anisotropic.convertParameterTexture(1, 6, out, 2, 1, 1, &widths, nullptr));
    // The image is shared by all refused calls, so one check shows that none of them wrote to it.
    EXPECT_TRUE(out.isEmpty());
    // The width-pair Ward form converts as every anisotropic model does.
    EXPECT_TRUE(wardPair.needsParameterConversion(1, rotationSemantic));
    EXPECT_TRUE(wardPair.convertParameterTexture(1, lobesSemantic, out, 2, 1, 1, &widths, nullptr));
}

TEST(ParameterTextureConversion, CovarianceFormGivesPrincipalWidthsAndAxes)
{
    const WardBalanced10BrdfModel<float, 2, 0, 1> model;
    EXPECT_TRUE(model.needsParameterConversion(0, lobesSemantic));
    EXPECT_TRUE(model.needsParameterConversion(0, rotationSemantic));
    EXPECT_FALSE(model.needsParameterConversion(1, 6));
    ov::Image<float> out;

    // Without a lobe texture the covariance is (1, 1, 1).
    ASSERT_TRUE(model.convertParameterTexture(0, lobesSemantic, out, 2, 1, 1, nullptr, nullptr));
    // The widths are square roots of the eigenvalues of a matrix with the squared widths on its
    // diagonal and the cross term beside them. For (1, 1, 1) these are 2 and 0, hence 1.4142135
    // and 0.
    expectValues(out, { 1.4142135f, 0.0f, 1.4142135f, 0.0f });
    ASSERT_TRUE(model.convertParameterTexture(1, rotationSemantic, out, 1, 1, 1, nullptr, nullptr));
    // Layout 1 stores cosine and sine of the plain angle here, not the doubled one; layout 0
    // stores the angle itself, -pi/4.
    expectValues(out, { 0.70710677f, -0.70710677f });
    ASSERT_TRUE(model.convertParameterTexture(0, rotationSemantic, out, 1, 1, 1, nullptr, nullptr));
    expectValues(out, { -0.7853982f });

    // A lobe without tilt: the principal widths are its widths, the major
    // axis the first, turned by the texel's rotation.
    const ov::Image<float> lobe = texture(1, 3, { 0.3f, 0.0f, 0.1f });
    ASSERT_TRUE(model.convertParameterTexture(0, lobesSemantic, out, 1, 1, 1, &lobe, nullptr));
    expectValues(out, { 0.3f, 0.1f });
    const ov::Image<float> angle = texture(1, 1, { 0.5f });
    // For rotations the lobe texture comes last, since the axis depends on both: the lobe's own
    // axis angle, 0 here, plus the texel's 0.5.
    ASSERT_TRUE(model.convertParameterTexture(1, rotationSemantic, out, 1, 1, 1, &angle, &lobe));
    expectValues(out, { std::cos(0.5f), std::sin(0.5f) });
    ASSERT_TRUE(model.convertParameterTexture(0, rotationSemantic, out, 1, 1, 1, &angle, &lobe));
    expectValues(out, { 0.5f });
    // A lobe texture of the wrong shape is refused.
    EXPECT_FALSE(model.convertParameterTexture(1, rotationSemantic, out, 1, 1, 1, &angle, &angle));
}

} // namespace
} // namespace MIRAVEL::brdf
