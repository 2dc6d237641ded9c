#include "../tests/LegacyFixtures.h"

#include <HeadlessGL.h>

#include <miravel/legacy/DecoderFactory.h>
#include <miravel/legacy/LegacyShaderCode.h>
#include <miravel/legacy/SvbrdfDecoder.h>
#include <miravel/mview/Framebuffer.h>
#include <miravel/mview/GLSLShader.h>
#include <miravel/mview/GLSLShaderProgram.h>
#include <miravel/mview/GLTexture.h>
#include <miravel/mview/ScreenAlignedQuad.h>

#include <GL/glew.h>

#include <cmath>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace MIRAVEL::legacy::btfdecode {
namespace {

using mview::test::GLTest;

/// The renderer's inputs of the legacy fragment stage for a flat surface in
/// the xy plane facing +z, tangent +x, with texCoord the pixel's centre.
const char* const kVertexStage = R"(#version 450 core
layout(location = 0) in vec2 in_vertex;
layout(location = 1) in vec2 in_texCoord;
out vec3 v_tangent_world;
out vec3 v_pos_world;
out vec3 v_normal_world;
out vec3 texCoord;
void main()
{
    gl_Position = vec4(in_vertex, 0.0, 1.0);
    v_tangent_world = vec3(1.0, 0.0, 0.0);
    v_normal_world = vec3(0.0, 0.0, 1.0);
    v_pos_world = vec3(in_texCoord, 0.0);
    texCoord = vec3(in_texCoord, 0.0);
}
)";

std::string fragmentStage(DecodeWrapper& decoder, int pointLights, int dirLights)
{
    return "#version 450 core\n#define NUM_POINT_LIGHTS " + std::to_string(pointLights)
        + "\n#define NUM_DIR_LIGHTS " + std::to_string(dirLights) + "\n" + decoder.shaderCode(1)
        + "\n\nvoid main() { FragColor = shade_btf(); }";
}

/// The decoder's program with its textures and uniforms, as the legacy
/// material sets them up.
class DecoderProgram {
public:
    DecoderProgram(DecodeWrapper& decoder, int pointLights, int dirLights)
    {
        m_vertex.setSource(kVertexStage);
        m_fragment.setSource(fragmentStage(decoder, pointLights, dirLights));
        m_program.setVertexShader(&m_vertex);
        m_program.setFragmentShader(&m_fragment);
        m_program.setAttributeNames({ "in_vertex", "in_texCoord" });
        std::string log;
        m_program.link(log);
        m_program.use();
        UniformMap uniforms;
        for (int index = 0; index < decoder.numTextures(1); ++index) {
            DecodedTexture record;
            record.minFilter = record.magFilter = GL_NEAREST;
            record.wrapS = record.wrapT = record.wrapR = GL_CLAMP_TO_EDGE;
            decoder.getTexture(index, 1, record, uniforms);
            upload(record, static_cast<unsigned>(index));
        }
        decoder.setUniforms(uniforms, 1);
        for (const auto& [name, value] : uniforms) {
            const int location = m_program.getUniformLocation(name);
            if (const int* i = std::get_if<int>(&value))
                m_program.setUniform1i(location, *i);
            else if (const float* f = std::get_if<float>(&value))
                m_program.setUniform1f(location, *f);
            else if (const auto* list = std::get_if<std::vector<float>>(&value))
                setFloatList(name, location, *list);
        }
        const float identity[9] = { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
        m_program.setUniformMatrix3f(
            m_program.getUniformLocation("m33_mat_to_rspace"), identity, true);
        m_program.setUniformMatrix3f(
            m_program.getUniformLocation("m33_light_to_rspace"), identity, true);
        // Textures made later (framebuffers) bind on the active unit: keep
        // it off the decoder's units.
        glActiveTexture(GL_TEXTURE0 + kScratchUnit);
    }

    mview::GLSLShaderProgram& program() { return m_program; }

private:
    /// A float list goes to a vecN uniform or a float array, as the program
    /// declares it.
    void setFloatList(const std::string& name, int location, const std::vector<float>& values)
    {
        for (const auto& uniform : m_program.getActiveUniforms()) {
            if (uniform.name != name)
                continue;
            if (uniform.type == GL_FLOAT_VEC2)
                m_program.setUniform2f(location, values.data());
            else if (uniform.type == GL_FLOAT_VEC3)
                m_program.setUniform3f(location, values.data());
            else
                m_program.setUniform1fArray(location, values);
        }
    }

    void upload(const DecodedTexture& record, unsigned unit)
    {
        auto texture = std::make_unique<mview::GLTexture>();
        const ov::Image<Imath::half>& image = record.halfImages.at(0);
        const GLenum target = record.isArray ? GL_TEXTURE_2D_ARRAY
            : image.getDepth() > 1           ? GL_TEXTURE_3D
                                             : GL_TEXTURE_2D;
        texture->setMinFilter(record.minFilter);
        texture->setMagFilter(record.magFilter);
        texture->setWrapS(record.wrapS);
        texture->setWrapT(record.wrapT);
        texture->setWrapR(record.wrapR);
        texture->setImageHalf(target, image, true);
        if (record.minFilter == GL_LINEAR_MIPMAP_LINEAR) {
            // On a unit of its own, so that no texture bound before is lost.
            glActiveTexture(GL_TEXTURE0 + kScratchUnit);
            glBindTexture(target, texture->getId());
            glGenerateMipmap(target);
            glBindTexture(target, 0);
            // The GL layer turns anisotropic filtering on for mipmapped
            // textures; llvmpipe's taps blur neighbouring texels even at
            // texel centres, which the texel-exact comparison cannot allow.
            texture->setParameter(GL_TEXTURE_MAX_ANISOTROPY_EXT, 1);
            // One pixel per texel is level of detail 0, which llvmpipe's
            // approximate logarithm may put a little above: the blend with
            // level 1 would mix neighbouring texels' parameters in.
            glBindTexture(target, texture->getId());
            glTexParameterf(target, GL_TEXTURE_LOD_BIAS, -0.5f);
            glBindTexture(target, 0);
        }
        m_program.setTexture(record.name, target, GL_TEXTURE0 + unit, texture->getId(), 0);
        m_textures.push_back(std::move(texture));
    }

    static constexpr unsigned kScratchUnit = 15;

    mview::GLSLShader m_vertex { GL_VERTEX_SHADER };
    mview::GLSLShader m_fragment { GL_FRAGMENT_SHADER };
    mview::GLSLShaderProgram m_program;
    std::vector<std::unique_ptr<mview::GLTexture>> m_textures;
};

class LegacyRendering : public GLTest {
protected:
    std::unique_ptr<DecodeWrapper> open(const std::string& name, const std::string& options)
    {
        auto decoder = createDecoder(m_files.dfmf(name, options).wstring(), 0, nullptr);
        EXPECT_TRUE(decoder) << options;
        return decoder;
    }

