/*
 * Checks the textures, uniforms and shader code that the texture decoders of factorised BTF data
 * produce. LoadedTextures takes a reference case through an optional edit, writes it to a scratch
 * file and loads it for one shader target; the tests then look up records and uniforms by name.
 * The expected sizes follow from the case: 4 x 3 texels, 3 views and components packed four to a
 * texel, which makes each group of four a layer or a tile. Other tests expect damaged data to be
 * refused and compare loading from a node with loading from a processor decoder.
 */
#include "../src/FactorizedBtfLoading.h"
#include "FactorizedBtfFixture.h"

#include <lumf/resource/ColorSpec.h>

#include <gtest/gtest.h>

#include <boost/variant/get.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace MIRAVEL::decode {
namespace {

using lumf::ImageOrigin;
using test::CaseData;

/// Case `index` (after `edit`) written and loaded by the texture decoder of
/// its kind for `shaderTarget`.
struct LoadedTextures {
    // Owns the file that the written node belongs to, so a test can go on using that node while
    // this object lives.
    test::FactorizedBtfFile file;
    CaseData data;
    std::unique_ptr<FactorizedBtfTextures> decoder;
    bool loaded = false;

    // The edit runs after the decoder is chosen and before the file is written, so it changes what
    // is loaded but not the kind of decoder that loads it.
    LoadedTextures(
        std::size_t index, int shaderTarget, const std::function<void(CaseData&)>& edit = {})
        : data(test::caseData(test::kFactorizedBtfCases[index]))
    {
        if (data.perView)
            decoder = std::make_unique<DpvfTextures>();
        else
            decoder = std::make_unique<DfmfTextures>();
        if (edit)
            edit(data);
        lumf::LumfChunkedDataNode* node = file.write(index, data);
        const ImageOrigin origin(data.flipped ? ImageOrigin::BOTTOM_LEFT : ImageOrigin::TOP_LEFT);
        loaded = node
            && decoder->loadFromRepresentationNode(
                node, lumf::resource::ColorSpec::sRGB_E(), origin, shaderTarget, nullptr);
    }

    // Keeps the order of the decoder's textures, which the tests compare along with the names.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (std::uint64_t i = 0; i < decoder->getNumTextures(); ++i)
            out.push_back(decoder->getTexture(int(i)).name);
        return out;
    }

    const TextureRecord& record(const std::string& name) const
    {
        for (std::uint64_t i = 0; i < decoder->getNumTextures(); ++i)
            if (decoder->getTexture(int(i)).name == name)
                return decoder->getTexture(int(i));
        // An unknown name ends the test with an exception, so callers need no check of their own.
        throw std::runtime_error("no texture " + name);
    }

    // Gives -1 when the uniform is absent. One that is present but holds no int makes boost::get
    // throw.
    int intUniform(const std::string& name) const
    {
        UniformMap uniforms;
        decoder->getUniforms(uniforms);
        const auto found = uniforms.find(name);
        return found == uniforms.end() ? -1 : boost::get<int>(found->second);
    }
};

// Width, height, layers and channels of the first half-float image; at(0) throws when the record
// has none.
std::vector<std::uint64_t> extents(const TextureRecord& record)
{
    const auto& image = record.halfImages.at(0);
    return { image.getWidth(), image.getHeight(), image.getDepth(), image.getChannels() };
}

/// Ten luminance components instead of eight: two more columns.
void widenLuminance(CaseData& data)
{
    lumf::PcaFactorMatrices& y = data.chunks[0];
    // Copies each row and appends two constant components. It reads y.rank as the old row stride,
    // so the rank may change only after both matrices are done.
    auto widen = [&](std::vector<float>& matrix, std::uint64_t rows) {
        std::vector<float> wide;
        for (std::uint64_t r = 0; r < rows; ++r) {
            wide.insert(wide.end(), matrix.begin() + std::ptrdiff_t(r * y.rank),
                matrix.begin() + std::ptrdiff_t((r + 1) * y.rank));
            wide.insert(wide.end(), { 0.25f, -0.25f });
        }
        matrix = wide;
    };
    widen(y.matrixU, y.rowsU);
    widen(y.matrixSxV, y.rowsSxV);
    y.rank = 10;
}

