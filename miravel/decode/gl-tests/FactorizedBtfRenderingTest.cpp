/*
 * Compares the factorised BTF decoders' shader code with the processor decoders, first by
 * compiling it for every entry of kFactorizedBtfCases, then by rendering three of them. A
 * LoadedPair writes one case, edited if asked, to a file and loads it into the processor decoder,
 * from which the texture decoder is then loaded. For a picture, a FlatSurfaceProgram is linked and
 * put in use, DecoderTextures attaches textures and uniforms to it, and the surface is drawn at
 * one pixel per texel. The processor decoder is then evaluated for the same view, light and
 * texels, and the two pictures are matched.
 */
#include "../tests/FactorizedBtfFixture.h"
#include "ShaderTestPrelude.h"

#include <HeadlessGL.h>

#include <miravel/decode/FactorizedBtfDecoders.h>
#include <miravel/mview/GLTexture.h>

#include <lumf/resource/ColorSpec.h>

#include <GL/glew.h>

#include <boost/variant/get.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace MIRAVEL::decode {
namespace {

using lumf::ImageOrigin;
using mview::test::GLTest;
using test::CaseData;

/// The direction of a point of the parabolic map.
std::array<float, 3> fromParabolic(float u, float v)
{
    // The result has unit length for any a and b, since 4s + (1 - s)^2 = (1 + s)^2 with s = a * a
    // + b * b. For (0.7, 0.3), a = 0.4, b = -0.4 and d = 1.32 give about (0.606, -0.606, 0.515).
    // Where s exceeds 1, the direction points below the surface.
    const float a = 2.0f * u - 1.0f;
    const float b = 2.0f * v - 1.0f;
    const float d = 1.0f + a * a + b * b;
    return { 2.0f * a / d, 2.0f * b / d, (1.0f - a * a - b * b) / d };
}

/// Both decoders of case `index` (after `edit`), loaded for the renderer.
struct LoadedPair {
    test::FactorizedBtfFile file;
    CaseData data;
    std::unique_ptr<FactorizedBtfCPU> cpu;
    std::unique_ptr<FactorizedBtfTextures> textures;
    bool loaded = false;