    test::LegacyFixtures m_files;
};

TEST_F(LegacyRendering, ShaderPartsCompileWithOnePointLight)
{
    const std::string synth
        = R"({"width":8,"height":4,"components":8,"xml":"<r><SynthMap width=\"2\" height=\"2\" )"
          R"(tilewidth=\"4\" tileheight=\"4\" numtilesX=\"2\" numtilesY=\"1\">0 1 1 0</SynthMap></r>"})";
    const std::pair<const char*, std::string> files[] = {
        { "plain.dfmf", R"({"width":4,"height":4})" },
        { "synth.dfmf", synth },
        { "views.pvf", R"({"format":"pvf"})" },
    };
    for (const auto& [name, options] : files) {
        const auto decoder = open(name, options);
        ASSERT_TRUE(decoder);
        mview::GLSLShader fragment(GL_FRAGMENT_SHADER);
        fragment.setSource(fragmentStage(*decoder, 1, 0));
        std::string log;
        EXPECT_NO_THROW(fragment.compile(log)) << name << "\n" << log;
    }
}

/// Renders the decoder's surface, one pixel per texel, lit by one
/// directional light and seen from a camera at infinity, and compares every
/// pixel with the processor evaluation within 1 % of the brightest value.
void expectRenderingAsEvaluated(DecodeWrapper& decoder, const std::string& pictureName)
{
    const int width = int(decoder.width());
    const int height = int(decoder.height());
    float view[3] = { 0.1f, 0.05f, 0.99f };
    float light[3] = { -0.1f, 0.1f, 0.98f };
    for (float* v : { view, light }) {
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int i = 0; i < 3; ++i)
            v[i] /= length;
    }

    DecoderProgram shading(decoder, 0, 1);
    mview::GLSLShaderProgram& program = shading.program();
    const float centre[4] = { view[0], view[1], view[2], 0.0f };
    program.setUniform4f(program.getUniformLocation("v4_center_of_proj"), centre);
    program.setUniform3fArray(program.getUniformLocation("v_dirlight_dirs"), light, 1);
    const float white[3] = { 1.0f, 1.0f, 1.0f };
    program.setUniform3fArray(program.getUniformLocation("v_dirlight_irradiances"), white, 1);

    mview::Framebuffer target;
    target.create({ width, height }, GL_RGBA32F, false, false, 0, { 0 });
    target.bind(GL_FRAMEBUFFER);
    glViewport(0, 0, width, height);
    {
        mview::ScreenAlignedQuad quad;
        quad.drawGL();
    }
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    const ov::Image<float> rendered = mview::test::readFramebuffer(width, height);
    target.unbind();
    program.unbind();

    // Row r of the picture (bottom-up) shows texel row r, which the
    // processor reaches at v = -r / H.
    ov::Image<float> expected(rendered.getDimensions());
    for (int r = 0; r < height; ++r)
        for (int j = 0; j < width; ++j) {
            const float position[2] = { float(j) / float(width), -float(r) / float(height) };
            float* pixel = expected.texel(std::uint64_t(j), std::uint64_t(r), 0);
            decoder.evaluateDirections(pixel, nullptr, view, light, position, false);
            pixel[3] = 1.0f;
        }
    float brightest = 0.0f;
    for (std::uint64_t i = 0; i < expected.getElementCount(); ++i)
        brightest = std::max(brightest, expected.getData()[i]);
    ASSERT_GT(brightest, 0.0f);
    EXPECT_TRUE(mview::test::picturesMatch(pictureName, rendered, expected, 0.01f * brightest));
}