/// A 3 x 4 synthesis table: it covers the 3 x 3 tiles, but is not square.
void oblongSynthesis(CaseData& data)
{
    data.synthesisShape = { 3, 4 };
    // The 9 entries are kept and three zeros added, so the table holds as many numbers as its new
    // shape needs.
    data.synthesisEntries.resize(12, 0);
}

TEST(FactorizedBtfTextures, DfmfRecordsAndUniformsPerShaderTarget)
{
    const std::vector<std::string> plain = { "SpatialComponentsY", "SpatialComponentsU",
        "SpatialComponentsV", "AngularComponentsY", "AngularComponentsU", "AngularComponentsV" };
    // The layout for shader target 0, which adds four textures after the six common ones.
    std::vector<std::string> measured = plain;
    for (const char* name : { "AngularComponentsBdiY", "AngularComponentsBdiU",
             "AngularComponentsBdiV", "AngularIplIndicesWeightsLightView" })
        measured.push_back(name);

    // The renderer's target follows the data: 10 components give 8, one
    // 4 x 4 grid of component tiles.
    LoadedTextures renderer(0, ID_MIRAVEL_GLSL, widenLuminance);
    ASSERT_TRUE(renderer.loaded);
    EXPECT_EQ(renderer.names(), plain);
    // Components count in whole groups of four, so the last two of the ten are dropped.
    EXPECT_EQ(renderer.intUniform("i_num_components"), 8);
    EXPECT_EQ(renderer.intUniform("i_num_comp_tiles_x"), 1);
    EXPECT_EQ(renderer.intUniform("i_pmap_resolution"), 14);
    // 4 x 3 texels, with one layer for each of the two groups.
    EXPECT_EQ(extents(renderer.record("SpatialComponentsY")),
        (std::vector<std::uint64_t> { 4, 3, 2, 4 }));
    EXPECT_TRUE(renderer.record("SpatialComponentsY").isTextureArray);
    // The colour planes have a single group and so a single layer, which is not stored as an
    // array.
    EXPECT_FALSE(renderer.record("SpatialComponentsU").isTextureArray);
    EXPECT_EQ(extents(renderer.record("AngularComponentsY")),
        (std::vector<std::uint64_t> { 14, 14, 196, 4 }));
    EXPECT_EQ(extents(renderer.record("AngularComponentsU")),
        (std::vector<std::uint64_t> { 14, 14, 196, 4 }));

    // Other targets take the full limit of 36: groups past the data are 0.
    LoadedTextures web(0, ID_WEBGL, widenLuminance);
    ASSERT_TRUE(web.loaded);
    EXPECT_EQ(web.intUniform("i_num_components"), 36);
    EXPECT_EQ(web.intUniform("i_num_comp_tiles_x"), 3);
    const TextureRecord& spatial = web.record("SpatialComponentsY");
    // 36 components are nine groups, hence nine layers.
    EXPECT_EQ(extents(spatial), (std::vector<std::uint64_t> { 4, 3, 9, 4 }));
    // The data fills layers 0 and 1. The check of layer 1 after the loop shows that the texture as
    // a whole is not empty.
    for (std::uint64_t layer = 2; layer < 9; ++layer)
        EXPECT_EQ(float(spatial.halfImages[0](1, 1, layer, 0)), 0.0f) << layer;
    EXPECT_NE(float(spatial.halfImages[0](1, 1, 1, 0)), 0.0f);
    // The nine groups are laid out as 3 x 3 tiles of 14 texels, which gives 42 on each side.
    EXPECT_EQ(
        extents(web.record("AngularComponentsY")), (std::vector<std::uint64_t> { 42, 42, 196, 4 }));

    LoadedTextures legacy(0, 0);
    ASSERT_TRUE(legacy.loaded);
    EXPECT_EQ(legacy.names(), measured);
    EXPECT_EQ(extents(legacy.record("AngularComponentsBdiY")),
        (std::vector<std::uint64_t> { 4, 3, 2, 4 }));
    // 2 x 2 is the resolution of both look-up tables, and the three channels match the three
    // indices or weights of a cell.
    EXPECT_EQ(extents(legacy.record("AngularIplIndicesWeightsLightView")),
        (std::vector<std::uint64_t> { 2, 2, 4, 3 }));
}

