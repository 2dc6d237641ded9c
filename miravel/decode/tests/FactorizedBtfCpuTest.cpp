/*
 * Checks the processor-side decoders of factorised BTF data against numbers computed beforehand,
 * and checks that inconsistent data is refused. For each case, Loaded reads the numbers, lets a
 * test damage them, writes them into its own scratch copy of the material file and loads a decoder
 * from the node it wrote. The first tests evaluate intact cases; the next two expect a load to
 * return false. The last three need no file: they call the component count, the atlas addressing
 * and the texel addressing directly.
 */
#include <miravel/decode/FactorizedBtfDecoders.h>

#include "FactorizedBtfFixture.h"

#include <lumf/resource/ColorSpec.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace MIRAVEL::decode {
namespace {

using lumf::ImageOrigin;
using lumf::PcaFactorMatrices;
using MIRAVEL::utils::ScatteredDataInterpolator;

using test::CaseData;
using test::caseData;
using test::FactorizedBtfFile;

const std::vector<double>& section(const std::string& name)
{
    return test::factorizedBtfSection(name);
}

const auto& kCases = test::kFactorizedBtfCases;

// Per-view cases carry three chunks for each view and need DpvfCPU; the others carry three chunks
// in total and need DfmfCPU.
std::unique_ptr<FactorizedBtfCPU> makeDecoder(bool perView)
{
    if (perView)
        return std::make_unique<DpvfCPU>();
    return std::make_unique<DfmfCPU>();
}

ImageOrigin originOf(const CaseData& data)
{
    return ImageOrigin(data.flipped ? ImageOrigin::BOTTOM_LEFT : ImageOrigin::TOP_LEFT);
}

/// Case `index` written as the script made it (after `damage`) and loaded.
struct Loaded {
    FactorizedBtfFile file;
    CaseData data;
    // Declared after data, because the constructor picks the decoder from data.perView and members
    // are initialised in declaration order.
    std::unique_ptr<FactorizedBtfCPU> decoder;
    // Stays false both when the representation is not found and when the decoder refuses it.
    bool loaded = false;

