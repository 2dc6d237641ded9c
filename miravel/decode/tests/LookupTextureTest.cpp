/*
 * Checks how an interpolation table is packed into a lookup texture that gives, for each grid
 * point, three sample indices and three weights. lookupTexture sets the shader target on a mock
 * decoder, calls buildLookupTexture and returns the record, whose texels the tests compare with
 * the table's cells. Two tests share a table built from 151 generated directions; the others use
 * small hand-made or empty tables. GLSL targets get half-float images, flat or as a two-layer
 * array, while ID_WEBGL and ID_IOS get bytes and refuse unitised indices and arrays.
 */
#include "DecoderTestSupport.h"

#include <miravel/utils/ScatteredDataInterpolator.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

using namespace MIRAVEL::decode;
using MIRAVEL::decode::test::MockTextureDecoder;
using MIRAVEL::utils::ScatteredDataInterpolator;

namespace {

/// 151 measured directions in parabolic coordinates on a golden-angle
/// spiral: spread over the disk, no three on one line.
std::vector<ScatteredDataInterpolator::Sample> measuredDirections()
{
    std::vector<ScatteredDataInterpolator::Sample> points;
    for (int k = 0; k < 151; ++k) {
        // The square root spreads the points evenly over the area. The largest radius is just
        // under 0.97, so after scaling by 0.5 and shifting by 0.5 both coordinates stay inside 0
        // to 1.
        const double radius = 0.97 * std::sqrt((k + 0.5) / 151.0);
        const double angle = 2.399963229728653 * k;
        points.push_back({ float(0.5 + 0.5 * radius * std::cos(angle)),
            float(0.5 + 0.5 * radius * std::sin(angle)) });
    }
    return points;
}

const ScatteredDataInterpolator& builtTable()
{
    // Built once, on first use, and constant afterwards, so the tests that share it cannot affect
    // each other.
    static const ScatteredDataInterpolator table = [] {
        ScatteredDataInterpolator built;
        built.interpolationToZero = true;
        built.build(measuredDirections(), nullptr);
        return built;
    }();
    return table;
}

TextureRecord lookupTexture(const ScatteredDataInterpolator& table, int target, bool flipRows,
    bool unitized, bool textureArray)
{
    MockTextureDecoder decoder;
    decoder.setShaderTarget(target);
    TextureRecord record;
    // The record starts with one half image: GLSL targets fill it, and the 8-bit targets must
    // leave the list empty.
    record.halfImages.resize(1);
    buildLookupTexture(decoder, table, flipRows, record, unitized, textureArray);
    return record;
}

float asHalf(float value)
{
    // Gives an expected value the same rounding as the stored one, so the tests can compare
    // exactly. 1/3, for instance, becomes about 0.33325.
    return float(Imath::half(value));
}

} // namespace

