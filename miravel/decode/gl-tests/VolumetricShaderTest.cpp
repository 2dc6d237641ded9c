/*
 * Tests the volumetric shader in two ways: which sets of defines let it compile, and whether a
 * drawn translucent layer has the colour its precomputed tables give. For the second, one decoder
 * supplies both the shader's textures and the tables that a processor-side look-up reads, so the
 * test covers how the tables are read and combined, not whether their contents are right. The
 * scene sets a known thickness through a back-face depth texture and places one light on each side
 * of the surface.
 */
#include "DecoderProgram.h"

#include <HeadlessGL.h>

#include <miravel/decode/CommonFragmentShader.h>
#include <miravel/decode/VolumetricShaderCode.h>
#include <miravel/decode/VolumetricTextures.h>
#include <miravel/mview/GLSLShader.h>

#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/UniformColor.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace MIRAVEL::decode {
namespace {

using lumf::resource::ColorSpec;
using mview::test::GLTest;

// Returns an empty string when the shader compiles and "failed: " with the exception's message
// otherwise. `defines` is joined on as plain text, so each define in it must end with a newline.
std::string compileLog(const std::string& defines)
{
    mview::GLSLShader fragment(GL_FRAGMENT_SHADER);
    fragment.setSource(test::fragmentStage(test::lightCounts(1, 0, 0, 0, 1) + defines,
        volumetricShaderText() + commonFragmentShaderCode(), test::kShadeBtfMain));
    std::string log;
    try {
        // Only an exception counts as failure; text that a successful compile leaves in `log` does
        // not.
        fragment.compile(log);
    } catch (const std::exception& error) {
        return std::string("failed: ") + error.what();
    }
    return std::string();
}

class VolumetricShader : public GLTest { };

TEST_F(VolumetricShader, CompilesOnlyForTheVolumetricPass)
{
    // Should the shader compile without the define, this is empty and the search below fails as
    // intended.
    const std::string missing = compileLog("");
    EXPECT_NE(missing.find("Inconsistent use of deferred volumetric transmission shader, missing "
                           "define VOLUMETRIC"),
        std::string::npos)
        << missing;
    // Comparing with an empty string, rather than testing a flag, makes a failure print the
    // compile error.
    EXPECT_EQ(compileLog("#define VOLUMETRIC\n"), "");
    EXPECT_EQ(compileLog("#define VOLUMETRIC\n#define DISABLE_MULTIFLUX\n"), "");
    EXPECT_EQ(compileLog("#define VOLUMETRIC\n#define VIEWER_NORMAL_CORRECTION\n"
                         "#define USE_PREFILTERED_DIFFUSE_ENVMAP\n"),
        "");
}

/// The shader's look-ups, on the processor: the angle table read with
/// linear filtering, the flux tables interpolated trilinearly.
class FluxLookup {
public:
    explicit FluxLookup(const VolumetricTextures& decoder)
        : m_decoder(decoder)
    {
    }

    // Returns a position in texels along a flux table axis, not an angle; `flux` uses it without
    // scaling.
    float angle(float u) const
    {
        const utils::Texture<float>& table = m_decoder.multiflux.angleInterpolation;
        const float width = float(table.getWidth());
        // Works out as u * width - 1: the first term is the half-texel shift of the coordinate,
        // the last 0.5 the texel-centre rule of linear filtering. Width 4 and u = 0.6 give x =
        // 1.4, so texels 1 and 2 weigh 0.6 and 0.4.
        const float x = (u - 0.5f / width) * width - 0.5f;
        const float x0 = std::floor(x);
        const float f = x - x0;
        const auto at = [&](float i) {
            // Clamped before the conversion, since u = 0 gives x0 = -1, which an unsigned integer
            // cannot hold. At u = 1 the upper neighbour lies one past the end and falls back to
            // the last texel.
            const auto clamped = std::uint64_t(std::clamp(i, 0.0f, width - 1.0f));
            return table.texel(clamped, 0, 0)[0];
        };
        return (1.0f - f) * at(x0) + f * at(x0 + 1.0f);
    }

    /// XYZ of `table` for view and light cosines and a thickness.
    void flux(const utils::Texture<float>& table, float viewCos, float lightCos, float thickness,
        float* out) const
    {
        const float view = angle(std::fabs(viewCos));
        const float light = angle(std::fabs(lightCos));
        const float n = float(table.getDepth());
        const std::vector<float>& range = m_decoder.multiflux.thicknessRange;
        // Needs range[1] above range[0]; with equal ends the divisor below would be log(1) = 0.
        const float t = std::clamp(thickness, range[0], range[1]);
        // Slices are spaced logarithmically. For 16 slices and a range of 0 to 99, thickness 9
        // gives 16 * log(10) / log(100) = 8. The upper end gives n itself, hence the clamp to n -
        // 1.
        const float depth
            = std::clamp(n * std::log(t - range[0] + 1.0f) / std::log(range[1] - range[0] + 1.0f),
                0.0f, n - 1.0f);
        const float p[3] = { std::floor(view), std::floor(light), std::floor(depth) };
        const float w[3] = { std::clamp(view - p[0], 0.0f, 1.0f),
            std::clamp(light - p[1], 0.0f, 1.0f), std::clamp(depth - p[2], 0.0f, 1.0f) };
        const std::uint64_t size[3] = { table.getWidth(), table.getHeight(), table.getDepth() };
        for (int c = 0; c < 3; ++c) {
            float sum = 0.0f;
            for (int corner = 0; corner < 8; ++corner) {
                std::uint64_t index[3];
                float weight = 1.0f;
                for (int axis = 0; axis < 3; ++axis) {
                    // Bits 0, 1 and 2 of `corner` choose the upper neighbour in view, light and
                    // depth. Corner 5 is upper in view and depth and lower in light, so its weight
                    // is w[0] * (1 - w[1]) * w[2].
                    const bool upper = (corner >> axis) & 1;
                    index[axis]
                        = std::min(std::uint64_t(p[axis]) + (upper ? 1 : 0), size[axis] - 1);
                    weight *= upper ? w[axis] : 1.0f - w[axis];
                }
                sum += weight * table.texel(index[0], index[1], index[2])[c];
            }
            out[c] = std::max(sum, 0.0f);
        }
    }

