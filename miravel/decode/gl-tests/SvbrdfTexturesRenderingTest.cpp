/*
 * Checks that pixels drawn with the SVBRDF texture decoder equal the BRDF its CPU counterpart
 * computes. Helpers build materials from uniform values; the tests load one material into both
 * decoders, wrap the texture decoder in a drawing program and tilt the light from head-on to 60
 * degrees while the view stays on the normal. Pixels are compared with the `evaluateBrdf` result
 * as it stands, without a further cosine or light factor. The clear-coat test also evaluates the
 * uncoated material, to show that the coat matters.
 */
#include "DecoderProgram.h"

#include "../tests/svbrdf/SvbrdfTestItems.h"

#include <HeadlessGL.h>

#include <lumf/resource/ColorSpec.h>
#include <miravel/decode/SvbrdfDecoders.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

// The SVBRDF texture decoder's textures, uniforms and GLSL drawn on a flat
// surface under one directional light, against the CPU decoder of the same
// representation item.

namespace MIRAVEL::decode {
namespace {

using lumf::resource::LumfRepresentationItem;
using lumf::resource::LumfResourceItem;
using mview::test::GLTest;
using test::lightCounts;
using Type = RepresentationParameterTypeBase;

const lumf::ImageOrigin topLeft(lumf::ImageOrigin::TOP_LEFT);

// The number of values has to suit the type: callers pass three for a colour and one for a lobe,
// Fresnel value or index. The caller owns the result.
std::unique_ptr<LumfResourceItem> uniform(std::vector<float> values, Type::value_type type)
{
    return std::make_unique<LumfResourceItem>(values, lumf::RepresentationParameterType(type));
}

/// Lambert diffuse and isotropic GGX with Schlick Fresnel, uniform values.
std::unique_ptr<LumfRepresentationItem> ggxItem(
    std::vector<float> diffuse, std::vector<float> specular, float lobe, float f0)
{
    const lumf::LumfVersion version = brdf::test::current;
    auto item = std::make_unique<LumfRepresentationItem>(
        lumf::resource::RepresentationItemType::Svbrdf, version);
    item->setRepresentationClass(lumf::RepresentationClass(L"SVBRDF"));
    auto diffuseModel = std::make_unique<LumfRepresentationItem>(
        lumf::resource::RepresentationItemType::LambertDiffuseModel, version);
    diffuseModel->setResourceItem(lumf::DiffuseColor, uniform(diffuse, Type::Color));
    auto specularModel = std::make_unique<LumfRepresentationItem>(
        lumf::resource::RepresentationItemType::SpecularModel, version);
    specularModel->setStringParameter("Model", std::wstring(L"GGX"));
    specularModel->setStringParameter("FresnelVariant", std::wstring(L"Schlick1994"));
    specularModel->getParameters()["Fresnel"] = true;
    specularModel->getParameters()["Normalized"] = true;
    specularModel->setResourceItem(lumf::SpecularColor, uniform(specular, Type::Color));
    specularModel->setResourceItem(lumf::SpecularLobes, uniform({ lobe }, Type::Lobe));
    specularModel->setResourceItem(lumf::SpecularFresnel, uniform({ f0 }, Type::Fresnel));
    // Both models are handed over here and the local pointers are empty afterwards, so their
    // resources and parameters have to be set before this point.
    item->addSubItem(std::move(diffuseModel));
    item->addSubItem(std::move(specularModel));
    return item;
}

class SvbrdfTexturesRendering : public GLTest { };

TEST_F(SvbrdfTexturesRendering, HeadOnUnderOneDirectionalLightAsTheProcessorEvaluates)
{
    const struct {
        const char* what;
        std::unique_ptr<LumfRepresentationItem> item;
        // A fraction of the expected channel value: 2e-2 with an expected 0.1 allows a deviation
        // of 0.002.
        float relativeTolerance;
    } cases[] = {
        // Without specular colour the model is Lambert's alone.
        { "Lambert", ggxItem({ 0.5f, 0.3f, 0.1f }, { 0.0f, 0.0f, 0.0f }, 0.3f, 0.04f), 1e-3f },
        // The shader's GGX differs from the processor's in float rounding
        // and half-float parameters only.
        { "GGX", ggxItem({ 0.2f, 0.3f, 0.4f }, { 1.0f, 1.0f, 1.0f }, 0.3f, 0.04f), 2e-2f },
    };
    const auto spec = lumf::resource::ColorSpec::sRGB_E();
    constexpr int size = 16;
    const float view[3] = { 0.0f, 0.0f, 1.0f };
    for (const auto& entry : cases) {
        SvbrdfCPU cpu;
        // A failed ASSERT returns from the whole test, so a load failure in the Lambert case
        // leaves the GGX case unrun.
        ASSERT_TRUE(cpu.createFromRepresentationItem(entry.item.get(), spec, topLeft, nullptr))
            << entry.what;
        SvbrdfTextures textures;
        ASSERT_TRUE(textures.createFromRepresentationItem(
            entry.item.get(), spec, topLeft, ID_MIRAVEL_GLSL, nullptr))
            << entry.what;
        // The last count is that of the directional lights. `textures` is declared first and
        // therefore outlives the program built from it.
        test::DecoderProgram shading(textures, lightCounts(0, 0, 0, 0, 1));
        for (const float degrees : { 0.0f, 30.0f, 60.0f }) {
            const float theta = degrees * 3.14159265f / 180.0f;
            // A unit vector in the xz plane; 60 degrees gives about (0.866, 0, 0.5).
            const float light[3] = { std::sin(theta), 0.0f, std::cos(theta) };
            const std::vector<float> picture = shading.renderDirectional(view, light, size, size);
            const float uv[2] = { 0.5f, 0.5f };
            float expected[3];
            // Light comes before view here but after it in `renderDirectional`. Both are plain
            // float arrays, so a swap would compile unnoticed.
            cpu.evaluateBrdf(expected, nullptr, light, view, uv, nullptr);
            // With a uniform material and a directional light one expected value serves the first,
            // centre and last pixel: 0, 16 * 16 / 2 + 8 = 136 and 255.
            for (int pixel : { 0, size * size / 2 + size / 2, size * size - 1 }) {
                for (int c = 0; c < 3; ++c) {
                    // An expected 0 would shrink the tolerance to 0 and let a black picture pass.
                    ASSERT_GT(expected[c], 0.0f);
                    EXPECT_NEAR(picture[std::size_t(4 * pixel + c)], expected[c],
                        entry.relativeTolerance * expected[c])
                        << entry.what << ", " << degrees << " degrees, pixel " << pixel
                        << ", channel " << c;
                }
            }
        }
    }
}

TEST_F(SvbrdfTexturesRendering, ClearCoatedModelRendersAsTheProcessorEvaluates)
{
    // The same GGX model under a smooth refracting coat of index 1.5: the
    // decoder adds the coat texture, its switches and "cc_uv_scale".
    auto coated = brdf::test::clearCoatFilter(L"RefractiveDirac");
    coated->setRepresentationClass(lumf::RepresentationClass(L"SVBRDF"));
    coated->setResourceItem(lumf::ClearCoatIOR, uniform({ 1.5f }, Type::IOR));
    // The coat is the outer item and the GGX material its sub item, so loading `coated` brings in
    // both.
    coated->addSubItem(ggxItem({ 0.2f, 0.3f, 0.4f }, { 1.0f, 1.0f, 1.0f }, 0.3f, 0.04f));
    const auto spec = lumf::resource::ColorSpec::sRGB_E();
    SvbrdfCPU cpu;
    ASSERT_TRUE(cpu.createFromRepresentationItem(coated.get(), spec, topLeft, nullptr));
    // Built anew because the first one was moved into `coated`. The arguments must stay equal to
    // those above, or the coat effect measured below would include a difference of material.
    auto bare = ggxItem({ 0.2f, 0.3f, 0.4f }, { 1.0f, 1.0f, 1.0f }, 0.3f, 0.04f);
    SvbrdfCPU uncoated;
    ASSERT_TRUE(uncoated.createFromRepresentationItem(bare.get(), spec, topLeft, nullptr));
    SvbrdfTextures textures;
    ASSERT_TRUE(textures.createFromRepresentationItem(
        coated.get(), spec, topLeft, ID_MIRAVEL_GLSL, nullptr));
    // Fatal, because the next check reads the texture at index 1.
    ASSERT_EQ(textures.getNumTextures(), 2u);
    EXPECT_EQ(textures.getTexture(1).name, "clearcoatTex");
    // The newline in the search text keeps a longer macro name with the same beginning from
    // matching.
    EXPECT_NE(textures.getShaderCode().find("#define CLEARCOAT_TEXTURE\n"), std::string::npos);
    test::DecoderProgram shading(textures, lightCounts(0, 0, 0, 0, 1));
    const float view[3] = { 0.0f, 0.0f, 1.0f };
    float largestCoatEffect = 0.0f;
    for (const float degrees : { 0.0f, 30.0f, 60.0f }) {
        const float theta = degrees * 3.14159265f / 180.0f;
        const float light[3] = { std::sin(theta), 0.0f, std::cos(theta) };
        const std::vector<float> picture = shading.renderDirectional(view, light, 4, 4);
        const float uv[2] = { 0.5f, 0.5f };
        float expected[3];
        cpu.evaluateBrdf(expected, nullptr, light, view, uv, nullptr);
        float withoutCoat[3];
        uncoated.evaluateBrdf(withoutCoat, nullptr, light, view, uv, nullptr);
        for (int c = 0; c < 3; ++c) {
            ASSERT_GT(expected[c], 0.0f);
            // The largest relative change over the three angles and three channels: 0.3 with the
            // coat against 0.4 without gives |0.75 - 1| = 0.25.
            largestCoatEffect
                = std::max(largestCoatEffect, std::abs(expected[c] / withoutCoat[c] - 1.0f));
            // Pixel 5 of the 4 x 4 picture is column 1 of row 1, an inner pixel; its channels
            // start at float 20.
            EXPECT_NEAR(picture[std::size_t(4 * 5 + c)], expected[c], 2e-2f * expected[c])
                << degrees << " degrees, channel " << c;
        }
    }
    // The coat changes the values well beyond the tolerance, so a shader
    // ignoring it would fail.
    EXPECT_GT(largestCoatEffect, 0.05f);
}

} // namespace
} // namespace MIRAVEL::decode