TEST(LookupTexture, PackedTablesHoldTheCellsOfTheTable)
{
    const ScatteredDataInterpolator& table = builtTable();
    ASSERT_FALSE(table.cells.empty());
    const std::uint64_t r = std::uint64_t(table.resolution);
    const float sampleCount = float(table.samples.size());
    // The unitised indices below are divided by this count, so a sample dropped or added by the
    // build must stop the test here.
    ASSERT_EQ(sampleCount, 151.0f);
    for (bool unitized : { false, true })
        for (bool textureArray : { false, true })
            for (bool flipRows : { false, true }) {
                const std::string title = std::string(unitized ? "unitised" : "plain")
                    + (textureArray ? ", array" : ", flat") + (flipRows ? ", flipped" : "");
                const TextureRecord record
                    = lookupTexture(table, ID_MIRAVEL_GLSL, flipRows, unitized, textureArray);
                ASSERT_EQ(record.halfImages.size(), 1u) << title;
                const auto& image = record.halfImages[0];
                // An array has the indices in layer 0 and the weights in layer 1. A flat texture
                // has the indices in rows 0 to r - 1 and the weights in the r rows after them.
                ASSERT_EQ(image.getDimensions(),
                    (textureArray ? ov::ImageDimensions { r, r, 2, 3 }
                                  : ov::ImageDimensions { r, 2 * r, 1, 3 }))
                    << title;
                std::size_t mismatches = 0;
                for (std::uint64_t i = 0; i < r; ++i)
                    for (std::uint64_t j = 0; j < r; ++j) {
                        // The table is sampled at texel centres, with the column j as first
                        // coordinate and the row i as second.
                        const auto& cell = table.cellAt(
                            (float(j) + 0.5f) / float(r), (float(i) + 0.5f) / float(r));
                        // Flipping a flat texture reverses all 2r rows, so the weights end up
                        // before the indices: with r = 4, row 1 has its indices in row 6 and its
                        // weights in row 2. In an array each layer is reversed on its own and the
                        // layers keep their order.
                        const std::uint64_t indexRow = flipRows ? 2 * r - 1 - i : i;
                        const std::uint64_t arrayRow = flipRows ? r - 1 - i : i;
                        for (std::uint64_t k = 0; k < 3; ++k) {
                            // Unitised indices point at the centre of a sample's texel: of 151
                            // samples, index 0 becomes 0.5 / 151 and index 150 becomes 150.5 /
                            // 151.
                            const float index = unitized
                                ? (float(cell.indices[k]) + 0.5f) / sampleCount
                                : float(cell.indices[k]);
                            const float storedIndex = textureArray
                                ? float(image(j, arrayRow, 0, k))
                                : float(image(j, indexRow, 0, k));
                            const float storedWeight = textureArray
                                ? float(image(j, arrayRow, 1, k))
                                : float(image(j, flipRows ? r - 1 - i : r + i, 0, k));
                            if (storedIndex != asHalf(index)
                                || storedWeight != asHalf(cell.weights[k]))
                                ++mismatches;
                        }
                    }
                EXPECT_EQ(mismatches, 0u) << title;
            }
}

TEST(LookupTexture, EightBitTargetsDecodeToTheSameCells)
{
    const ScatteredDataInterpolator& table = builtTable();
    const std::uint64_t r = std::uint64_t(table.resolution);
    const TextureRecord record = lookupTexture(table, ID_WEBGL, false, false, false);
    EXPECT_TRUE(record.halfImages.empty());
    ASSERT_EQ(record.byteImages.size(), 1u);
    const auto& bytes = record.byteImages[0];
    // Three blocks of r rows: low index bytes, high index bytes, weights.
    ASSERT_EQ(bytes.getDimensions(), (ov::ImageDimensions { r, 3 * r, 1, 3 }));
    std::size_t wrongIndices = 0;
    std::size_t wrongWeights = 0;
    for (std::uint64_t i = 0; i < r; ++i)
        for (std::uint64_t j = 0; j < r; ++j) {
            const auto& cell
                = table.cellAt((float(j) + 0.5f) / float(r), (float(i) + 0.5f) / float(r));
            for (std::uint64_t k = 0; k < 3; ++k) {
                const int index = bytes(j, i, 0, k) + 256 * bytes(j, r + i, 0, k);
                const float weight = float(bytes(j, 2 * r + i, 0, k)) / 255.0f;
                // Differences are counted rather than reported one by one, so a layout error gives
                // one message instead of thousands.
                wrongIndices += index != cell.indices[k];
                // The bytes re-encode the half texture's weights, truncated.
                wrongWeights += std::fabs(weight - asHalf(cell.weights[k])) > 1.0f / 255.0f;
            }
        }
    EXPECT_EQ(wrongIndices, 0u);
    EXPECT_EQ(wrongWeights, 0u);
}