    // The decoder is chosen before the damage runs, so a damage function that changes perView
    // would alter how the chunks are written but not which decoder reads them.
    Loaded(std::size_t index, const std::function<void(CaseData&)>& damage = {})
        : data(caseData(kCases[index]))
        , decoder(makeDecoder(data.perView))
    {
        if (damage)
            damage(data);
        lumf::LumfChunkedDataNode* node = file.write(index, data);
        loaded = node
            && decoder->createFromRepresentationNode(
                node, lumf::resource::ColorSpec::sRGB_E(), originOf(data), nullptr);
    }
};

TEST(FactorizedBtfCPU, EvaluationEqualsTheNumpyReference)
{
    for (std::size_t index = 0; index < std::size(kCases); ++index) {
        const std::string name = kCases[index];
        SCOPED_TRACE(name);
        Loaded c(index);
        ASSERT_TRUE(c.loaded);
        EXPECT_EQ(c.decoder->flipVertically, c.data.flipped);
        const std::vector<double>& queries = section(name + "-queries");
        const std::vector<double>& expected = section(name + "-expected");
        // The reference colours are compared after this matrix, applied to them as row vectors:
        // channel c is the sum over r of expected[r] * m(r, c).
        const ov::ColorMatrix& m = c.decoder->colorMatrix;
        // A query takes 8 numbers and its result 3. Query 2, for example, has its uv at 16 and 17,
        // its view at 18 to 20, its light at 21 to 23 and its expected colour at 6 to 8.
        for (std::size_t q = 0; q < expected.size() / 3; ++q) {
            float uv[2], view[3], light[3];
            for (std::size_t k = 0; k < 2; ++k)
                uv[k] = float(queries[8 * q + k]);
            for (std::size_t k = 0; k < 3; ++k) {
                view[k] = float(queries[8 * q + 2 + k]);
                light[k] = float(queries[8 * q + 5 + k]);
            }
            float values[3] = { -1.0f, -1.0f, -1.0f };
            // Starts at 0 so that the check for 1 shows that the evaluation wrote it.
            float alpha = 0.0f;
            c.decoder->evaluateBrdf(values, &alpha, light, view, uv, nullptr);
            EXPECT_EQ(alpha, 1.0f);
            for (std::size_t channel = 0; channel < 3; ++channel) {
                double rgb = 0.0;
                for (std::size_t r = 0; r < 3; ++r)
                    rgb += expected[3 * q + r] * double(m(r, channel));
                // The relative part covers float rounding of large values, the constant part keeps
                // the bound above 0 where the reference is 0. For 0.5 the bound is 6e-6.
                EXPECT_NEAR(values[channel], rgb, 1e-5 * std::abs(rgb) + 1e-6)
                    << "query " << q << " channel " << channel;
            }
        }
    }
}

TEST(FactorizedBtfCPU, MeasuredPairGivesTheStoredPlanesOfEveryStoredTexel)
{
    for (std::size_t index = 0; index < std::size(kCases); ++index) {
        const std::string name = kCases[index];
        SCOPED_TRACE(name);
        Loaded c(index);
        ASSERT_TRUE(c.loaded);
        const std::vector<double>& measured = section(name + "-measured");
        // The section opens with the camera and lamp ids, followed by three values per texel: 12
        // texels make 38 numbers.
        const std::size_t texels = (measured.size() - 2) / 3;
        lumf::decoding::v1_9::detail::NamedParameters parameters;
        parameters["CameraID"] = measured[0];
        parameters["LampID"] = measured[1];
        std::vector<float> values(3 * texels, -7.0f);
        std::vector<float> alpha(texels, 0.0f);
        ASSERT_TRUE(
            c.decoder->evaluateAtMeasurementGeometry(values.data(), alpha.data(), parameters));
        // Compared as stored, without the colour matrix that the evaluation test applies, and in
        // the same flat order as the section.
        for (std::size_t k = 0; k < 3 * texels; ++k)
            EXPECT_NEAR(values[k], measured[2 + k], 1e-5 * std::abs(measured[2 + k]) + 1e-6)
                << "value " << k;
        EXPECT_EQ(alpha, std::vector<float>(texels, 1.0f));
    }
}

TEST(FactorizedBtfCPU, MeasuredIdsOutsideTheMeasurementWriteNothing)
{
    // Ids count from 1, with 3 cameras and 4 lamps. The first five pairs each leave the range on
    // one side; { 3, 4 } is the last valid pair and must still succeed.
    const std::pair<double, double> ids[]
        = { { 0, 1 }, { 4, 1 }, { 1, 0 }, { 1, 5 }, { -1, 2 }, { 3, 4 } };
    // One case of each decoder kind, Dfmf at 0 and Dpvf at 2.
    for (const std::size_t index : { std::size_t(0), std::size_t(2) }) {
        Loaded c(index);
        ASSERT_TRUE(c.loaded);
        for (const auto& [camera, lamp] : ids) {
            lumf::decoding::v1_9::detail::NamedParameters parameters;
            parameters["CameraID"] = camera;
            parameters["LampID"] = lamp;
            std::vector<float> values(3 * 12, -7.0f);
            const bool inside = camera >= 1 && camera <= 3 && lamp >= 1 && lamp <= 4;
            EXPECT_EQ(c.decoder->evaluateAtMeasurementGeometry(values.data(), nullptr, parameters),
                inside)
                << camera << ", " << lamp;
            // A refused pair must leave the caller's buffer as it was, so the -7 it was filled
            // with has to survive.
            if (!inside) {
                EXPECT_EQ(values, std::vector<float>(3 * 12, -7.0f));
            }
        }
    }
}

TEST(FactorizedBtfCPU, DamagedDataFailsTheLoad)
{
    struct Case {
        const char* name;
        std::size_t index;
        std::function<void(CaseData&)> damage;
    };
    // Each entry breaks one rule of a case that loads when intact. Where a row count changes, its
    // matrix is resized too, because the writer passes rows x rank as the shape and would read
    // past the end of a shorter matrix.
    const Case cases[] = {
        { "view table names view 3 of 3", 0,
            [](CaseData& d) { d.viewLut.cells[2].indices[1] = 3; } },
        { "light table names light 4 of 4 at weight 0", 2,
            [](CaseData& d) {
                // Indices count from 0, so 4 is one past the last light. The load must fail
                // although the weight of 0 would cancel the entry in a sum.
                d.lightLut.cells[0].indices[2] = 4;
                d.lightLut.cells[0].weights[2] = 0.0f;
            } },
        { "negative light index", 0, [](CaseData& d) { d.lightLut.cells[3].indices[0] = -1; } },
        { "Dfmf U with 3 components", 0,
            [](CaseData& d) {
                // Chunk 1 is plane U. The first 3 components of each row are kept and the row
                // counts stay, so that the rank, now below one group of four, is what is wrong.
                PcaFactorMatrices& u = d.chunks[1];
                std::vector<float> a, b;
                for (std::uint64_t r = 0; r < u.rowsU; ++r)
                    a.insert(a.end(), u.matrixU.begin() + std::ptrdiff_t(r * u.rank),
                        u.matrixU.begin() + std::ptrdiff_t(r * u.rank + 3));
                for (std::uint64_t r = 0; r < u.rowsSxV; ++r)
                    b.insert(b.end(), u.matrixSxV.begin() + std::ptrdiff_t(r * u.rank),
                        u.matrixSxV.begin() + std::ptrdiff_t(r * u.rank + 3));
                u.matrixU = a;
                u.matrixSxV = b;
                // Set last, because both loops above use the old rank as their row stride.
                u.rank = 3;
            } },
        { "Dfmf angular rows short of views x lights", 0,
            [](CaseData& d) {
                // 3 views x 4 lights need 12 rows; this leaves 11.
                d.chunks[0].rowsU -= 1;
                d.chunks[0].matrixU.resize(d.chunks[0].rowsU * d.chunks[0].rank);
            } },
        { "Dfmf texel rows short of the texels", 0,
            [](CaseData& d) {
                d.chunks[2].rowsSxV -= 2;
                d.chunks[2].matrixSxV.resize(d.chunks[2].rowsSxV * d.chunks[2].rank);
            } },
        { "Dfmf with two planes", 0, [](CaseData& d) { d.chunks.pop_back(); } },
        { "Dpvf rows other than the lights", 2,
            [](CaseData& d) {
                // In a per-view case chunk 4 is plane 1 of view 1, and its rows of U stand for the
                // lights alone.
                d.chunks[4].rowsU += 1;
                d.chunks[4].matrixU.resize(d.chunks[4].rowsU * d.chunks[4].rank, 0.5f);
            } },
        { "Dpvf texel rows short of the pixels", 2,
            [](CaseData& d) {
                d.chunks[7].rowsSxV -= 1;
                d.chunks[7].matrixSxV.resize(d.chunks[7].rowsSxV * d.chunks[7].rank);
            } },
        { "synthesis table without TileWidthPixel", 4,
            [](CaseData& d) { d.tileCounts.erase("TileWidthPixel"); } },
        { "synthesis table without TileHeightPixel", 4,
            [](CaseData& d) { d.tileCounts.erase("TileHeightPixel"); } },
        { "synthesis table without NumTilesX", 4,
            [](CaseData& d) { d.tileCounts.erase("NumTilesX"); } },
        { "tile number at NumTilesX x NumTilesY", 4,
            [](CaseData& d) { d.synthesisEntries[4] = 4; } },
        { "negative tile number", 4, [](CaseData& d) { d.synthesisEntries[0] = -1; } },
        { "table of fewer tiles than the material", 4,
            [](CaseData& d) {
                // Four entries cannot cover the 3 x 3 tiles of the material. The table itself
                // stays consistent, with as many entries as its shape says.
                d.synthesisShape = { 2, 2 };
                d.synthesisEntries.resize(4);
            } },
        { "one-dimensional synthesis table", 4, [](CaseData& d) { d.synthesisShape = { 9 }; } },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        Loaded c(entry.index, entry.damage);
        EXPECT_FALSE(c.loaded);
    }
}

TEST(FactorizedBtfCPU, RepresentationOfTheOtherKindIsRefused)
{
    // Written and loaded in full by its own decoder kind, so the refusals below come from the kind
    // and not from absent data.
    Loaded dpvf(2);
    DfmfCPU dfmf;
    EXPECT_FALSE(dfmf.supportsRepresentationNode(dpvf.file.representation(2)));
    EXPECT_FALSE(dfmf.createFromRepresentationNode(dpvf.file.representation(2),
        lumf::resource::ColorSpec::sRGB_E(), ImageOrigin(ImageOrigin::TOP_LEFT), nullptr));
}

// The smaller of rank and limit is rounded down to a multiple of 4: 10 within 36 gives 8, and 10
// within 6 gives 4. A result of 0 is an error, marked here by usable = 0.
TEST(PcaFactorMatrices, UsableComponentsAreWholeGroupsOfFourWithinTheLimit)
{
    struct Case {
        std::uint64_t rank;
        std::uint64_t limit;
        std::uint64_t usable;
    };
    for (const Case entry : { Case { 10, 36, 8 }, Case { 36, 36, 36 }, Case { 10, 6, 4 },
             Case { 4, 4, 4 }, Case { 3, 36, 0 }, Case { 12, 3, 0 } }) {
        PcaFactorMatrices chunk;
        chunk.rank = entry.rank;
        if (entry.usable == 0) {
            // Caught by hand instead of with EXPECT_THROW, since the message is checked as well.
            try {
                chunk.usableComponents(entry.limit);
                ADD_FAILURE() << entry.rank << " components within " << entry.limit;
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "Less than 4 components not allowed");
            }
        } else {
            EXPECT_EQ(chunk.usableComponents(entry.limit), entry.usable);
        }
    }
}