TEST(FactorizedBtfTextures, DfmfSynthesisAtlasIsCutIntoTileLayers)
{
    LoadedTextures synthesis(4, ID_MIRAVEL_GLSL);
    ASSERT_TRUE(synthesis.loaded);
    // The six common textures and the synthesis map, which comes last.
    EXPECT_EQ(synthesis.names().size(), 7u);
    EXPECT_EQ(synthesis.names().back(), "SynthMap");
    // The side of the square table of material tiles, while the next uniform counts the 2 x 2
    // tiles in the atlas.
    EXPECT_EQ(synthesis.intUniform("i_size_synth_map"), 3);
    EXPECT_EQ(synthesis.intUniform("i_num_synth_tiles"), 4);
    // 2 x 2 texel tiles, 2 luminance groups per tile, 4 tiles.
    const TextureRecord& y = synthesis.record("SpatialComponentsY");
    EXPECT_EQ(extents(y), (std::vector<std::uint64_t> { 2, 2, 8, 4 }));
    EXPECT_EQ(extents(synthesis.record("SpatialComponentsU")),
        (std::vector<std::uint64_t> { 2, 2, 4, 4 }));
    // One group per tile, but four tiles: unlike in the case without synthesis, the colour planes
    // need an array.
    EXPECT_TRUE(synthesis.record("SpatialComponentsU").isTextureArray);
    // Atlas tile 3 sits at atlas column 1, row 1: its texel (1, 0) is atlas
    // texel (3, 2), row 2 x 4 + 3 of the spatial factors, group 1 in layer
    // 3 x 2 + 1.
    const lumf::PcaFactorMatrices& chunk = synthesis.data.chunks[0];
    // With rank 8 these are entries 92 to 95 of the matrix. The expected value goes through half
    // as well, because the texture stores rounded values.
    for (std::uint64_t c = 0; c < 4; ++c)
        EXPECT_EQ(float(y.halfImages[0](1, 0, 7, c)),
            float(Imath::half(chunk.matrixSxV[(2 * 4 + 3) * chunk.rank + 4 + c])))
            << c;
    // Compared exactly, since half precision holds such small whole numbers without rounding.
    const TextureRecord& map = synthesis.record("SynthMap");
    for (std::uint64_t ty = 0; ty < 3; ++ty)
        for (std::uint64_t tx = 0; tx < 3; ++tx)
            EXPECT_EQ(float(map.halfImages[0](tx, ty, 0, 0)),
                float(synthesis.data.synthesisEntries[ty * 3 + tx]));

    LoadedTextures legacy(4, 0);
    ASSERT_TRUE(legacy.loaded);
    // Six common textures, the four of the target 0 layout and the synthesis map.
    EXPECT_EQ(legacy.names().size(), 11u);
}

TEST(FactorizedBtfTextures, DpvfRecordsAndUniforms)
{
    LoadedTextures dpvf(2, ID_MIRAVEL_GLSL);
    ASSERT_TRUE(dpvf.loaded);
    EXPECT_EQ(dpvf.names(),
        (std::vector<std::string> { "AngularIplLookupWeights", "AngularComponentsY",
            "AngularComponentsU", "AngularComponentsV", "SpatialComponentsY", "SpatialComponentsU",
            "SpatialComponentsV" }));
    EXPECT_EQ(dpvf.intUniform("i_num_components"), 8);
    EXPECT_EQ(dpvf.intUniform("i_num_view_factors"), 3);
    // Layers run over views and groups: 3 views x 2 luminance groups make 6, and the single colour
    // group of the next check makes 3.
    EXPECT_EQ(
        extents(dpvf.record("AngularComponentsY")), (std::vector<std::uint64_t> { 14, 14, 6, 4 }));
    EXPECT_EQ(
        extents(dpvf.record("SpatialComponentsU")), (std::vector<std::uint64_t> { 4, 3, 3, 4 }));
    // Twice as high as the 2 x 2 view table, because the texture holds both its indices and its
    // weights.
    EXPECT_EQ(extents(dpvf.record("AngularIplLookupWeights")),
        (std::vector<std::uint64_t> { 2, 4, 1, 3 }));
}