    LoadedPair(std::size_t index, const std::function<void(CaseData&)>& edit = {})
        : data(test::caseData(test::kFactorizedBtfCases[index]))
    {
        if (data.perView) {
            cpu = std::make_unique<DpvfCPU>();
            textures = std::make_unique<DpvfTextures>();
        } else {
            cpu = std::make_unique<DfmfCPU>();
            textures = std::make_unique<DfmfTextures>();
        }
        // The edit has to precede the write, so that both decoders read the edited factors. An
        // empty std::function is skipped because calling one throws std::bad_function_call.
        if (edit)
            edit(data);
        lumf::LumfChunkedDataNode* node = file.write(index, data);
        const ImageOrigin origin(ImageOrigin::TOP_LEFT);
        // The order matters: the texture decoder loads from the processor decoder, which must be
        // filled first. The chain stops at the first failure, so a null node reaches neither
        // decoder, and callers must check `loaded` before using them.
        loaded = node
            && cpu->createFromRepresentationNode(
                node, lumf::resource::ColorSpec::sRGB_E(), origin, nullptr)
            && textures->loadFromCpuDecoder(node, cpu.get(), ID_MIRAVEL_GLSL, nullptr);
    }
};

/// The decoder's records on texture units 0 .. n - 1 of the program in use,
/// without mip-maps (one pixel per texel reads level 0), and its uniforms.
class DecoderTextures {
public:
    DecoderTextures(const FactorizedBtfTextures& decoder, mview::GLSLShaderProgram& program)
    {
        for (int i = 0; i < int(decoder.getNumTextures()); ++i) {
            const TextureRecord& record = decoder.getTexture(i);
            const auto& image = record.halfImages.at(0);
            // The array flag is tested before the depth, since the layers of an array count as
            // depth too and would otherwise select a 3D texture.
            const GLenum target = record.isTextureArray ? GL_TEXTURE_2D_ARRAY
                : image.getDepth() > 1                  ? GL_TEXTURE_3D
                                                        : GL_TEXTURE_2D;
            auto texture = std::make_unique<mview::GLTexture>();
            // Mip-mapping filters become GL_LINEAR: with level 0 alone, such a filter would leave
            // the texture incomplete and its samples unusable.
            texture->setMinFilter(record.minFilter == GL_NEAREST ? GL_NEAREST : GL_LINEAR);
            texture->setMagFilter(record.magFilter);
            texture->setWrapS(record.wrapS);
            texture->setWrapT(record.wrapT);
            texture->setWrapR(record.wrapR);
            texture->setImageHalf(target, image, true);
            program.setTexture(record.name, target, GL_TEXTURE0 + unsigned(i), texture->getId(), 0);
            m_textures.push_back(std::move(texture));
        }
        UniformMap uniforms;
        decoder.getUniforms(uniforms);
        // These setters act on the program in use, so it must be current by now. A float list is
        // read as one 3 x 3 matrix and needs nine values; a value of another type is passed over
        // silently.
        for (const auto& [name, value] : uniforms) {
            const int location = program.getUniformLocation(name);
            if (const int* i = boost::get<int>(&value))
                program.setUniform1i(location, *i);
            else if (const float* f = boost::get<float>(&value))
                program.setUniform1f(location, *f);
            else if (const auto* list = boost::get<std::vector<float>>(&value))
                program.setUniformMatrix3f(location, list->data(), false);
        }
        // Leaves a high unit active, so that a texture bound later without choosing a unit does
        // not replace one of the decoder's. This holds while the decoder has at most 15 textures.
        glActiveTexture(GL_TEXTURE0 + 15);
    }

private:
    // Owns the textures whose ids are attached to the units, so this object has to live until
    // drawing is done.
    std::vector<std::unique_ptr<mview::GLTexture>> m_textures;
};

/// Pads the luminance to 16 components (2 x 2 component tiles), which all
/// reach the pre-interpolated texture.
void sixteenLuminanceComponents(CaseData& data)
{
    lumf::PcaFactorMatrices& y = data.chunks[0];
    auto widen = [&](std::vector<float>& matrix, std::uint64_t rows, float scale) {
        std::vector<float> wide;
        for (std::uint64_t r = 0; r < rows; ++r) {
            wide.insert(wide.end(), matrix.begin() + std::ptrdiff_t(r * y.rank),
                matrix.begin() + std::ptrdiff_t((r + 1) * y.rank));
            // The filler is a fixed pattern from 0 to 10/11 of `scale`, so runs are repeatable.
            // Row 2, component 12 gives (14 + 36) % 11 = 6, hence 0.3 * 6 / 11, or about 0.164, in
            // matrixU.
            for (std::uint64_t c = y.rank; c < 16; ++c)
                wide.push_back(scale * float((r * 7 + c * 3) % 11) / 11.0f);
        }
        matrix = wide;
    };
    widen(y.matrixU, y.rowsU, 0.3f);
    widen(y.matrixSxV, y.rowsSxV, 0.2f);
    // Changed last, because `widen` uses the old rank as the row stride of both matrices. The old
    // rank must not exceed 16.
    y.rank = 16;
}

/// Cuts every chunk of U and V to the 4 components the texture keeps.
void fourChrominanceComponents(CaseData& data)
{
    for (std::size_t i = 0; i < data.chunks.size(); ++i) {
        lumf::PcaFactorMatrices& chunk = data.chunks[i];
        // Chunks come in threes with the luminance first, so indices 0, 3, 6 and so on keep their
        // rank.
        if (i % 3 == 0 || chunk.rank == 4)
            continue;
        auto cut = [&](std::vector<float>& matrix, std::uint64_t rows) {
            std::vector<float> narrow;
            // Keeps the first four entries of each row, so the rank must be at least 4. With rank
            // 6, row 1 copies entries 6 to 9.
            for (std::uint64_t r = 0; r < rows; ++r)
                narrow.insert(narrow.end(), matrix.begin() + std::ptrdiff_t(r * chunk.rank),
                    matrix.begin() + std::ptrdiff_t(r * chunk.rank + 4));
            matrix = narrow;
        };
        cut(chunk.matrixU, chunk.rowsU);
        cut(chunk.matrixSxV, chunk.rowsSxV);
        chunk.rank = 4;
    }
}

class FactorizedBtfRendering : public GLTest { };

TEST_F(FactorizedBtfRendering, ShaderCodeOfEveryCaseCompiles)
{
    for (std::size_t index = 0; index < std::size(test::kFactorizedBtfCases); ++index) {
        SCOPED_TRACE(test::kFactorizedBtfCases[index]);
        LoadedPair pair(index);
        ASSERT_TRUE(pair.loaded);
        mview::GLSLShader fragment(GL_FRAGMENT_SHADER);
        fragment.setSource(test::fragmentStage(
            "#define NUM_POINT_LIGHTS 1\n#define NUM_DIR_LIGHTS 1\n#define NUM_QUAD_LIGHTS 1",
            pair.textures->getShaderCode()));
        std::string log;
        EXPECT_NO_THROW(fragment.compile(log)) << log;
    }
}

/// Renders the surface one pixel per texel under one directional light of
/// irradiance 1 and compares each pixel with the processor decoder at the
/// texel's corner (its nearest-texel rule), within 1 % of the brightest
/// value. View and light lie well inside one cell of each table, where the
/// grid's re-sampling holds the processor's interpolation exactly.
void expectRenderingAsProcessor(LoadedPair& pair, const std::string& pictureName)
{
    const auto view = fromParabolic(0.7f, 0.3f);
    const auto light = fromParabolic(0.3f, 0.25f);
    test::FlatSurfaceProgram shading(
        test::fragmentStage("#define NUM_DIR_LIGHTS 1", pair.textures->getShaderCode()));
    auto& program = shading.program();
    DecoderTextures textures(*pair.textures, program);
    // A w of 0 makes this a direction instead of a position. It replaces the camera straight above
    // that FlatSurfaceProgram sets.
    const float centre[4] = { view[0], view[1], view[2], 0.0f };
    const float white[3] = { 1.0f, 1.0f, 1.0f };
    program.setUniform4f(shading.location("v4_center_of_proj"), centre);
    program.setUniform3fArray(shading.location("v_dirlight_dirs"), light.data(), 1);
    program.setUniform3fArray(shading.location("v_dirlight_irradiances"), white, 1);
    program.setUniform1f(shading.location("f_dirlight_solid_angles"), 1e-4f);

    const auto width = int(pair.cpu->getWidthPixel());
    const auto height = int(pair.cpu->getHeightPixel());
    const ov::Image<float> rendered = shading.render(width, height);
    ov::Image<float> expected(rendered.getDimensions());
    for (int r = 0; r < height; ++r)
        for (int j = 0; j < width; ++j) {
            // The corner, not the centre, of the texel: at width 4, column 1 covers 0.25 to 0.5
            // and is evaluated at 0.25.
            const float uv[2] = { float(j) / float(width), float(r) / float(height) };
            float* pixel = expected.texel(std::uint64_t(j), std::uint64_t(r), 0);
            pair.cpu->evaluateBrdf(pixel, nullptr, light.data(), view.data(), uv, nullptr);
            pixel[3] = 1.0f;
        }
    float brightest = 0.0f;
    for (std::uint64_t i = 0; i < expected.getElementCount(); ++i)
        brightest = std::max(brightest, std::abs(expected.getData()[i]));
    ASSERT_GT(brightest, 0.0f);
    EXPECT_TRUE(mview::test::picturesMatch(pictureName, rendered, expected, 0.01f * brightest));
}

TEST_F(FactorizedBtfRendering, RenderedAsTheProcessorDecoderEvaluates)
{
    struct Case {
        std::size_t index;
        std::function<void(CaseData&)> edit;
        const char* picture;
    };
    // The edits bring the factors to component counts that the textures hold in full, so that both
    // decoders sum the same components.
    const Case cases[] = {
        { 0, sixteenLuminanceComponents, "factorized-dfmf" },
        { 4, sixteenLuminanceComponents, "factorized-dfmf-synthesis" },
        { 2, fourChrominanceComponents, "factorized-dpvf" },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.picture);
        LoadedPair pair(entry.index, entry.edit);
        ASSERT_TRUE(pair.loaded);
        // A fatal assertion in this helper leaves only the helper, so the next case still runs,
        // whereas a failed load above ends the test.
        expectRenderingAsProcessor(pair, entry.picture);
    }
}

} // namespace
} // namespace MIRAVEL::decode
