/*
 * Checks the common fragment shader code by joining it to a Lambert test model and comparing
 * rendered pixels with closed-form values computed here in double precision. lambertShader builds
 * the source for a set of switches, FlatSurfaceProgram draws it, and renderDirLight sets one light
 * and returns an RGBA pixel. expectScaledLambert compares that pixel with the plain Lambert value
 * times a factor, so a coat test only has to supply the factor. The quad light has a reference of
 * its own, and other tests look at the text or at whether a combination compiles.
 */
#include "ShaderTestPrelude.h"

#include <HeadlessGL.h>

#include <miravel/decode/CommonFragmentShader.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

namespace MIRAVEL::decode {
namespace {

using mview::test::GLTest;

constexpr double kPi = 3.14159265358979323846;

// The model goes in front of the common code because GLSL needs a name to be declared before it is
// used.
std::string lambertShader(const std::string& defines)
{
    return test::fragmentStage(
        defines, std::string(test::kLambertTestModel) + commonFragmentShaderCode());
}

/// Unpolarised reflectance of a dielectric entered from air at `cosIn`.
double dielectricReflectance(double cosIn, double ior)
{
    // Snell's law: the sine inside the medium is the outer sine divided by ior. An ior of at least
    // 1 keeps the root below from taking a negative argument.
    const double sinOut = std::sqrt(1.0 - cosIn * cosIn) / ior;
    const double cosOut = std::sqrt(1.0 - sinOut * sinOut);
    // Amplitude ratios of the two polarisations, whose squares are averaged. For cosIn = 1 and ior
    // = 1.5 both are -0.2 in effect, which gives 0.04; for ior = 1 both are 0 and nothing is
    // reflected.
    const double s = (cosIn - ior * cosOut) / (cosIn + ior * cosOut);
    const double p = (cosOut - ior * cosIn) / (cosOut + ior * cosIn);
    return 0.5 * (s * s + p * p);
}

// Rises from f0 at normal incidence to 1 at grazing: with f0 = 0.04 a cosine of 0.5 gives 0.04 +
// 0.96 * 0.03125 = 0.07.
double schlick(double cosine, double f0)
{
    return f0 + (1.0 - f0) * std::pow(1.0 - cosine, 5.0);
}

TEST(CommonFragmentShaderText, StartsWithItsMarkerAndHasNoMain)
{
    const std::string& text = commonFragmentShaderCode();
    // The second number of a GLSL #line directive is the source string number, so compile messages
    // about this text refer to string 3.
    EXPECT_EQ(text.rfind("#line 1 3 // -- btf_main_lumf\n", 0), 0u);
    // A shader stage can have only one main, so the text stays usable with an entry point that is
    // added separately.
    EXPECT_EQ(text.find("void main"), std::string::npos);
}

class CommonFragmentShader : public GLTest { };

TEST_F(CommonFragmentShader, SwitchCombinationsCompile)
{
    // The entries end without a line break, so the text joined on after them has to begin on a new
    // line. The empty entry covers a shader with no light or coat switch set.
    const char* const variants[] = {
        "",
        "#define NUM_POINT_LIGHTS 2\n#define NUM_SPOT_LIGHTS 1\n#define NUM_SURFEL_LIGHTS 1\n"
        "#define NUM_QUAD_LIGHTS 1\n#define NUM_DIR_LIGHTS 2",
        "#define NUM_DIR_LIGHTS 1\n#define UNIFORM_CLEARCOAT",
        "#define NUM_DIR_LIGHTS 1\n#define UNIFORM_CLEARCOAT\n#define USE_CUBE_MAP",
        "#define NUM_DIR_LIGHTS 1\n#define CLEARCOAT_TEXTURE\n#define CLEARCOAT_COLOR",
        "#define NUM_POINT_LIGHTS 1\n#define NUM_DIR_LIGHTS 1\n#define CLEARCOAT_TEXTURE\n"
        "#define CLEARCOAT_ROUGHNESS\n#define PBL_SPECULAR_ANTIALIASING\n"
        "#define PBL_FULL_ENV_ENERGY_CONSERVATION",
        "#define NUM_DIR_LIGHTS 1\n#define CLEARCOAT_TEXTURE\n#define CLEARCOAT_ROUGHNESS\n"
        "#define CLEARCOAT_COLOR\n#define USE_PREFILTERED_GAUSS_ENVMAPS_FOR_ROUGH_CC\n"
        "#define USE_CUBE_MAP",
        "#define NUM_DIR_LIGHTS 1\n#define CLEARCOAT_TEXTURE\n#define CLEARCOAT_DSPBR_2020X\n"
        "#define CLEARCOAT_SOLID_ANGLE_COMPRESSION\n#define GEOMETRIC_NORMAL_TEST",
        "#define NUM_QUAD_LIGHTS 1\n#define USE_PREFILTERED_GAUSS_ENVMAPS",
        "#define USE_PREFILTERED_GAUSS_ENVMAPS\n#define USE_PREFILTERED_DIFFUSE_ENVMAP",
        "#define NUM_DIR_LIGHTS 1\n#define VOLUMETRIC\n#define UNIFORM_CLEARCOAT\n#define "
        "HAS_ALPHA",
    };
    for (const char* defines : variants) {
        mview::GLSLShader fragment(GL_FRAGMENT_SHADER);
        fragment.setSource(lambertShader(defines));
        std::string log;
        EXPECT_NO_THROW(fragment.compile(log)) << defines << "\n" << log;
    }
}

TEST_F(CommonFragmentShader, VolumetricRefusesTheDspbrCoat)
{
    mview::GLSLShader fragment(GL_FRAGMENT_SHADER);
    fragment.setSource(
        lambertShader("#define NUM_DIR_LIGHTS 1\n#define VOLUMETRIC\n#define CLEARCOAT_TEXTURE\n"
                      "#define CLEARCOAT_DSPBR_2020X"));
    std::string log;
    EXPECT_THROW(fragment.compile(log), std::runtime_error);
    // A plain syntax error would make compile throw as well, so the message in the log is what
    // shows that this combination was refused on purpose.
    EXPECT_NE(log.find("Volumetric shader does not support DSPBR_2020X clearcoat variant"),
        std::string::npos)
        << log;
}

/// One directional light `degrees` off the normal in the xz plane, white
/// irradiance 1, the diffuse colour (0.5, 0.3, 0.1); what the pixel shows.
std::array<float, 4> renderDirLight(
    test::FlatSurfaceProgram& shading, double degrees, float ior = 1.0f, int noRefraction = 0)
{
    // The program is not made current here. A caller that has more than one program alive has to
    // call use() first.
    auto& program = shading.program();
    const double angle = degrees * kPi / 180.0;
    const float direction[3] = { float(std::sin(angle)), 0.0f, float(std::cos(angle)) };
    const float white[3] = { 1.0f, 1.0f, 1.0f };
    const float diffuse[3] = { 0.5f, 0.3f, 0.1f };
    program.setUniform3fArray(shading.location("v_dirlight_dirs"), direction, 1);
    program.setUniform3fArray(shading.location("v_dirlight_irradiances"), white, 1);
    program.setUniform1f(shading.location("f_dirlight_solid_angles"), 1e-4f);
    program.setUniform3f(shading.location("u_test_diffuse"), diffuse);
    // A location below 0 means the uniform is not active in this variant, as can happen to IOR
    // without a coat, so its value is skipped.
    if (shading.location("IOR") >= 0)
        program.setUniform1f(shading.location("IOR"), ior);
    if (shading.location("cc_no_refraction") >= 0)
        program.setUniform1i(shading.location("cc_no_refraction"), noRefraction);
    const ov::Image<float> picture = shading.render(2);
    const float* pixel = picture.texel(0, 0, 0);
    return { pixel[0], pixel[1], pixel[2], pixel[3] };
}

// The factor is whatever the variant does to plain Lambert. At 60 degrees with factor 1 the red
// channel should be 0.5 * 0.5 / pi, about 0.0796. The diffuse colour here has to stay the same as
// the one in renderDirLight.
void expectScaledLambert(const std::array<float, 4>& pixel, double degrees, double factor)
{
    const double cosine = std::cos(degrees * kPi / 180.0);
    const double diffuse[3] = { 0.5, 0.3, 0.1 };
    for (int c = 0; c < 3; ++c) {
        const double expected = diffuse[c] * cosine / kPi * factor;
        EXPECT_NEAR(pixel[c], expected, 1e-3 * expected) << "channel " << c << " at " << degrees;
    }
    // Compared exactly: none of the callers defines HAS_ALPHA, so the pixel has to be fully
    // opaque.
    EXPECT_EQ(pixel[3], 1.0f);
}

TEST_F(CommonFragmentShader, LambertUnderADirectionalLightIsItsIrradianceOverPi)
{
    test::FlatSurfaceProgram shading(lambertShader("#define NUM_DIR_LIGHTS 1"));
    for (const double degrees : { 0.0, 30.0, 60.0 })
        expectScaledLambert(renderDirLight(shading, degrees), degrees, 1.0);
}

TEST_F(CommonFragmentShader, CoatTransmissionOfViewAndLight)
{
    struct Case {
        const char* name;
        const char* defines;
        float ior;
        int noRefraction;
        // A plain function pointer, so the lambdas below cannot capture anything. The index 1.5 is
        // therefore written out in them and has to agree with the ior of the same entry.
        double (*factor)(double cosine);
    };
    const Case cases[] = {
        // An IOR of 1 neither reflects nor bends.
        { "ior-one", "#define UNIFORM_CLEARCOAT", 1.0f, 0, [](double) { return 1.0; } },
        // The view leaves through the coat head-on, the light enters at its
        // angle; the cosine ratio of the refraction cancels for Lambert.
        { "refracting", "#define UNIFORM_CLEARCOAT", 1.5f, 0,
            [](double c) {
                // Head-on this is 0.96 * 0.96 = 0.9216; at 60 degrees the light loses more and the
                // factor falls to about 0.874.
                return (1.0 - dielectricReflectance(1.0, 1.5))
                    * (1.0 - dielectricReflectance(c, 1.5));
            } },
        { "not-refracting", "#define UNIFORM_CLEARCOAT", 1.5f, 1,
            [](double c) {
                // The same factor as with refraction: the Fresnel losses remain, and a Lambert
                // surface reflects alike whichever way the light arrives inside the coat.
                return (1.0 - dielectricReflectance(1.0, 1.5))
                    * (1.0 - dielectricReflectance(c, 1.5));
            } },
        // The compressed solid angle also thins the irradiance.
        { "solid-angle-compression",
            "#define UNIFORM_CLEARCOAT\n#define CLEARCOAT_SOLID_ANGLE_COMPRESSION", 1.5f, 0,
            [](double c) {
                // 2.25 is the index squared, 1.5 * 1.5, so the head-on factor becomes 0.9216 /
                // 2.25 = 0.4096.
                return (1.0 - dielectricReflectance(1.0, 1.5))
                    * (1.0 - dielectricReflectance(c, 1.5)) / 2.25;
            } },
        // The 2020 variant keeps the view transmission at 1 and attenuates by
        // the larger of the two Schlick terms.
        { "dspbr", "#define UNIFORM_CLEARCOAT\n#define CLEARCOAT_DSPBR_2020X", 1.5f, 0,
            [](double c) { return 1.0 - std::max(schlick(c, 0.04), schlick(1.0, 0.04)); } },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // One program serves the three angles of a case, since only uniforms change between them;
        // a new set of defines needs a new compile.
        test::FlatSurfaceProgram shading(
            lambertShader(std::string("#define NUM_DIR_LIGHTS 1\n") + entry.defines));
        for (const double degrees : { 0.0, 30.0, 60.0 })
            expectScaledLambert(renderDirLight(shading, degrees, entry.ior, entry.noRefraction),
                degrees, entry.factor(std::cos(degrees * kPi / 180.0)));
    }
}

TEST_F(CommonFragmentShader, InternalReflectionAmountBrightensUnderACoat)
{
    test::FlatSurfaceProgram shading(lambertShader("#define NUM_DIR_LIGHTS 1\n"
                                                   "#define UNIFORM_CLEARCOAT\n"
                                                   "#define PARAM_COATING_INTERNALREFLAMOUNT"));
    shading.program().setUniform1f(shading.location("u_test_internal_reflection"), 0.5f);
    // The index stays at its default of 1, so the coat itself takes nothing away and the amount of
    // 0.5 alone accounts for the factor 1.5.
    expectScaledLambert(renderDirLight(shading, 30.0), 30.0, 1.5);
}

TEST_F(CommonFragmentShader, AlphaIsTheModelsClampedOpacityOnlyWithHasAlpha)
{
    // Pairs of the opacity given to the model and the alpha expected in the pixel: inside 0 to 1
    // it is kept, 1.7 becomes 1 and -0.5 becomes 0.
    const std::pair<float, float> withAlpha[]
        = { { 0.25f, 0.25f }, { 1.7f, 1.0f }, { -0.5f, 0.0f } };
    test::FlatSurfaceProgram alpha(lambertShader("#define NUM_DIR_LIGHTS 1\n#define HAS_ALPHA"));
    test::FlatSurfaceProgram opaque(lambertShader("#define NUM_DIR_LIGHTS 1"));
    for (const auto& [stored, shown] : withAlpha) {
        // Two programs are alive, and GL uniform calls write to the one in use, so each is made
        // current before its values are set.
        alpha.program().use();
        alpha.program().setUniform1f(alpha.location("u_test_alpha"), stored);
        EXPECT_FLOAT_EQ(renderDirLight(alpha, 0.0)[3], shown) << stored;
        opaque.program().use();
        opaque.program().setUniform1f(opaque.location("u_test_alpha"), stored);
        EXPECT_FLOAT_EQ(renderDirLight(opaque, 0.0)[3], 1.0f) << stored;
    }
}

/// The irradiance factor of a polygon of unit radiance seen from the origin
/// by a surface with normal +z (Lambert's formula).
double polygonIrradianceFactor(const std::array<std::array<double, 3>, 4>& corners)
{
    // Sums over the edges the angle an edge spans at the origin, weighted by the z component of
    // the unit normal of the plane through the origin and that edge. The polygon is not clipped at
    // the horizon, so it has to lie wholly on one side of it.
    double sum = 0.0;
    for (int k = 0; k < 4; ++k) {
        const auto& a = corners[k];
        const auto& b = corners[(k + 1) % 4];
        const double cross[3]
            = { a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0] };
        const double length
            = std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]);
        const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
        // Length and dot both carry the factor |a||b|, so atan2 gives the angle without the
        // corners being normalised.
        sum += cross[2] / length * std::atan2(length, dot);
    }
    // The absolute value makes the winding of the corners irrelevant. A polygon filling the whole
    // hemisphere would give 0.5 * 2 pi = pi.
    return 0.5 * std::abs(sum);
}

