/*
 * Runs DFMF files through the whole path from disk to evaluation. A test passes JSON options to
 * the fixture script, opens the file it writes through the decoder factory, and checks the
 * reported sizes, progress, colours, textures or uniforms. The factory answers null for a file
 * that no constructor accepts, so tests assert on the pointer before using it. That null carries
 * no reason, so the test of damaged files also calls the reader directly to compare messages.
 */
#include "LegacyFixtures.h"
#include "RecordingListener.h"

#include <miravel/legacy/AverageBrdfTable.h>
#include <miravel/legacy/DecoderFactory.h>
#include <miravel/legacy/DecoderT.h>
#include <miravel/legacy/DfmfReader.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace MIRAVEL::legacy::btfdecode {
namespace {

// Builds a bare JSON member, without braces, to be spliced between other options. The XML sits
// inside a JSON string, so quotes in `attributes` must arrive already escaped as \". The map is
// always 2 by 2, so `indices` needs four numbers.
std::string synthMapXml(const std::string& attributes, const std::string& indices)
{
    return R"("xml":"<r><SynthMap width=\"2\" height=\"2\" )" + attributes + ">" + indices
        + R"(</SynthMap></r>")";
}

class DfmfDecoder : public testing::Test {
protected:
    // Takes the same route as an application without listener or options; the result is null when
    // the file is refused.
    std::unique_ptr<DecodeWrapper> open(const std::filesystem::path& path) const
    {
        return createDecoder(path.wstring(), 0, nullptr);
    }

    // gtest builds a new fixture object for each test, so tests can reuse file names without
    // meeting each other's files.
    test::LegacyFixtures m_files;
};

TEST_F(DfmfDecoder, FactoryOpensAtTheFirstAttemptAndRefusesGarbage)
{
    int attempts = 0;
    // Each real constructor is wrapped in a counter. `make` is copied so the wrapper does not
    // depend on the loop's reference, while `attempts` is shared by reference and can be reset
    // between the two halves.
    std::vector<DecoderConstructor> counting;
    for (const DecoderConstructor& make : legacyDecoderConstructors())
        counting.push_back([&attempts, make] {
            ++attempts;
            return make();
        });
    const auto path = m_files.dfmf("plain.dfmf", "{}");
    EXPECT_TRUE(createDecoder(counting, path.wstring(), 0, nullptr));
    // One attempt means that the first constructor accepted the file and that the factory stopped
    // there.
    EXPECT_EQ(attempts, 1);

    attempts = 0;
    const auto garbage = m_files.folder() / "garbage.bin";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the factory opens it.
    std::ofstream(garbage, std::ios::binary) << std::string(4000, 'x');
    EXPECT_FALSE(createDecoder(counting, garbage.wstring(), 0, nullptr));
    // A refusal is final only after every constructor has had its turn.
    EXPECT_EQ(attempts, int(legacyDecoderConstructors().size()));
}

TEST_F(DfmfDecoder, LoadingReportsItsStepsInOrder)
{
    test::RecordingListener listener;
    const auto decoder = createDecoder(
        m_files.dfmf("progress.dfmf", R"({"width":2,"height":2})").wstring(), 0, &listener);
    ASSERT_TRUE(decoder);
    // Stops here if there are too few entries, since the fixed indices below would read past the
    // end.
    ASSERT_GE(listener.progress.size(), 4u);
    EXPECT_DOUBLE_EQ(listener.progress[0], 0.2);
    EXPECT_DOUBLE_EQ(listener.progress[1], 0.4);
    EXPECT_DOUBLE_EQ(listener.progress[2], 0.6);
    EXPECT_DOUBLE_EQ(listener.progress.back(), 1.0);
    // The direction tables report within the last two fifths.
    EXPECT_GT(listener.progress.size(), 5u);
    // Entries 0 to 2 were compared exactly above; from index 3 on just the range 0.6 to 1.0 is
    // required, not a rising order.
    for (std::size_t i = 3; i < listener.progress.size(); ++i) {
        EXPECT_GE(listener.progress[i], 0.6) << i;
        EXPECT_LE(listener.progress[i], 1.0) << i;
    }
    ASSERT_GE(listener.actions.size(), 2u);
    EXPECT_EQ(listener.actions[0], L"Loading matrices");
    EXPECT_EQ(listener.actions[1], L"Parsing XML");
}

