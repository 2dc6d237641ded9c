/*
 * Checks the decoders for the bwf and pvf formats on files that a fixture writes from short JSON
 * descriptions. Most tests go through the factory, as a caller would, and look at colours,
 * textures, uniforms and shader text. The factory reports a refused file only as a null pointer,
 * so tests that need the reason run the reader directly. The last test cuts whole files at and
 * around their section boundaries.
 */
#include "LegacyFixtures.h"

#include <miravel/legacy/BwfReader.h>
#include <miravel/legacy/DecoderFactory.h>
#include <miravel/legacy/DecoderT.h>
#include <miravel/legacy/PvfReader.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace MIRAVEL::legacy::btfdecode {
namespace {

class BwfPvfDecoder : public testing::Test {
protected:
    std::unique_ptr<DecodeWrapper> open(const std::filesystem::path& path) const
    {
        return createDecoder(path.wstring(), 0, nullptr);
    }

    // Returns the message of the runtime error a reader throws, or "no error". Other exception
    // types pass through and fail the calling test.
    template <typename Reader> std::string readError(const std::filesystem::path& path) const
    {
        std::ifstream stream(path, std::ios::binary);
        Reader reader;
        try {
            reader.read(stream, path.wstring(), 0, nullptr, 1.0);
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "no error";
    }

    test::LegacyFixtures m_files;
};

TEST_F(BwfPvfDecoder, FactoryFindsEachFormat)
{
    const auto bwfDecoder = open(m_files.dfmf("a.bwf", R"({"format":"bwf"})"));
    ASSERT_TRUE(bwfDecoder);
    // The cast tells the two decoder types apart; a non-null pointer alone would not show which
    // reader accepted the file.
    EXPECT_NE(dynamic_cast<DecoderT<bwf>*>(bwfDecoder.get()), nullptr);
    const auto pvfDecoder = open(m_files.dfmf("a.pvf", R"({"format":"pvf"})"));
    ASSERT_TRUE(pvfDecoder);
    EXPECT_NE(dynamic_cast<DecoderT<pvf>*>(pvfDecoder.get()), nullptr);
}

TEST_F(BwfPvfDecoder, BwfWrapsTexelsAndHasNoGpuPath)
{
    const auto decoder = open(m_files.dfmf("wrap.bwf", R"({"format":"bwf","colour_model":0})"));
    ASSERT_TRUE(decoder);
    const float view[3] = { 0.0f, 0.1f, 0.99f };
    const float light[3] = { 0.1f, 0.0f, 0.99f };
    const float inside[2] = { 0.25f, 0.1f };
    // One whole period further in both directions. In floats 1.1 minus 1 is not exactly 0.1, so
    // the exact comparison below holds only if so small a shift leaves the colour unchanged.
    const float wrapped[2] = { 1.25f, 1.1f };
    float a[3];
    float b[3];
    decoder->evaluateDirections(a, nullptr, view, light, inside, false);
    decoder->evaluateDirections(b, nullptr, view, light, wrapped, false);
    // Rules out that the two colours agree merely because both are black.
    EXPECT_GT(a[0], 0.0f);
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(a[2], b[2]);
    DecodedTexture texture;
    UniformMap uniforms;
    try {
        decoder->getTexture(0, 1, texture, uniforms);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "not implemented");
    }
    EXPECT_THROW(decoder->shaderCode(1), std::runtime_error);
}

TEST_F(BwfPvfDecoder, BwfTexelOfAMissingClusterIsBlack)
{
    const auto decoder
        = open(m_files.dfmf("black.bwf", R"({"format":"bwf","texel_cluster_value":2})"));
    ASSERT_TRUE(decoder);
    const float view[3] = { 0.0f, 0.0f, 1.0f };
    const float origin[2] = { 0.0f, 0.0f };
    // Starts at white, so the zeros below must have been written by the decoder and not left over.
    float colour[3] = { 1.0f, 1.0f, 1.0f };
    decoder->evaluateDirections(colour, nullptr, view, view, origin, false);
    EXPECT_EQ(colour[0], 0.0f);
    EXPECT_EQ(colour[1], 0.0f);
    EXPECT_EQ(colour[2], 0.0f);
}

TEST_F(BwfPvfDecoder, BwfRefusesInconsistentIndices)
{
    EXPECT_EQ(
        readError<bwf>(m_files.dfmf("bands.bwf", R"({"format":"bwf","per_band_clusters":true})")),
        "Per-channel cluster indices not supported");
    const auto pairRow = m_files.dfmf("row.bwf", R"({"format":"bwf","pair_row_value":999})");
    EXPECT_EQ(readError<bwf>(pairRow), "pair row 999 out of range (limit 85)");
    // The same file through the factory: the reader's exception turns into a null pointer.
    EXPECT_FALSE(open(pairRow));
    EXPECT_EQ(readError<bwf>(m_files.dfmf("zero.bwf", R"({"format":"bwf","width":0})")),
        "Surface of zero width or height");
}

TEST_F(BwfPvfDecoder, PvfComponentsTexturesAndUniforms)
{
    // The raw string hands the backslashes on to the JSON parser, which turns each \" into a quote
    // inside the xml text.
    const auto two = open(m_files.dfmf("two.pvf",
        R"({"format":"pvf","components":2,"xml":"<r><renderquality default=\"2\"/></r>"})"));
    ASSERT_TRUE(two);
    int counts[3];
    two->renderComponents(counts);
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[1], 2);

