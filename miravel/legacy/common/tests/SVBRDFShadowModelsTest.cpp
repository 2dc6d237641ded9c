/*
 * Checks the models that createShadowModel builds from an integer code: their parameter counts,
 * the term they add to a colour, and whether they pack their parameters into an image. The
 * reference for the term is the matching legacy decoder model, fed the same light, weights and
 * shadow parameters. Each test builds its own models, so nothing carries over between tests.
 */
#include <miravel/legacy/common/SVBRDFShadowModels.h>

#include <miravel/legacy/common/ShadowModels.h>

#include <ov/image/Image.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace MIRAVEL::brdf {
namespace {

TEST(SVBRDFShadowModels, TypeCodesGiveTheirParameterLayouts)
{
    const struct {
        int code;
        int parameters; // 0: no model
    } cases[]
        = { { 1, 6 }, { 2, 8 }, { 3, 25 }, { 4, 75 }, { 0, 0 }, { 5, 0 }, { 8, 0 }, { -1, 0 } };
    for (const auto& c : cases) {
        const auto model = createShadowModel(c.code);
        // A missing model counts as -1 below, which matches no expected number, so the check fails
        // without dereferencing null.
        if (c.parameters == 0)
            EXPECT_EQ(model, nullptr) << c.code;
        else
            EXPECT_EQ(model ? model->getNumParameters() : -1, c.parameters) << c.code;
    }
}

/// The BRDF family's models take the weights directly where the legacy ones
/// read the texel's colour after its normal: both must add the same term.
TEST(SVBRDFShadowModels, TermsEqualTheLegacyDecodersForTheSameWeights)
{
    const std::vector<float> texel { 0.0f, 0.0f, 1.0f, 0.8f, 0.5f, 0.3f };
    const float* weights = texel.data() + 3;
    std::vector<float> shadow(75);
    // The values run from -0.3 to 0.06, so both signs occur; the period 37 shares no factor with 3
    // or 5, so neighbouring rows and channels differ.
    for (std::size_t i = 0; i < shadow.size(); ++i)
        shadow[i] = -0.3f + 0.01f * float(i % 37);
    const legacy::btfdecode::PTMShadowModel legacyPtm;
    const legacy::btfdecode::ExplicitShadowModelDiffuse legacyDiffuse(5);
    const legacy::btfdecode::ExplicitShadowModelColor legacyColor(5, 3);
    const std::pair<int, const legacy::btfdecode::SVBRDFShadowModel*> pairs[]
        = { { 1, &legacyPtm }, { 3, &legacyDiffuse }, { 4, &legacyColor } };
    const float lights[][3]
        = { { 0.3f, -0.2f, 0.0f }, { -0.6f, 0.5f, 0.0f }, { 0.0f, 0.0f, 1.0f } };
    for (const auto& [code, legacyModel] : pairs)
        for (const auto& direction : lights) {
            float light[3] = { direction[0], direction[1], direction[2] };
            // Lights given with z = 0 get the z of unit length, about 0.93 for (0.3, -0.2).
            if (light[2] == 0.0f)
                light[2] = std::sqrt(1.0f - light[0] * light[0] - light[1] * light[1]);
            std::vector<float> ours { 0.1f, 0.2f, 0.3f };
            std::vector<float> theirs = ours;
            createShadowModel(code)->applyShadow(ours.data(), 3, light, shadow.data(), weights);
            legacyModel->apply(theirs.data(), 3, light, shadow.data(), texel.data());
            EXPECT_EQ(ours, theirs) << code << " at " << light[0] << ", " << light[1];
        }
}

TEST(SVBRDFShadowModels, OnlyTablesArePacked)
{
    const std::vector<float> texels(2 * 75, 0.5f);
    for (int code = 1; code <= 4; ++code) {
        // Starts with one pixel, so an empty image afterwards means packParameters released it.
        ov::Image<Imath::half> image(1, 1, 1, 1);
        createShadowModel(code)->packParameters(2, 1, image, texels.data(), 75);
        const bool table = code >= 3;
        EXPECT_EQ(image.isEmpty(), !table) << code;
        if (table) {
            // Two texels of 5 x 5 cells side by side make 10 x 5 pixels, with the channel count
            // last.
            EXPECT_EQ(image.getDimensions(),
                (ov::ImageDimensions { 10, 5, 1, std::uint64_t(code == 3 ? 1 : 3) }))
                << code;
            EXPECT_EQ(float(image(9, 4, 0, 0)), 0.5f) << code;
        }
    }
}

} // namespace
} // namespace MIRAVEL::brdf