TEST_F(DfmfDecoder, RenderQualityLimitsTheComponents)
{
    // The expected limits for the Y factor and for each of the two chroma factors. Quality 0 gives
    // the same counts as quality 1.
    struct Case {
        int quality;
        int y;
        int uv;
    };
    // The file holds 150 components, more than the highest limit of 100, so it is the quality
    // setting that decides the counts. Each pass overwrites the same file.
    for (const Case c : { Case { 1, 36, 4 }, Case { 5, 100, 8 }, Case { 0, 36, 4 } }) {
        const auto path = m_files.dfmf("quality.dfmf",
            R"({"components":150,"width":2,"height":2,"xml":"<r><renderquality default=\")"
                + std::to_string(c.quality) + R"(\"/></r>"})");
        const auto decoder = open(path);
        ASSERT_TRUE(decoder);
        int counts[3];
        decoder->renderComponents(counts);
        EXPECT_EQ(counts[0], c.y) << c.quality;
        EXPECT_EQ(counts[1], c.uv) << c.quality;
        EXPECT_EQ(counts[2], c.uv) << c.quality;
    }
}

TEST_F(DfmfDecoder, EvaluationMatchesTheFactorProductOfEveryTexel)
{
    const auto path = m_files.dfmf(
        "constant.dfmf", R"({"angular":"constant","width":4,"height":3,"components":12})");
    // The script leaves a second file beside the first, with three floats per texel: 4 * 3 * 3 =
    // 36. It has no entry per direction, so the comparison relies on the constant angular factor.
    const std::vector<float> expected = test::LegacyFixtures::floats(path.string() + ".expected");
    const auto decoder = open(path);
    ASSERT_TRUE(decoder);
    ASSERT_EQ(expected.size(), 4u * 3u * 3u);
    const float view[3] = { 0.1f, 0.05f, 0.99f };
    const float light[3] = { -0.1f, 0.1f, 0.98f };
    // Adding 1 to u also checks wrapping: x = 1 gives u = 1.25, which must still find column 1.
    // Row 1 is reached with v = -1/3.
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 4; ++x) {
            // Row y is addressed by v = -y / H: v runs downwards.
            const float position[2] = { float(x) / 4.0f + 1.0f, -float(y) / 3.0f };
            float colour[3];
            float alpha = 0.0f;
            decoder->evaluateDirections(colour, &alpha, view, light, position, false);
            EXPECT_EQ(alpha, 1.0f);
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(colour[ch], expected[(y * 4 + x) * 3 + ch], 2e-3f)
                    << x << "," << y << " channel " << ch;
        }
}

TEST_F(DfmfDecoder, SynthesisMapSetsTheRenderedSize)
{
    const auto path = m_files.dfmf("synth.dfmf",
        R"({"width":128,"height":64,"components":4,)"
            + synthMapXml(
                R"(tilewidth=\"64\" tileheight=\"64\" numtilesX=\"2\" numtilesY=\"1\")", "0 1 1 0")
            + "}");
    const auto decoder = open(path);
    ASSERT_TRUE(decoder);
    // The size comes from the map, not from the 128 by 64 surface: two map cells of 64 texels make
    // 128 in each direction, so the height doubles.
    EXPECT_EQ(decoder->width(), 128u);
    EXPECT_EQ(decoder->height(), 128u);
    EXPECT_EQ(decoder->numTextures(1), 7);
    DecodedTexture texture;
    UniformMap uniforms;
    decoder->getTexture(3, 1, texture, uniforms);
    ASSERT_EQ(texture.halfImages.size(), 1u);
    EXPECT_EQ(texture.halfImages[0].getWidth(), 64u);
    // Four components fill one layer of four channels, and there are two tiles of it, hence a
    // depth of 2.
    EXPECT_EQ(texture.halfImages[0].getDepth(), 2u);
    decoder->setUniforms(uniforms, 1);
    EXPECT_EQ(std::get<int>(uniforms.at("i_size_synth_map")), 2);
    EXPECT_EQ(std::get<int>(uniforms.at("i_num_synth_tiles")), 2);
}