    const auto decoder = open(m_files.dfmf("eight.pvf",
        R"({"format":"pvf","components":8,"xml":"<r><renderquality default=\"1\"/></r>"})"));
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->numTextures(1), 7);
    DecodedTexture texture;
    UniformMap uniforms;
    decoder->getTexture(1, 1, texture, uniforms);
    EXPECT_EQ(texture.name, "AngularComponentsY");
    // The depth is a multiple of the 13 view factors that the uniforms report below.
    EXPECT_EQ(texture.halfImages.at(0).getDepth(), 13u * 2u);
    decoder->getTexture(0, 1, texture, uniforms);
    EXPECT_EQ(texture.halfImages.at(0).getHeight(), 1024u);
    decoder->setUniforms(uniforms, 1);
    EXPECT_EQ(std::get<int>(uniforms.at("i_num_view_factors")), 13);
    EXPECT_EQ(std::get<int>(uniforms.at("i_num_components")), 8);
    // This file has shader code for quality 1 but not for quality 0, where the call must throw.
    EXPECT_THROW(decoder->shaderCode(0), std::runtime_error);
    EXPECT_NE(decoder->shaderCode(1).find("AngularIplLookupWeights"), std::string::npos);
}

TEST_F(BwfPvfDecoder, TruncatedFilesOfEitherFormatAreRefused)
{
    for (const char* format : { "bwf", "pvf" }) {
        // Receives the file offsets where sections end; the loop below uses the last one as the
        // length of the whole file.
        std::vector<std::uint64_t> boundaries;
        const auto whole = m_files.dfmf(std::string("whole.") + format,
            std::string(R"({"format":")") + format + R"("})", &boundaries);
        // The uncut file must open, otherwise the refusals below would prove nothing about
        // truncation.
        ASSERT_TRUE(open(whole)) << format;
        for (const std::uint64_t boundary : boundaries) {
            // One byte short of a boundary cuts the end of a section; three bytes past it leaves
            // the next one barely started.
            for (const std::uint64_t size : { boundary - 1, boundary + 3 }) {
                // Keeps only real cuts: three bytes past the last boundary would not shorten the
                // file.
                if (size < boundaries.back()) {
                    EXPECT_FALSE(open(m_files.cut(whole, size, "cut.bin")))
                        << format << " " << size;
                }
            }
        }
    }
}

} // namespace
} // namespace MIRAVEL::legacy::btfdecode
