#include "../tests/LegacyFixtures.h"

#include <HeadlessGL.h>

#include <miravel/legacy/DecoderFactory.h>
#include <miravel/legacy/LegacyShaderCode.h>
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

} // namespace
} // namespace MIRAVEL::legacy::btfdecode