TEST_F(DfmfDecoder, Yc36GivesThreeTilesOfAngularComponents)
{
    // With 40 components in the file and no quality in the options, 36 are rendered, as the
    // uniform below confirms.
    const auto path = m_files.dfmf("yc36.dfmf", R"({"components":40,"width":2,"height":2})");
    const auto decoder = open(path);
    ASSERT_TRUE(decoder);
    DecodedTexture angular;
    UniformMap uniforms;
    decoder->getTexture(0, 1, angular, uniforms);
    EXPECT_EQ(angular.name, "AngularComponentsY");
    ASSERT_EQ(angular.halfImages.size(), 1u);
    // Divided by the 3 tiles that i_num_comp_tiles_x reports, 42 leaves 14 texels per tile.
    EXPECT_EQ(angular.halfImages[0].getWidth(), 42u);
    EXPECT_EQ(angular.halfImages[0].getHeight(), 42u);
    EXPECT_EQ(angular.halfImages[0].getDepth(), 196u);
    DecodedTexture spatial;
    decoder->getTexture(3, 1, spatial, uniforms);
    // 36 components at four to a layer give 9 layers.
    EXPECT_EQ(spatial.halfImages[0].getDepth(), 9u);
    EXPECT_TRUE(spatial.isArray);
    decoder->setUniforms(uniforms, 1);
    EXPECT_EQ(std::get<int>(uniforms.at("i_num_comp_tiles_x")), 3);
    EXPECT_EQ(std::get<int>(uniforms.at("i_num_components")), 36);
    DecodedTexture kind0;
    // The same index under back end 0 yields a different name, so callers cannot carry names from
    // one back end to another.
    decoder->getTexture(0, 0, kind0, uniforms);
    EXPECT_EQ(kind0.name, "AngularComponentsYSampler");
    // Back ends 0 and 2 have no shader code for this decoder and answer with an exception instead
    // of an empty string.
    EXPECT_THROW(decoder->shaderCode(0), std::runtime_error);
    EXPECT_THROW(decoder->shaderCode(2), std::runtime_error);
}

TEST_F(DfmfDecoder, SixComponentsGiveOneTileAndOneLayer)
{
    const auto decoder = open(m_files.dfmf("yc6.dfmf", R"({"components":6,"width":2,"height":2})"));
    ASSERT_TRUE(decoder);
    DecodedTexture spatial;
    UniformMap uniforms;
    decoder->getTexture(3, 1, spatial, uniforms);
    // The layer count is not rounded up: 6 components at four to a layer stay at one layer, while
    // the uniform still reports 6.
    EXPECT_EQ(spatial.halfImages.at(0).getDepth(), 1u);
    decoder->setUniforms(uniforms, 1);
    EXPECT_EQ(std::get<int>(uniforms.at("i_num_comp_tiles_x")), 1);
    EXPECT_EQ(std::get<int>(uniforms.at("i_num_components")), 6);

    // Three components are enough to open the file; the limit of four applies when the spatial
    // texture is requested.
    const auto few = open(m_files.dfmf("yc3.dfmf", R"({"components":3,"width":2,"height":2})"));
    ASSERT_TRUE(few);
    // EXPECT_THROW would check just the type, so the exception is caught by hand to compare its
    // message.
    try {
        few->getTexture(3, 1, spatial, uniforms);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Less than 4 components not allowed");
    }
}

TEST_F(DfmfDecoder, NormalMapOnlyWithoutPerturbation)
{
    const auto plain = open(m_files.dfmf("flat.dfmf", R"({"width":2,"height":2})"));
    ASSERT_TRUE(plain);
    DecodedTexture texture;
    // A marker value: without perturbation, index 8 must return without writing to the record, and
    // the caller recognises this by the unchanged name and the empty image list.
    texture.name = "untouched";
    UniformMap uniforms;
    plain->getTexture(8, 1, texture, uniforms);
    EXPECT_EQ(texture.name, "untouched");
    EXPECT_TRUE(texture.halfImages.empty());

    // The XML with its pertubation element is the sole difference from the flat file, so it is
    // what turns the silent return into an exception.
    const auto noisy = open(m_files.dfmf(
        "noisy.dfmf", R"({"width":2,"height":2,"xml":"<r><pertubation size=\"1\"/></r>"})"));
    ASSERT_TRUE(noisy);
    EXPECT_THROW(noisy->getTexture(8, 1, texture, uniforms), std::runtime_error);
}