TEST(FactorizedBtfTextures, DpvfViewIndicesBeyond255StayThemselves)
{
    MIRAVEL::utils::ScatteredDataInterpolator table;
    table.resolution = 1;
    table.rows = { { 0, 1, 0 } };
    table.cells = { { { 300, 7, 299 }, { 0.5f, 0.25f, 0.25f } } };
    // With 301 views, 300 is the last valid index and is too large for 8 bits. The texture holds
    // it as a fraction of the view count.
    const auto lookup = buildViewLookupTexture(table, 301);
    ASSERT_EQ(lookup.getHeight(), 2u);
    // Rounding must not lose a view. In half precision a plain 300 / 301 becomes 2041 / 2048, and
    // times 301 that is 299.97, which truncates to view 299.
    const int expected[3] = { 300, 7, 299 };
    for (std::uint64_t c = 0; c < 3; ++c) {
        // The shader's view number: int(unitised index x views).
        EXPECT_EQ(int(float(lookup(0, 0, 0, c)) * 301.0f), expected[c]) << c;
    }
    // The weights lie below the indices and are stored unscaled.
    EXPECT_EQ(float(lookup(0, 1, 0, 0)), 0.5f);
}

TEST(FactorizedBtfTextures, DamagedDataFailsTheLoad)
{
    struct Case {
        const char* name;
        std::size_t index;
        int target;
        std::function<void(CaseData&)> damage;
    };
    const Case cases[] = {
        // The joined look-up texture of the measured-pair layout takes one
        // resolution for both tables.
        { "light table of another resolution", 0, 0,
            [](CaseData& d) {
                // The light table now has 4 rows against the 2 of the view table.
                d.lightLut.rows.push_back({ 0, 0, 0 });
                d.lightLut.rows.push_back({ 0, 0, 0 });
            } },
        { "synthesis table not square", 4, ID_MIRAVEL_GLSL, oblongSynthesis },
        { "synthesis table without NumTilesX", 4, ID_MIRAVEL_GLSL,
            [](CaseData& d) { d.tileCounts.erase("NumTilesX"); } },
        { "view table names an unmeasured view", 2, ID_MIRAVEL_GLSL,
            [](CaseData& d) { d.viewLut.cells[1].indices[0] = 3; } },
        { "Dpvf texel rows short of the pixels", 3, ID_MIRAVEL_GLSL,
            [](CaseData& d) {
                // Chunk 5 is plane 2 of view 1, so a short plane has to be noticed beyond the
                // first view too.
                d.chunks[5].rowsSxV -= 1;
                d.chunks[5].matrixSxV.resize(d.chunks[5].rowsSxV * d.chunks[5].rank);
            } },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        LoadedTextures c(entry.index, entry.target, entry.damage);
        EXPECT_FALSE(c.loaded);
    }
    // The resolutions only meet in the measured-pair layout.
    LoadedTextures renderer(0, ID_MIRAVEL_GLSL, cases[0].damage);
    EXPECT_TRUE(renderer.loaded);
}