    /// The flux times the XYZ-to-target matrix, column after column.
    void toTarget(const float* flux, float* out) const
    {
        // Nine values, three in a row for each output: out[1] takes m[3], m[4] and m[5].
        const std::vector<float>& m = m_decoder.multifluxColorTransform;
        for (int o = 0; o < 3; ++o)
            out[o] = flux[0] * m[std::size_t(o * 3)] + flux[1] * m[std::size_t(o * 3 + 1)]
                + flux[2] * m[std::size_t(o * 3 + 2)];
    }

private:
    // Held by reference, so the decoder must outlive the look-up.
    const VolumetricTextures& m_decoder;
};

TEST_F(VolumetricShader, LightsAboveAndBelowRenderAsTheTablesSay)
{
    lumf::VolumetricLayerParameters parameters;
    parameters.ior = 1.5;
    parameters.g = 0.3;
    parameters.sigmaA = lumf::resource::UniformColor(0.2f, 0.1f, 0.05f, ColorSpec::sRGB_E());
    parameters.sigmaS = lumf::resource::UniformColor(1.0f, 1.0f, 1.0f, ColorSpec::sRGB_E());
    VolumetricTextures decoder;
    ASSERT_TRUE(decoder.createForTranslucentMaterial(parameters, nullptr, ColorSpec::sRGB_E(),
        lumf::ImageOrigin(lumf::ImageOrigin::value_type(1)), ID_MIRAVEL_GLSL, nullptr));

    // The decoder's own code, common main included, lit by two directional
    // lights through the renderer's light records.
    test::DecoderProgram shading(
        decoder, test::lightCounts(0, 0, 0, 0, 2) + "#define VOLUMETRIC\n");
    mview::GLSLShaderProgram& program = shading.program();
    // The back face lies 2 scene units (mm) behind the front face: near 1,
    // far 100, the quad's depth 0.5 unprojects to 200 / 101.
    const float nearPlane = 1.0f;
    const float farPlane = 100.0f;
    const float front = 2.0f * nearPlane * farPlane / (farPlane + nearPlane);
    const float back = front + 2.0f;
    // Inverts the depth formula used for `front`: back = 3.9802 gives (101 - 200 / 3.9802) / 99 =
    // 0.5126, stored below as (0.5126 + 1) / 2 = 0.7563.
    const float backZ
        = (farPlane + nearPlane - 2.0f * nearPlane * farPlane / back) / (farPlane - nearPlane);
    // Has the size of the rendered picture and of `v2i_screen_size`; the three have to change
    // together.
    utils::Texture<float> backDepth(ov::ImageDimensions { 4, 4, 1, 1 });
    std::fill_n(backDepth.getData(), 16, (backZ + 1.0f) / 2.0f);
    shading.addTexture("DepthOfTransparentBackface", backDepth);
    // OpenGL sets uniforms on the program in use, so this comes before them.
    program.use();
    program.setUniform1f(program.getUniformLocation("f_near"), nearPlane);
    program.setUniform1f(program.getUniformLocation("f_far"), farPlane);
    const int screen[2] = { 4, 4 };
    program.setUniform2i(program.getUniformLocation("v2i_screen_size"), screen);
    // Both directions have unit length; the sign of z decides the side, and so whether a light
    // adds reflection or transmission.
    const float above[3] = { 0.5f, 0.0f, 0.8660254f };
    const float below[3] = { 0.0f, 0.6f, -0.8f };
    const float directions[6] = { above[0], above[1], above[2], below[0], below[1], below[2] };
    program.setUniform3fArray(program.getUniformLocation("v_dirlight_dirs"), directions, 2);
    // Unit irradiance leaves the table values unscaled in the picture.
    const float white[6] = { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    program.setUniform3fArray(program.getUniformLocation("v_dirlight_irradiances"), white, 2);
    program.setUniform1fArray(
        program.getUniformLocation("f_dirlight_solid_angles"), std::vector<float>(2, 0.0f));

    const float view[3] = { 0.0f, 0.0f, 1.0f };
    const std::vector<float> picture = shading.render(view, 4, 4);

    const FluxLookup lookup(decoder);
    float reflected[3];
    float transmitted[3];
    // Thickness 2 is the gap between `front` and `back` set above.
    lookup.flux(decoder.multiflux.reflection, 1.0f, above[2], 2.0f, reflected);
    // `flux` takes the cosine's absolute value, so -0.8 is looked up as 0.8.
    lookup.flux(decoder.multiflux.transmission, 1.0f, below[2], 0.0f, transmitted);
    float sum[3];
    for (int c = 0; c < 3; ++c)
        sum[c] = reflected[c] + transmitted[c];
    float expected[3];
    // The matrix is linear, so transforming the sum equals adding two transformed fluxes.
    lookup.toTarget(sum, expected);
    for (int c = 0; c < 3; ++c) {
        ASSERT_GT(expected[c], 0.0f);
        EXPECT_NEAR(picture[std::size_t(5 * 4 + c)], expected[c], 1e-3f * expected[c]) << c;
    }
}

} // namespace
} // namespace MIRAVEL::decode