TEST_F(CommonFragmentShader, QuadLightGivesItsExactIrradianceToLambert)
{
    // The 1 x 1 target's only pixel sits at world (0.5, 0.5, 0).
    struct Case {
        const char* name;
        float height;
    };
    for (const Case entry : { Case { "above", 1.0f }, Case { "below", -1.0f } }) {
        SCOPED_TRACE(entry.name);
        test::FlatSurfaceProgram shading(lambertShader("#define NUM_QUAD_LIGHTS 1"));
        const float h = entry.height;
        const float vertices[12] = { 0.2f, 0.1f, h, 1.1f, 0.1f, h, 1.1f, 0.9f, h, 0.2f, 0.9f, h };
        // Different radiances per channel, so that mixed-up channels would show in the result.
        const float radiance[3] = { 1.0f, 2.0f, 4.0f };
        const float diffuse[3] = { 0.5f, 0.3f, 0.1f };
        shading.program().setUniform3fArray(shading.location("v_quadlight_vertices"), vertices, 4);
        shading.program().setUniform3fArray(shading.location("v_quadlight_radiances"), radiance, 1);
        shading.program().setUniform3f(shading.location("u_test_diffuse"), diffuse);
        const ov::Image<float> picture = shading.render(1);
        std::array<std::array<double, 3>, 4> corners {};
        // Moves the origin to the shaded point, as the formula requires: the first corner (0.2,
        // 0.1) becomes (-0.3, -0.4).
        for (int k = 0; k < 4; ++k)
            corners[k] = { vertices[3 * k] - 0.5, vertices[3 * k + 1] - 0.5, double(h) };
        // The formula ignores the sign of the height, so a light below the surface has to be set
        // to zero here.
        const double factor = h > 0.0f ? polygonIrradianceFactor(corners) : 0.0;
        for (int c = 0; c < 3; ++c) {
            const double expected = diffuse[c] * radiance[c] * factor / kPi;
            // The small absolute term is needed for the light below, where the expected value and
            // with it the relative tolerance are zero.
            EXPECT_NEAR(picture.texel(0, 0, 0)[c], expected, 1e-3 * expected + 1e-7)
                << "channel " << c;
        }
    }
}

} // namespace
} // namespace MIRAVEL::decode