TEST_F(DfmfDecoder, AverageTableIsRepeatableAndPositive)
{
    const auto decoder = open(m_files.dfmf("table.dfmf", R"({"width":3,"height":2})"));
    ASSERT_TRUE(decoder);
    utils::FloatTable first;
    utils::FloatTable second;
    // A coarse table: repeatability and the floor do not depend on the cell
    // counts, and the base resolution costs 16.8 million evaluations a table.
    computeAverageBrdfTable(*decoder, first, 8, 4, 16, 4, true);
    // Same decoder and same arguments as the first run, so the values must agree bit for bit, not
    // just within a tolerance.
    computeAverageBrdfTable(*decoder, second, 8, 4, 16, 4, true);
    // 16 * 4 = 64 and 8 * 4 = 32, the products of the cell counts passed above.
    ASSERT_EQ(first.values.size(), 64u * 32u);
    EXPECT_EQ(first.values, second.values);
    for (const float value : first.values)
        ASSERT_GE(value, 1.1920929e-7f);
}

// Damaged files: each must make the factory return null, without a
// crash or a sanitizer report.
TEST_F(DfmfDecoder, DamagedFilesAreRefused)
{
    // A valid set of attributes for two tiles side by side, 128 by 64 texels in all. It allows the
    // tile indices 0 and 1, so index 2 is refused, and it needs a surface 128 wide, so a width of
    // 64 is refused.
    const std::string tiles
        = R"(tilewidth=\"64\" tileheight=\"64\" numtilesX=\"2\" numtilesY=\"1\")";
    // `reason` is the complete message of the reader and is compared exactly; rewording an error
    // there means changing it here.
    const struct {
        const char* reason;
        std::string options;
    } cases[] = {
        { "Surface of zero width or height", R"({"width":0,"height":4})" },
        { "Surface of zero width or height", R"({"width":4,"height":0})" },
        { "Synthesis map with a tile size of zero",
            R"({"width":128,"height":64,"components":4,)"
                + synthMapXml(R"(tileheight=\"64\" numtilesX=\"2\" numtilesY=\"1\")", "0 1 1 0")
                + "}" },
        { "tile index 2 out of range (limit 2)",
            R"({"width":128,"height":64,"components":4,)" + synthMapXml(tiles, "0 1 2 0") + "}" },
        { "tile column end 128 out of range (limit 64)",
            R"({"width":64,"height":64,"components":4,)" + synthMapXml(tiles, "0 1 1 0") + "}" },
        { "texel row 15 out of range (limit 15)", R"({"width":4,"height":4,"texel_rows":15})" },
        // The direction tables would triangulate these.
        { "Non-finite view direction 4", R"({"non_finite":["view",4,"theta","nan"]})" },
        { "Non-finite light direction 7", R"({"non_finite":["light",7,"phi","-inf"]})" },
    };
    for (const auto& c : cases) {
        const auto path = m_files.dfmf("damaged.dfmf", c.options);
        EXPECT_FALSE(open(path)) << c.reason;
        std::ifstream stream(path, std::ios::binary);
        // A new reader for each case, so nothing left by a failed read can reach the next one.
        dfmf reader;
        try {
            reader.read(stream, path.wstring(), 0, nullptr, 1.0);
            ADD_FAILURE() << "read without error: " << c.reason;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.reason);
        }
    }
}

TEST_F(DfmfDecoder, FilesCutAtEveryBlockBoundaryAreRefused)
{
    std::vector<std::uint64_t> boundaries;
    const auto whole = m_files.dfmf("whole.dfmf", R"({"width":3,"height":3})", &boundaries);
    ASSERT_EQ(boundaries.size(), 4u);
    ASSERT_TRUE(open(whole));
    // Cuts before the first block: an empty file, two very short ones, and one that lacks just the
    // last byte before the block starts.
    std::vector<std::uint64_t> cuts = { 0, 5, 20, boundaries[0] - 1 };
    for (std::uint64_t boundary : boundaries) {
        // The last boundary is the end of the data, and a cut there would leave the file whole.
        if (boundary + 1 < boundaries.back())
            cuts.push_back(boundary);
        // One byte before a boundary damages the end of a block; seven bytes after it leaves a
        // block barely begun.
        cuts.push_back(boundary - 1);
        cuts.push_back(boundary + 7);
    }
    for (const std::uint64_t size : cuts) {
        // cut() resizes the bytes, so a size beyond the end would pad the file with zeros rather
        // than shorten it. This drops the last boundary plus 7.
        if (size >= boundaries.back())
            continue;
        EXPECT_FALSE(open(m_files.cut(whole, size, "cut.dfmf"))) << size;
    }
}

} // namespace
} // namespace MIRAVEL::legacy::btfdecode