TEST(LookupTexture, EightBitTargetsSplitIndicesIntoTwoBytes)
{
    ScatteredDataInterpolator table;
    table.resolution = 2;
    // The first number of a line is its first column and the third its first cell. Row 0 thus has
    // cell 0 in column 1, and row 1 ends up without a cell.
    table.rows = { { 1, 1, 0 }, { -1, 0, 1 } };
    // 300 and 2047 need the high byte, which indices below 151 leave at zero. 300 is 1 * 256 + 44,
    // and 2047 is 7 * 256 + 255.
    table.cells = { { { 300, 5, 2047 }, { 0.5f, 0.25f, 0.25f } } };
    for (int target : { ID_WEBGL, ID_IOS }) {
        const TextureRecord record = lookupTexture(table, target, false, false, false);
        ASSERT_EQ(record.byteImages.size(), 1u);
        const auto& bytes = record.byteImages[0];
        EXPECT_EQ(bytes(1, 0, 0, 0), 44);
        EXPECT_EQ(bytes(1, 2, 0, 0), 1);
        // Weights are truncated, not rounded: 0.5 * 255 = 127.5 gives 127, and 0.25 * 255 = 63.75
        // gives 63 below.
        EXPECT_EQ(bytes(1, 4, 0, 0), 127);
        EXPECT_EQ(bytes(1, 0, 0, 2), 2047 & 0xFF);
        EXPECT_EQ(bytes(1, 2, 0, 2), 2047 >> 8);
        EXPECT_EQ(bytes(1, 4, 0, 1), 63);
        // A grid point without a cell holds zeros.
        EXPECT_EQ(bytes(0, 1, 0, 0), 0);
        EXPECT_EQ(bytes(0, 5, 0, 0), 0);
    }
}

TEST(LookupTexture, EightBitTargetsRefuseUnitisedIndicesAndArrays)
{
    // An empty table is enough, because the refusal depends on the target and the two flags. The
    // flags are never set together, so the order of the two checks is left open.
    const ScatteredDataInterpolator table;
    for (int target : { ID_WEBGL, ID_IOS }) {
        for (const auto& [unitized, array, message] :
            { std::tuple {
                  true, false, "Unitized lookup indices not supported for ID_WEBGL and ID_IOS" },
                std::tuple { false, true,
                    "TextureArray lookup indices not supported for ID_WEBGL and ID_IOS" } }) {
            try {
                lookupTexture(table, target, false, unitized, array);
                ADD_FAILURE() << message << ": no exception";
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(std::string(error.what()), message);
            }
        }
    }
}

TEST(LookupTexture, AnEmptyTableGivesZeroIndicesAndEqualWeights)
{
    ScatteredDataInterpolator table;
    // With a resolution but no lines or cells, the texture keeps its full size of 4 x 8. The
    // weights still sum to about 1, unlike the zeros of a grid point that has no cell in a filled
    // table.
    table.resolution = 4;
    const TextureRecord record = lookupTexture(table, ID_MIRAVEL_GLSL, false, false, false);
    const auto& image = record.halfImages.at(0);
    for (std::uint64_t i = 0; i < 4; ++i)
        for (std::uint64_t j = 0; j < 4; ++j)
            for (std::uint64_t k = 0; k < 3; ++k) {
                EXPECT_EQ(float(image(j, i, 0, k)), 0.0f);
                EXPECT_EQ(float(image(j, 4 + i, 0, k)), asHalf(1.0f / 3.0f));
            }
}

TEST(LookupTexture, CraftedLinesStayInsideTheTexture)
{
    // Lines as a file may hold them; ASan reports any access outside.
    ScatteredDataInterpolator table;
    table.resolution = 3;
    // The lines run past the last column, start left of column 0, and name cell 500 where the
    // table has two.
    table.rows = { { 1, 40, 0 }, { -2, 3, 1 }, { 0, 3, 500 } };
    table.cells = { { { 1, 2, 3 }, { 0.5f, 0.5f, 0.0f } }, { { 4, 5, 6 }, { 1.0f, 0.0f, 0.0f } } };
    const TextureRecord record = lookupTexture(table, ID_MIRAVEL_GLSL, true, false, false);
    const auto& image = record.halfImages.at(0);
    // Row 0 keeps columns 1 and 2 (cells 0 and 1), flipped to the bottom.
    EXPECT_EQ(float(image(1, 5, 0, 0)), 1.0f);
    EXPECT_EQ(float(image(2, 5, 0, 0)), 4.0f);
    EXPECT_EQ(float(image(0, 5, 0, 0)), 0.0f);
    // Row 2 names cells the table does not hold: zeros.
    EXPECT_EQ(float(image(0, 3, 0, 0)), 0.0f);
    // Image row 0 is where the flip puts the weights of table row 2, so the weights are zero along
    // with the indices.
    EXPECT_EQ(float(image(0, 0, 0, 0)), 0.0f);
}