TEST(FactorizedBtfTextures, LoadFromTheProcessorDecoderUsesItsChunks)
{
    // One case of each kind, Dfmf at 0 and Dpvf at 2.
    for (const std::size_t index : { std::size_t(0), std::size_t(2) }) {
        LoadedTextures fromNode(index, ID_MIRAVEL_GLSL);
        ASSERT_TRUE(fromNode.loaded);
        std::unique_ptr<FactorizedBtfCPU> cpu;
        std::unique_ptr<FactorizedBtfTextures> textures;
        if (index == 0) {
            cpu = std::make_unique<DfmfCPU>();
            textures = std::make_unique<DfmfTextures>();
        } else {
            cpu = std::make_unique<DpvfCPU>();
            textures = std::make_unique<DpvfTextures>();
        }
        // The node stays owned by fromNode.file, which has to outlive both loads below.
        auto* node = fromNode.file.representation(index);
        // Has to come before loadFromCpuDecoder, which takes its chunks from this decoder.
        ASSERT_TRUE(cpu->createFromRepresentationNode(node, lumf::resource::ColorSpec::sRGB_E(),
            ImageOrigin(ImageOrigin::TOP_LEFT), nullptr));
        ASSERT_TRUE(textures->loadFromCpuDecoder(node, cpu.get(), ID_MIRAVEL_GLSL, nullptr));
        // Stops the test on a different count, because the loop uses the same index on both
        // decoders.
        ASSERT_EQ(textures->getNumTextures(), fromNode.decoder->getNumTextures());
        for (int i = 0; i < int(textures->getNumTextures()); ++i) {
            const auto& a = textures->getTexture(i).halfImages.at(0);
            const auto& b = fromNode.decoder->getTexture(i).halfImages.at(0);
            ASSERT_EQ(a.getElementCount(), b.getElementCount());
            // Equal without tolerance: both ways start from the same stored factors and must round
            // alike.
            for (std::uint64_t k = 0; k < a.getElementCount(); ++k)
                ASSERT_EQ(float(a.getData()[k]), float(b.getData()[k])) << i << " " << k;
        }
        // A processor decoder of the other kind is refused.
        DfmfCPU other;
        // At index 0 the textures are Dfmf themselves, so a DfmfCPU is of the other kind only for
        // the Dpvf case.
        if (index == 2) {
            EXPECT_FALSE(textures->loadFromCpuDecoder(node, &other, ID_MIRAVEL_GLSL, nullptr));
        }
    }
}

TEST(FactorizedBtfTextures, ShaderCodePerTargetAndEncoding)
{
    LoadedTextures dfmf(0, ID_MIRAVEL_GLSL);
    const std::string code = dfmf.decoder->getShaderCode();
    // A search backwards from position 0 can match only there, so this tests how the code starts.
    EXPECT_EQ(code.rfind("#define USE_PMAP\n#line 1 2", 0), 0u);
    EXPECT_NE(code.find("#line 1 3 // -- btf_main_lumf"), std::string::npos);
    LoadedTextures sqrtY(1, ID_MIRAVEL_GLSL);
    // The square-root luminance case adds its define after the one for the parabolic layout, ahead
    // of the first #line.
    EXPECT_EQ(
        sqrtY.decoder->getShaderCode().rfind("#define USE_PMAP\n#define GAMMA_INV2\n", 0), 0u);
    LoadedTextures synthesis(4, ID_MIRAVEL_GLSL);
    EXPECT_EQ(synthesis.decoder->getShaderCode().rfind(
                  "#define USE_PMAP\n#define USE_SYNTH_LOOKUP\n#line 1 2", 0),
        0u);
    LoadedTextures embedded(0, ID_IOS);
    // Compared as a whole: for this target the code consists of these three lines and nothing
    // else.
    EXPECT_EQ(embedded.decoder->getShaderCode(),
        "#define NUM_POINT_LIGHTS 1\n#define NUM_DIR_LIGHTS   0\nprecision mediump float;\n");
    // The per-view kind starts without USE_PMAP, so the define for the luminance encoding comes
    // first.
    LoadedTextures dpvf(3, ID_MIRAVEL_GLSL);
    EXPECT_EQ(dpvf.decoder->getShaderCode().rfind("#define GAMMA_INV2\n#line 1 2", 0), 0u);
}

} // namespace
} // namespace MIRAVEL::decode
