/*
 * Tests the SVBRDF model's shader code with parameter blocks like those the texture decoder
 * generates. Most tests only compile: parameterBlock writes the model switches and the macros that
 * unpack the layers, svbrdfShader puts the block before the model and common code, and the compile
 * log is attached to a failure. Combinations that the code rejects must throw and leave their
 * message in the log. The last test draws a single pixel from a hand-packed texture and compares
 * it with ggxRadiance, a separate calculation of the same model in double precision.
 */
#include "ShaderTestPrelude.h"

#include <HeadlessGL.h>

#include <miravel/decode/CommonFragmentShader.h>
#include <miravel/decode/SvbrdfShaderCode.h>
#include <miravel/mview/GLTexture.h>
#include <miravel/mview/GeneratorSources.h>

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace MIRAVEL::decode {
namespace {

using mview::test::GLTest;

/// A parameter block as the texture decoder generates it: the model
/// switches, then the PARAM_ macros over the packed layers (normal 0..2,
/// diffuse 3..5, specular 6..8, then the lobe and whatever `extra` packs
/// from component 9 on) and readBrdfParams loading layers 0 .. 3.
std::string parameterBlock(const std::string& model, bool anisotropic, const std::string& extra)
{
    // Component k lies in layer k / 4, channel k % 4. The specular colour, components 6 to 8,
    // therefore spans v4_layer1.z, v4_layer1.w and v4_layer2.x.
    std::string block = model + "\n";
    block += "#define PARAM_DIFFUSEMODEL_NORMAL vec3(v4_layer0.x, v4_layer0.y, v4_layer0.z)\n";
    block += "#define PARAM_DIFFUSEMODEL_COLOR vec3(v4_layer0.w, v4_layer1.x, v4_layer1.y)\n";
    block += "#define PARAM_SPECULARMODEL_COLOR vec3(v4_layer1.z, v4_layer1.w, v4_layer2.x)\n";
    // The anisotropic lobe takes components 9 and 10, the isotropic one only 9. Component 10 then
    // stays unused, so that component 11 keeps its place in both layouts.
    block += anisotropic ? "#define PARAM_SPECULARMODEL_LOBE vec2(v4_layer2.y, v4_layer2.z)\n"
                         : "#define PARAM_SPECULARMODEL_LOBE (v4_layer2.y)\n";
    block += extra;
    // One macro over several lines: each line but the last ends in a backslash. It declares
    // v4_layer0 to v4_layer3 as local variables, so the PARAM_ macros work only in a function that
    // has expanded readBrdfParams first.
    block += "#define readBrdfParams(UV) \\\n";
    for (int layer = 0; layer < 4; ++layer)
        block += "    vec4 v4_layer" + std::to_string(layer) + " = texture(svbrdfTex, vec3(UV, "
            + std::to_string(layer) + ".0));" + (layer < 3 ? " \\\n" : "\n");
    return block;
}

std::string svbrdfShader(const std::string& switches, const std::string& block)
{
    // The block stands before the model code because the preprocessor sees only macros defined
    // further up. `switches` goes higher still, ahead of the renderer's light code, which needs
    // the light counts.
    return test::fragmentStage(
        switches, block + svbrdfModelShaderCode() + commonFragmentShaderCode());
}

// `anisotropic` must agree with IS_ANISOTROPIC in `model`, or the lobe macro has the wrong type.
// `model` needs no final newline, as parameterBlock adds one, but `extra` must end with one when
// it is not empty, since the next #define follows directly.
struct Variant {
    const char* name;
    const char* model;
    bool anisotropic;
    const char* extra;
};

const char* const kFresnel = "#define PARAM_SPECULARMODEL_FRESNEL (v4_layer2.w)\n";
// Component 12, the first one of the last layer.
const char* const kAlpha = "#define HAS_ALPHA\n#define PARAM_TRANSPARENCY_ALPHA (v4_layer3.x)\n";

// Three rows also use v4_layer3.x, which kAlpha reads as opacity. The overlap has no effect here,
// because these shaders are compiled but not drawn. A rendering test would need separate
// components.
const Variant kFamilies[] = {
    { "GGX without Fresnel or sheen", "#define MODEL 57\n#define MODEL_IS_GGX_BASED 1", false, "" },
    { "GGX with Schlick Fresnel and sheen",
        "#define MODEL 57\n#define MODEL_IS_GGX_BASED 1\n#define HAS_FRESNEL_SCHLICK\n"
        "#define HAS_SHEEN",
        false,
        "#define PARAM_SPECULARMODEL_FRESNEL (v4_layer2.w)\n"
        "#define PARAM_SHEENMODEL_COLOR vec3(v4_layer3.y, v4_layer3.z, v4_layer3.w)\n"
        "#define PARAM_SHEENMODEL_LOBE (v4_layer3.x)\n" },
    { "energy-preserving anisotropic GGX with coloured Fresnel",
        "#define MODEL 57\n#define MODEL_IS_GGX_BASED 1\n#define MODEL_IS_ENERGY_PRESERVING 1\n"
        "#define IS_ANISOTROPIC\n#define HAS_COLORED_FRESNEL",
        true,
        "#define PARAM_SPECULARMODEL_ANISOROT vec2(v4_layer2.w, v4_layer3.x)\n"
        "#define PARAM_COMPENSATIONMODEL_SPECULARAMOUNT (v4_layer3.y)\n" },
    { "isotropic Ward92", "#define MODEL 6\n#define MODEL_IS_WARD_BASED 1", false, kFresnel },
    { "balanced anisotropic Ward",
        "#define MODEL 12\n#define MODEL_IS_WARD_BASED 1\n#define MODEL_IS_WARD_BALANCED 1\n"
        "#define IS_ANISOTROPIC",
        true, "#define PARAM_SPECULARMODEL_ANISOROT vec2(v4_layer2.w, v4_layer3.x)\n" },
    { "normalised Blinn-Phong", "#define MODEL 3\n#define MODEL_IS_BLINNPHONG_BASED 1", false, "" },
    { "anisotropic Ashikhmin-Shirley Blinn-Phong",
        "#define MODEL 16\n#define MODEL_IS_BLINNPHONG_BASED 1\n#define IS_ANISOTROPIC", true, "" },
    { "normalised Phong", "#define MODEL 2\n#define MODEL_IS_PHONG_BASED 1", false, "" },
    { "Cook-Torrance with Schlick Fresnel",
        "#define MODEL 40\n#define MODEL_IS_COOKTORRANCE_BASED 1\n#define HAS_FRESNEL_SCHLICK",
        false, kFresnel },
};

TEST(SvbrdfModelShaderText, MarkersOfBothTexts)
{
    // rfind with position 0 can match only at the very start, so a result of 0 means that the text
    // begins with the marker. The #line directive makes compile messages count lines within source
    // string 2, which tells this text from the code around it.
    EXPECT_EQ(svbrdfModelShaderCode().rfind("#line 1 2 // -- svbrdf_glsl_lumf\n", 0), 0u);
    EXPECT_EQ(svbrdfShadowShaderCode().rfind(
                  "// shadertype=glsl\n#line 3 2 // -- svbrdf_glsl_lumf_shadow\n", 0),
        0u);
}

class SvbrdfModelShader : public GLTest { };

TEST_F(SvbrdfModelShader, EveryFamilyCompilesWithAndWithoutCoatAndAlpha)
{
    const char* const coats[] = { "", "#define UNIFORM_CLEARCOAT\n",
        "#define CLEARCOAT_TEXTURE\n#define CLEARCOAT_ROUGHNESS\n#define CLEARCOAT_COLOR\n" };
    const std::string lights
        = "#define NUM_POINT_LIGHTS 1\n#define NUM_DIR_LIGHTS 1\n#define NUM_QUAD_LIGHTS 1\n";
    // Nine families, three coats and two alpha settings make 54 shaders. The expectation is not
    // fatal, so one failing combination does not hide the others.
    for (const Variant& family : kFamilies)
        for (const char* coat : coats)
            for (const bool alpha : { false, true }) {
                const std::string extra = std::string(family.extra) + (alpha ? kAlpha : "");
                mview::GLSLShader fragment(GL_FRAGMENT_SHADER);
                fragment.setSource(svbrdfShader(
                    lights + coat, parameterBlock(family.model, family.anisotropic, extra)));
                std::string log;
                EXPECT_NO_THROW(fragment.compile(log))
                    << family.name << " / " << coat << " / alpha " << alpha << "\n"
                    << log;
            }
}

TEST_F(SvbrdfModelShader, ShadowModelsGaussianLobesAndEnvironmentsCompile)
{
    const char* const ggx = "#define MODEL 57\n#define MODEL_IS_GGX_BASED 1";
    // `switches` goes above the renderer's prelude and light code, while `model` goes into the
    // parameter block below them. A switch that the light code tests therefore belongs in
    // `switches`.
    struct Case {
        const char* name;
        std::string switches;
        std::string model;
    };
    const Case cases[] = {
        { "PTM shadow", "#define NUM_DIR_LIGHTS 1\n",
            std::string("#define MODEL 6\n#define MODEL_IS_WARD_BASED 1\n#define SHADOWMODEL 1") },
        { "cosine-lobe shadow", "#define NUM_DIR_LIGHTS 1\n",
            std::string(ggx) + "\n#define SHADOWMODEL 2" },
        { "explicit diffuse shadow", "#define NUM_DIR_LIGHTS 1\n",
            std::string(ggx) + "\n#define SHADOWMODEL 3" },
        { "explicit colour shadow", "#define NUM_DIR_LIGHTS 1\n",
            std::string(ggx) + "\n#define SHADOWMODEL 4" },
        { "prefiltered Gaussian2 with integrals",
            "#define USE_PREFILTERED_GAUSS_ENVMAPS\n#define USE_PREFILTERED_DIFFUSE_ENVMAP\n"
            "#define HAS_AMBIENT\n#define NUM_QUAD_LIGHTS 1\n",
            std::string(ggx)
                + "\n#define NUM_GAUSSIAN_PARAMS 2\n#define NUM_GAUSSIANS 1\n"
                  "#define NUM_GAUSSIAN_THETA_ANGLES 4\n#define NUM_INTEGRAL_THETA_ANGLES 19" },
        { "prefiltered glossy with shadow model",
            "#define USE_PREFILTERED_GAUSS_ENVMAPS\n#define USE_PREFILTERED_DIFFUSE_ENVMAP\n"
            "#define NUM_DIR_LIGHTS 1\n",
            "#define MODEL 6\n#define MODEL_IS_WARD_BASED 1\n#define SHADOWMODEL 1\n"
            "#define NUM_GAUSSIAN_PARAMS 4\n#define NUM_GAUSSIANS 2\n"
            "#define NUM_GAUSSIAN_THETA_ANGLES 3\n#define NUM_INTEGRAL_THETA_ANGLES 1" },
        { "old Gaussian model", "#define NUM_DIR_LIGHTS 1\n",
            "#define MODEL 6\n#define MODEL_IS_WARD_BASED 1\n#define OLD_GAUSSIAN_MODEL\n"
            "#define NUM_GAUSSIAN_PARAMS 4\n#define NUM_GAUSSIANS 2\n"
            "#define NUM_GAUSSIAN_THETA_ANGLES 3" },
        { "forced precise Gaussian2",
            "#define NUM_DIR_LIGHTS 1\n#define FORCE_USING_GAUSSIAN2_APPROX 1\n",
            std::string(ggx)
                + "\n#define NUM_GAUSSIAN_PARAMS 4\n#define NUM_GAUSSIANS 1\n"
                  "#define NUM_GAUSSIAN_THETA_ANGLES 2" },
        { "antialiasing and full energy conservation",
            "#define NUM_POINT_LIGHTS 2\n#define NUM_QUAD_LIGHTS 1\n"
            "#define PBL_SPECULAR_ANTIALIASING\n#define PBL_FULL_ENV_ENERGY_CONSERVATION\n"
            "#define VIEWER_NORMAL_CORRECTION\n",
            std::string(ggx) },
    };
    for (const Case& entry : cases) {
        mview::GLSLShader fragment(GL_FRAGMENT_SHADER);
        // Always the isotropic lobe without extra macros, so a new case must not define
        // IS_ANISOTROPIC or need a Fresnel parameter.
        fragment.setSource(svbrdfShader(entry.switches, parameterBlock(entry.model, false, "")));
        std::string log;
        EXPECT_NO_THROW(fragment.compile(log)) << entry.name << "\n" << log;
    }
}

TEST_F(SvbrdfModelShader, UnsupportedCombinationsStopWithTheirMessage)
{
    struct Case {
        const char* model;
        bool anisotropic;
        const char* switches;
        const char* message;
    };
    // Several rows differ from accepted settings by the combination alone. HAS_SHEEN compiles with
    // GGX in kFamilies and is refused here together with USE_PREFILTERED_GAUSS_ENVMAPS;
    // HAS_COLORED_FRESNEL compiles with GGX there and is refused here with Ward or the old
    // Gaussian model.
    const Case cases[] = {
        { "#define MODEL 2\n#define MODEL_IS_PHONG_BASED 1\n#define IS_ANISOTROPIC", true, "",
            "Anisotropic Phong BRDF not supported." },
        { "#define MODEL 57\n#define MODEL_IS_GGX_BASED 1\n#define OLD_GAUSSIAN_MODEL\n"
          "#define NUM_GAUSSIAN_PARAMS 3\n#define NUM_GAUSSIANS 1\n#define "
          "NUM_GAUSSIAN_THETA_ANGLES 1",
            false, "", "invalid value for NUM_GAUSSIAN_PARAMS (or NUM_INTEGRAL_THETA_ANGLES)" },
        { "#define MODEL 57\n#define MODEL_IS_GGX_BASED 1\n#define HAS_NORMALIZED_FRESNEL", false,
            "",
            "Inconsistent shader settings, specular color should be divided by Fresnel but the "
            "latter is not available" },
        { "#define MODEL 6\n#define MODEL_IS_WARD_BASED 1\n#define HAS_COLORED_FRESNEL", false, "",
            "Unsupported config: Ward Brdf with colored Fresnel" },
        { "#define MODEL 57\n#define MODEL_IS_GGX_BASED 1\n#define HAS_COLORED_FRESNEL\n"
          "#define OLD_GAUSSIAN_MODEL\n#define NUM_GAUSSIAN_PARAMS 4\n#define NUM_GAUSSIANS 1\n"
          "#define NUM_GAUSSIAN_THETA_ANGLES 1",
            false, "", "colored Fresnel not supported for old Gaussian model" },
        { "#define MODEL 57\n#define MODEL_IS_GGX_BASED 1\n#define HAS_SHEEN", false,
            "#define USE_PREFILTERED_GAUSS_ENVMAPS\n",
            "Sheen not implemented for Gaussian high-gloss representation yet" },
    };
    for (const Case& entry : cases) {
        mview::GLSLShader fragment(GL_FRAGMENT_SHADER);
        fragment.setSource(std::string(entry.switches).empty()
                ? svbrdfShader("#define NUM_DIR_LIGHTS 1\n",
                    parameterBlock(entry.model, entry.anisotropic, ""))
                : svbrdfShader(std::string("#define NUM_DIR_LIGHTS 1\n") + entry.switches,
                    parameterBlock(entry.model, entry.anisotropic, "")));
        std::string log;
        // compile has to fill the log before it throws, as the log is searched afterwards.
        EXPECT_THROW(fragment.compile(log), std::runtime_error) << entry.message;
        // Searches for the message instead of comparing the whole log, because drivers add their
        // own positions and wording around it.
        EXPECT_NE(log.find(entry.message), std::string::npos) << log;
    }
}

TEST_F(SvbrdfModelShader, ShadowPassCompilesWithAndWithoutAlpha)
{
    for (const bool alpha : { false, true }) {
        const std::string block = parameterBlock(
            "#define MODEL 57\n#define MODEL_IS_GGX_BASED 1", false, alpha ? kAlpha : "");
        mview::GLSLShader fragment(GL_FRAGMENT_SHADER);
        // Built without fragmentStage, so neither the light code nor a main calling shade_btf() is
        // added. The #version line still has to come first.
        fragment.setSource(std::string("#version 400 core\n") + block + "\n"
            + mview::kCommonFragmentPrelude + svbrdfShadowShaderCode());
        std::string log;
        EXPECT_NO_THROW(fragment.compile(log)) << alpha << "\n" << log;
    }
}

/// Isotropic GGX with Smith shadowing and Schlick Fresnel, times cos(L),
/// plus Lambert: the reflected radiance under irradiance 1.
double ggxRadiance(double diffuse, double specular, double alpha, double f0, const double* light)
{
    const double pi = 3.14159265358979323846;
    // Fixed straight above, like the camera that FlatSurfaceProgram sets. The light must lie above
    // the surface, since the BRDF is divided by its cosine.
    const double view[3] = { 0.0, 0.0, 1.0 };
    double h[3] = { light[0] + view[0], light[1] + view[1], light[2] + view[2] };
    const double length = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
    for (double& c : h)
        c /= length;
    // The lobe value is used as the GGX alpha itself and squared once; it is not a roughness to be
    // squared beforehand.
    const double a2 = alpha * alpha;
    // When light and view coincide, h[2] is 1 and this becomes 1 / (pi * a2), about 3.54 for alpha
    // = 0.3.
    const double d = a2 / (pi * std::pow(h[2] * h[2] * (a2 - 1.0) + 1.0, 2.0));
    const auto g1 = [&](double c) { return 2.0 * c / (c + std::sqrt(a2 + (1.0 - a2) * c * c)); };
    const double vh = h[2];
    const double fresnel = f0 + (1.0 - f0) * std::pow(1.0 - vh, 5.0);
    const double cosL = light[2];
    // The view cosine is 1, so the usual 4 * cosL * cosV shrinks to 4 * cosL, and g1(1.0) is 1.
    // With light from above, diffuse 0.5, specular 0.8, alpha 0.3 and f0 0.04, the specular part
    // is about 0.028 and the Lambert part 0.159, together about 0.187.
    const double brdf = d * g1(cosL) * g1(1.0) * fresnel / (4.0 * cosL);
    return (diffuse / pi + specular * brdf) * cosL;
}

TEST_F(SvbrdfModelShader, GgxUnderADirectionalLightMatchesItsFormula)
{
    // Rounds to what the half-float texture can hold, so that the formula and the shader start
    // from equal numbers: 0.3 becomes about 0.300049. Without it, the rounding would count against
    // the tolerance.
    const auto half = [](double value) { return double(float(Imath::half(float(value)))); };
    const double diffuse[3] = { half(0.5), half(0.3), half(0.1) };
    const double specular = half(0.8);
    const double alpha = half(0.3);
    const double f0 = half(0.04);
    // Normal, diffuse, specular, lobe and Fresnel packed as the decoder
    // packs them.
    ov::Image<Imath::half> packed(1, 1, 4, 4);
    const float values[16] = { 0.0f, 0.0f, 1.0f, float(diffuse[0]), float(diffuse[1]),
        float(diffuse[2]), float(specular), float(specular), float(specular), float(alpha), 0.0f,
        float(f0), 0.0f, 0.0f, 0.0f, 0.0f };
    // Follows the layout of parameterBlock: k = 11, the Fresnel value, goes to layer 2, channel 3,
    // which kFresnel reads as v4_layer2.w.
    for (std::uint64_t k = 0; k < 16; ++k)
        packed(0, 0, k / 4, k % 4) = Imath::half(values[k]);

    test::FlatSurfaceProgram shading(svbrdfShader("#define NUM_DIR_LIGHTS 1\n",
        parameterBlock(
            "#define MODEL 57\n#define MODEL_IS_GGX_BASED 1\n#define HAS_FRESNEL_SCHLICK", false,
            kFresnel)));
    auto& program = shading.program();
    mview::GLTexture texture;
    texture.setMinFilter(GL_NEAREST);
    texture.setMagFilter(GL_NEAREST);
    texture.setImageHalf(GL_TEXTURE_2D_ARRAY, packed, true);
    program.setTexture("svbrdfTex", GL_TEXTURE_2D_ARRAY, GL_TEXTURE0, texture.getId(), 0);
    const float white[3] = { 1.0f, 1.0f, 1.0f };
    program.setUniform3fArray(shading.location("v_dirlight_irradiances"), white, 1);
    program.setUniform1f(shading.location("f_dirlight_solid_angles"), 1e-4f);
    // The light tilts in the xz plane and stays above the horizon; at 90 degrees the formula would
    // divide by a cosine of nearly zero. Only the direction changes between the draws, as the
    // other uniforms keep their values.
    for (const double degrees : { 0.0, 30.0, 60.0 }) {
        const double angle = degrees * 3.14159265358979323846 / 180.0;
        const double light[3] = { std::sin(angle), 0.0, std::cos(angle) };
        const float direction[3] = { float(light[0]), 0.0f, float(light[2]) };
        program.setUniform3fArray(shading.location("v_dirlight_dirs"), direction, 1);
        const ov::Image<float> picture = shading.render(1);
        for (int c = 0; c < 3; ++c) {
            const double expected = ggxRadiance(diffuse[c], specular, alpha, f0, light);
            // The tolerance is relative, 0.2 % of the expected value, so the dark blue channel is
            // held as strictly as the red. At 0 degrees, red may be off by about 0.0004.
            EXPECT_NEAR(picture.texel(0, 0, 0)[c], expected, 2e-3 * expected)
                << degrees << " degrees, channel " << c;
        }
    }
    glActiveTexture(GL_TEXTURE0 + 15);
}

} // namespace
} // namespace MIRAVEL::decode