TEST_F(LegacyRendering, ConstantAngularDfmfMatchesTheProcessorEvaluation)
{
    const auto decoder
        = open("constant.dfmf", R"({"angular":"constant","width":8,"height":4,"components":16})");
    ASSERT_TRUE(decoder);
    expectRenderingAsEvaluated(*decoder, "legacy-dfmf-constant-angular");
}

TEST_F(LegacyRendering, SynthesisMapTilesRenderAsEvaluated)
{
    // Two stored 4 x 4 tiles side by side, laid out 2 x 2 by the map.
    const auto decoder = open("synth-constant.dfmf",
        R"({"angular":"constant","width":8,"height":4,"components":16,)"
        R"("xml":"<r><SynthMap width=\"2\" height=\"2\" tilewidth=\"4\" tileheight=\"4\" )"
        R"(numtilesX=\"2\" numtilesY=\"1\">1 0 0 1</SynthMap></r>"})");
    ASSERT_TRUE(decoder);
    ASSERT_EQ(decoder->width(), 8u);
    ASSERT_EQ(decoder->height(), 8u);
    expectRenderingAsEvaluated(*decoder, "legacy-dfmf-synthesis-map");
}

TEST_F(LegacyRendering, SvbrdfShaderVariantsCompileExceptUndefinedModels)
{
    // The anisotropic Cook-Torrance models and "no model" have no GPU
    // shading and stop the compilation.
    const auto compiles = [](int model) { return model != 18 && model != 20 && model != 21; };
    for (int model = 0; model <= 21; ++model)
        for (int shadow = 0; shadow <= 5; ++shadow)
            for (const int channels : { 3, 1 }) {
                if (channels == 1 && shadow != 0 && shadow != 3)
                    continue;
                svbrdf decoder;
                decoder.setModel(model, shadow, channels, 1);
                mview::GLSLShader fragment(GL_FRAGMENT_SHADER);
                fragment.setSource(fragmentStage(decoder, 1, 1));
                std::string log;
                if (compiles(model)) {
                    EXPECT_NO_THROW(fragment.compile(log))
                        << model << " shadow " << shadow << " channels " << channels << "\n"
                        << log;
                } else {
                    EXPECT_THROW(fragment.compile(log), std::runtime_error) << model;
                }
            }
}

TEST_F(LegacyRendering, SvbrdfModelsRenderAsEvaluated)
{
    // Floats rounded to half in the files, so that the GPU's half texture
    // holds what the processor reads.
    const std::pair<const char*, const char*> files[] = {
        { "ward92", R"("model":6,"lobe":[0.2],"jitter":0.3)" },
        { "ward92-one-channel", R"("model":6,"channels":1,"lobe":[0.25],"jitter":0.3)" },
        { "ward-balanced", R"("model":8,"lobe":[0.3],"jitter":0.3)" },
        { "anisotropic-ward", R"("model":10,"lobe":[0.2,0.01,0.3],"jitter":0.2)" },
        { "phong75", R"("model":0,"lobe":[20],"jitter":0.3)" },
        { "phong-normalized", R"("model":2,"lobe":[4],"jitter":0.3)" },
        { "blinn-phong-normalized", R"("model":3,"lobe":[5],"jitter":0.3)" },
        // The processor takes the anisotropic half vector in the surface's
        // frame, the shader in the texel's: they agree for flat normals.
        { "anisotropic-blinn-phong", R"("model":16,"lobe":[4,6],"jitter":0.3,"flat":true)" },
        { "cook-torrance", R"("model":17,"lobe":[0.3,1.5],"jitter":0.3)" },
        { "cook-torrance-schlick", R"("model":19,"lobe":[0.3,0.04],"jitter":0.3)" },
        { "explicit-shadow", R"("model":6,"lobe":[0.3],"shadow":3,"shadow_floats":25)" },
        // A polynomial that stays positive near the normal darkens nothing on
        // either side; the shadow code bends the normals on both.
        { "exaggerated-normals",
            R"("model":6,"lobe":[0.3],"shadow":1,"shadow_floats":6,"shadow_value":1.0)" },
    };
    for (const auto& [name, options] : files) {
        SCOPED_TRACE(name);
        const auto decoder = open(std::string(name) + ".svbrdf",
            std::string(R"({"format":"svbrdf","width":8,"height":8,"half_exact":true,)") + options
                + "}");
        ASSERT_TRUE(decoder);
        ASSERT_NE(dynamic_cast<svbrdf*>(decoder.get()), nullptr);
        expectRenderingAsEvaluated(*decoder, std::string("legacy-svbrdf-") + name);
    }
}

} // namespace
} // namespace MIRAVEL::legacy::btfdecode