TEST(FactorizedBtfAddressing, SynthesisTableMapsMaterialTexelsIntoTheAtlas)
{
    SynthesisTable table;
    table.width = 4;
    table.height = 2;
    table.entries.assign(8, 0);
    table.entries[1 * 4 + 2] = 5; // material tile (2, 1)
    table.tileWidthPixel = table.tileHeightPixel = 32;
    table.numTilesX = table.numTilesY = 4;
    std::uint64_t ax = 0;
    std::uint64_t ay = 0;
    // With tiles of 32 texels, (70, 40) is texel (6, 8) of material tile (2, 1). That tile holds
    // atlas tile 5, which in an atlas 4 tiles wide is column 1, row 1, so the result is (32 + 6,
    // 32 + 8).
    table.atlasTexel(70, 40, ax, ay);
    EXPECT_EQ(ax, 38u);
    EXPECT_EQ(ay, 40u);
}

TEST(FactorizedBtfAddressing, NearestTexelRepeatsAndFlips)
{
    struct Case {
        float u;
        float v;
        bool flip;
        std::uint64_t x;
        std::uint64_t y;
    };
    // On 8 texels -0.25 repeats as 0.75 and gives 6. The coordinate is rounded, not truncated:
    // 0.99 x 8 = 7.92 becomes 8 and wraps to 0. With the flip, v = 0.25 lands on the row that 0.75
    // has without it.
    const Case cases[] = {
        { 1.0f, 1.0f, false, 0, 0 },
        { -0.25f, 0.0f, false, 6, 0 },
        { 0.25f, 0.25f, true, 2, 6 },
        { 0.25f, 0.75f, false, 2, 6 },
        { 0.99f, 0.0f, false, 0, 0 },
    };
    for (const Case& entry : cases) {
        const float uv[2] = { entry.u, entry.v };
        std::uint64_t x = 99;
        std::uint64_t y = 99;
        nearestTexel(uv, 8, 8, entry.flip, x, y);
        EXPECT_EQ(x, entry.x) << entry.u << ", " << entry.v;
        EXPECT_EQ(y, entry.y) << entry.u << ", " << entry.v;
    }
}

} // namespace
} // namespace MIRAVEL::decode
