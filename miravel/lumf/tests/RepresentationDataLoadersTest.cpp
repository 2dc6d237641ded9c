/*
 * Loads direction tables and PCA factor matrices out of small material files and checks the
 * records that come back. The tests take a representation from the fixture, and those that need
 * chunks add them with addFactorChunks before loading. Each chunk is filled with a number computed
 * from its channel and index, which expectChunk computes again, so a record shows by its content
 * which chunk it came from. Where a test reopens the file, it looks the representation up again
 * before using it.
 */
#include "DirectionTablesFixture.h"
#include "ResourceOperatorTestSupport.h"

#include <lumf/loaders/ChunkLookup.h>
#include <lumf/loaders/HemisphereLerpLUT.h>
#include <lumf/loaders/PcaFactorMatrices.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/SamplerNodes.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/TrichromaticSpace.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

using lumf::ImageOrigin;
using lumf::LumfChunkedDataNode;
using lumf::PcaFactorMatrices;
using lumf::decoding::HemisphereLerpLUTData;
using lumf::test::DirectionTablesFixture;
using MIRAVEL::utils::ScatteredDataInterpolator;

namespace {

// The three extents differ from one another, so a reader that mixes up two of them fails in
// expectChunk. MatrixU has 2 * 3 = 6 values, MatrixSxV 4 * 3 = 12.
constexpr std::uint64_t rowsU = 2;
constexpr std::uint64_t rowsSxV = 4;
constexpr std::uint64_t rank = 3;

/// The value every factor of channel c, chunk k holds ("MatrixSxV" its negative).
float chunkValue(int channel, int chunk)
{
    // Channel 1, chunk 2 gives 10 + 2 + 1 = 13. Values stay distinct while a channel has at most
    // ten chunks, and the added 1 keeps channel 0, chunk 0 from being zero, whose negative would
    // look the same.
    return static_cast<float>(10 * channel + chunk + 1);
}

/// Gives `representation` a chunk lookup operator "Chunks" whose channel c
/// has chunkCounts[c] chunks, each at a PCA-compressed data node of the
/// material's resources, or of its collection `folder` when one is named.
void addFactorChunks(LumfChunkedDataNode& representation, const std::vector<int>& chunkCounts,
    const std::string& folder = "")
{
    // A failed ASSERT in this helper returns from the helper only; the calling test runs on and
    // fails at its own checks.
    lumf::LumfBaseNode* resources = lumf::getMaterialResourcesNodeCreating(representation, true);
    ASSERT_NE(resources, nullptr);
    // Locations are written relative to the material's resources, so a chunk in a collection is
    // listed as "PCA/pca_0_0", one outside simply as "pca_0_0".
    const std::string prefix = folder.empty() ? "" : folder + "/";
    if (!folder.empty()) {
        resources = resources->createChild(
            folder, lumf::LumfResourceCollectionNode::staticTypeKey(), false);
        ASSERT_NE(resources, nullptr);
    }
    auto* chunks = lumf::getChunkLookupOperator(representation, true);
    ASSERT_NE(chunks, nullptr);
    // The two lists run in parallel: entry i of both speaks of the same chunk. Counts of { 2, 1 }
    // give the pairs (0,0), (0,1), (1,0), in that order.
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
    std::vector<std::string> locations;
    for (int channel = 0; channel < static_cast<int>(chunkCounts.size()); ++channel)
        for (int chunk = 0; chunk < chunkCounts[channel]; ++chunk) {
            const std::string name = "pca_" + std::to_string(channel) + "_" + std::to_string(chunk);
            lumf::LumfBaseNode* data = resources->createChild(
                name, lumf::LumfPcaCompressedDataNode::staticTypeKey(), true);
            const std::vector<float> u(rowsU * rank, chunkValue(channel, chunk));
            // The opposite sign tells the matrices apart, should a reader take one for the other.
            const std::vector<float> sxv(rowsSxV * rank, -chunkValue(channel, chunk));
            // Rows come first and the rank second in both shapes; their product must match the
            // length of the vector written.
            const std::uint64_t uShape[] = { rowsU, rank };
            const std::uint64_t sxvShape[] = { rowsSxV, rank };
            data->writeData("MatrixU", u.data(), H5T_NATIVE_FLOAT, sizeof(float), 2, uShape);
            data->writeData("MatrixSxV", sxv.data(), H5T_NATIVE_FLOAT, sizeof(float), 2, sxvShape);
            pairs.emplace_back(channel, chunk);
            locations.push_back(prefix + name);
        }
    lumf::test::writeChannelChunkPairs(*chunks, pairs);
    chunks->writeStringListData("ResourceLocations", locations);
}

// Compares the floats exactly, which holds because they are small whole numbers. Comparing whole
// vectors checks their lengths as well.
void expectChunk(const PcaFactorMatrices& record, int channel, int chunk)
{
    EXPECT_EQ(record.rowsU, rowsU);
    EXPECT_EQ(record.rowsSxV, rowsSxV);
    EXPECT_EQ(record.rank, rank);
    EXPECT_EQ(record.matrixU, std::vector<float>(rowsU * rank, chunkValue(channel, chunk)));
    EXPECT_EQ(record.matrixSxV, std::vector<float>(rowsSxV * rank, -chunkValue(channel, chunk)));
}

/// A record with small interpolators, so that building them stays quick.
HemisphereLerpLUTData smallLutData()
{
    HemisphereLerpLUTData data;
    data.viewInterpolator.resolution = 16;
    data.lightInterpolator.resolution = 16;
    return data;
}

// Binary mode keeps the bytes as they are stored, without any translation of line ends.
std::string bytesOfFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// The cache hangs below the representation itself, not among the material's resources. The tests
// read a null result as nothing having been cached.
lumf::LumfBaseNode* cachedLuts(lumf::LumfBaseNode& representation)
{
    return representation.getChild("com.orvane.HemisphereLUTs");
}

} // namespace

// The first load has to build the interpolators from the tables and store them; the second runs
// after a reopening and with the tables removed, so its results can come only from what was
// stored.
TEST(HemisphereLoaders, FirstLoadCachesInterpolatorsSecondReadsNoTable)
{
    DirectionTablesFixture f(true);
    LumfChunkedDataNode* btf = f.representation("btf", 0);
    ASSERT_NE(btf, nullptr);
    addFactorChunks(*btf, { 1 });
    const auto& target = *lumf::resource::ColorSpec::sRGB_E();

    HemisphereLerpLUTData first = smallLutData();
    ASSERT_TRUE(lumf::loadHemisphereLerpLUT(
        first, *btf, target, ImageOrigin(ImageOrigin::BOTTOM_LEFT), nullptr));
    EXPECT_EQ(first.numViews, 8u);
    EXPECT_EQ(first.numLights, 10u);
    EXPECT_FALSE(first.viewInterpolator.cells.empty());
    EXPECT_FALSE(first.lightInterpolator.cells.empty());
    EXPECT_FALSE(first.viewInterpolator.interpolationToZero);
    EXPECT_TRUE(first.lightInterpolator.interpolationToZero);
    EXPECT_EQ(first.colorEncodingVariant.wstring(), L"SqrtY"); // "RColorSpec" "yuvg"
    EXPECT_TRUE(first.flipVertically); // stored top-down, asked bottom-up

    // The file is opened for changing again, since the tables are to be removed below.
    f.reopen(false);
    btf = f.representation("btf", 0);
    lumf::LumfBaseNode* luts = cachedLuts(*btf);
    ASSERT_NE(luts, nullptr);
    // The cast checks the node's type along with its presence: an absent child and one of another
    // type both give null.
    EXPECT_NE(
        dynamic_cast<lumf::LumfHemisphereLUTNode*>(luts->getChild("ViewHemisphere")), nullptr);
    EXPECT_NE(
        dynamic_cast<lumf::LumfHemisphereLUTNode*>(luts->getChild("LightHemisphere")), nullptr);

    // Without the tables only the cache can give the interpolators back.
    ASSERT_TRUE(btf->removeData("Views"));
    ASSERT_TRUE(btf->removeData("Lights"));
    HemisphereLerpLUTData second = smallLutData();
    ASSERT_TRUE(lumf::loadHemisphereLerpLUT(
        second, *btf, target, ImageOrigin(ImageOrigin::TOP_LEFT), nullptr));
    // The view count is not restored from the cache, unlike the interpolators: the first load set
    // it to 8, this one leaves it 0.
    EXPECT_EQ(second.numViews, 0u);
    EXPECT_EQ(second.viewInterpolator.cells.size(), first.viewInterpolator.cells.size());
    EXPECT_EQ(second.lightInterpolator.rows.size(), first.lightInterpolator.rows.size());
    EXPECT_EQ(second.lightInterpolator.samples.size(), 10u);
    // The flip depends on the origin asked for in each load. The same representation gave true for
    // bottom-left above and gives false for top-left here.
    EXPECT_FALSE(second.flipVertically);
}

// The chunks must be written before the file is reopened read-only. Two loads run in a row because
// the second, too, has to succeed with no cache left by the first.
TEST(HemisphereLoaders, ReadOnlyFileStaysUnchangedAndBuildsEveryTime)
{
    DirectionTablesFixture f(true);
    addFactorChunks(*f.representation("btf", 1), { 1 });
    f.reopen(true);
    const std::string before = bytesOfFile(f.path());
    LumfChunkedDataNode* btf = f.representation("btf", 1);
    ASSERT_NE(btf, nullptr);
    for (int load = 0; load < 2; ++load) {
        HemisphereLerpLUTData data = smallLutData();
        ASSERT_TRUE(lumf::loadHemisphereLerpLUT(data, *btf, *lumf::resource::ColorSpec::sRGB_E(),
            ImageOrigin(ImageOrigin::TOP_LEFT), nullptr));
        EXPECT_FALSE(data.viewInterpolator.cells.empty());
        EXPECT_EQ(cachedLuts(*btf), nullptr);
    }
    // Reopening ends the opening that did the loads, so a change written only on closing would
    // show in the comparison as well.
    f.reopen(true);
    EXPECT_EQ(bytesOfFile(f.path()), before);
}

TEST(HemisphereLoaders, RefusalsLeaveFalse)
{
    DirectionTablesFixture f(true);
    LumfChunkedDataNode* btf = f.representation("btf", 0);
    ASSERT_NE(btf, nullptr);
    HemisphereLerpLUTData data = smallLutData();
    // Three wavelengths make a target with as many channels as RGB, yet it is refused for being
    // spectral, and no cache is written.
    const auto spectral
        = lumf::resource::ColorSpec::fromSpectralWavelengthList({ 400, 500, 600 }, "spectral");
    ASSERT_TRUE(spectral);
    EXPECT_FALSE(lumf::loadHemisphereLerpLUT(
        data, *btf, *spectral, ImageOrigin(ImageOrigin::TOP_LEFT), nullptr));
    EXPECT_EQ(cachedLuts(*btf), nullptr);
    // Without chunk lookup operator the interpolators are made, but no matrix.
    EXPECT_FALSE(lumf::loadHemisphereLerpLUT(data, *btf, *lumf::resource::ColorSpec::sRGB_E(),
        ImageOrigin(ImageOrigin::TOP_LEFT), nullptr));
    // A refused load does not reset the record: the view count stays filled in while the color
    // matrix is still zero. Only the return value tells whether the record is complete.
    EXPECT_EQ(data.numViews, 8u);
    EXPECT_EQ(data.colorMatrix, ov::ColorMatrix::zero());
}

TEST(HemisphereLoaders, DecorrelatingTransformGivesColorMatrix)
{
    DirectionTablesFixture f(true);
    LumfChunkedDataNode* btf = f.representation("btf", 0);
    ASSERT_NE(btf, nullptr);
    addFactorChunks(*btf, { 1 });
    // An identity transform stores XYZ, so the matrix undoes sRGB's.
    const float identity[] = { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
    // The transform is stored as a flat list of nine. An identity reads the same by rows and by
    // columns, so this test does not settle the storage order.
    const std::uint64_t nine = 9;
    btf->writeData("DecorrelatingTransform", identity, H5T_NATIVE_FLOAT, sizeof(float), 1, &nine);
    HemisphereLerpLUTData data = smallLutData();
    ASSERT_TRUE(lumf::loadHemisphereLerpLUT(data, *btf, *lumf::resource::ColorSpec::sRGB_E(),
        ImageOrigin(ImageOrigin::TOP_LEFT), nullptr));
    // The color matrix takes XYZ to RGB, so applied after rgbToXyz it must give the identity, up
    // to float rounding.
    const ov::ColorMatrix product
        = data.colorMatrix * lumf::resource::TrichromaticSpace::sRGB_EqualEnergy().rgbToXyz;
    for (std::size_t row = 0; row < 3; ++row)
        for (std::size_t col = 0; col < 3; ++col)
            EXPECT_NEAR(product(row, col), row == col ? 1.0f : 0.0f, 1e-4f) << row << col;
}

TEST(HemisphereInterpolatorBuild, TablesAreFoundUnderLowerCaseAndInInfo)
{
    DirectionTablesFixture f;
    // Both representations must yield the same six samples, wherever their table is kept.
    for (std::size_t index : { 2u, 3u }) {
        ScatteredDataInterpolator interpolator;
        interpolator.resolution = 16;
        lumf::buildHemisphereInterpolator(
            *f.representation("btf", index), "Views", interpolator, nullptr);
        EXPECT_EQ(interpolator.samples.size(), 6u) << index;
        EXPECT_FALSE(interpolator.cells.empty()) << index;
    }
}

TEST(HemisphereInterpolatorBuild, UnusableAngleColumnsLeaveInterpolatorUnchanged)
{
    DirectionTablesFixture f;
    // "Views" without "Theta"; "Views" of no rows; no "Views" at all.
    const std::pair<const char*, std::size_t> cases[]
        = { { "tables", 3 }, { "tables", 5 }, { "tables", 2 } };
    for (const auto& [materialName, index] : cases) {
        ScatteredDataInterpolator interpolator;
        interpolator.resolution = 16;
        // One cell and one row serve as markers: an interpolator that was cleared or rebuilt would
        // no longer have exactly one of each and no samples.
        interpolator.cells.push_back({ { 1, 2, 3 }, { 0.5f, 0.25f, 0.25f } });
        interpolator.rows.push_back({ 0, 1, 0 });
        lumf::buildHemisphereInterpolator(
            *f.representation(materialName, index), "Views", interpolator, nullptr);
        EXPECT_EQ(interpolator.cells.size(), 1u) << index;
        EXPECT_EQ(interpolator.rows.size(), 1u) << index;
        EXPECT_TRUE(interpolator.samples.empty()) << index;
    }
    // This table is not skipped quietly like the ones above: the exception of a variant holding
    // another type reaches the caller.
    ScatteredDataInterpolator interpolator;
    EXPECT_THROW(lumf::buildHemisphereInterpolator(
                     *f.representation("tables", 4), "Views", interpolator, nullptr),
        std::bad_variant_access);
}

TEST(PcaFactorReaders, FullMatrixKeepsTheLastChunkOfEachChannel)
{
    DirectionTablesFixture f(true);
    LumfChunkedDataNode* dfmf = f.representation("btf", 0);
    ASSERT_NE(dfmf, nullptr);
    // Five records to start with show that the reader fits the vector to the channel count, here
    // 2.
    std::vector<PcaFactorMatrices> out(5);
    EXPECT_FALSE(lumf::readFullMatrixFactors(*dfmf, out)); // no channels
    addFactorChunks(*dfmf, { 2, 1 });
    ASSERT_TRUE(lumf::readFullMatrixFactors(*dfmf, out));
    ASSERT_EQ(out.size(), 2u);
    // Channel 0 has chunks 0 and 1 and a single record, so the later chunk replaces the earlier:
    // the record holds 2, not 1. Channel 1 holds 11.
    expectChunk(out[0], 0, 1);
    expectChunk(out[1], 1, 0);
}

TEST(PcaFactorReaders, PerViewRecordsAreChannelPlusChunkTimesChannels)
{
    DirectionTablesFixture f(true);
    LumfChunkedDataNode* dpvf = f.representation("btf", 1);
    ASSERT_NE(dpvf, nullptr);
    addFactorChunks(*dpvf, { 4, 4, 4 });
    std::vector<PcaFactorMatrices> out;
    ASSERT_TRUE(lumf::readPerViewFactors(4, *dpvf, out));
    ASSERT_EQ(out.size(), 12u);
    // With three channels, record 7 is channel 1 + chunk 2 * 3, and record 11 is channel 2 + chunk
    // 3 * 3. The file lists the chunks channel by channel, so the reader has to reorder them.
    expectChunk(out[7], 1, 2);
    expectChunk(out[11], 2, 3);
    expectChunk(out[0], 0, 0);
}

TEST(PcaFactorReaders, ChunksInANestedCollectionAreFound)
{
    DirectionTablesFixture f(true);
    LumfChunkedDataNode* dfmf = f.representation("btf", 0);
    LumfChunkedDataNode* dpvf = f.representation("btf", 1);
    ASSERT_NE(dfmf, nullptr);
    ASSERT_NE(dpvf, nullptr);
    // Both representations belong to the material "btf" and both have a chunk "pca_0_0"; separate
    // collections keep the names from clashing.
    addFactorChunks(*dfmf, { 1, 1 }, "PCA");
    addFactorChunks(*dpvf, { 2 }, "PerView");
    std::vector<PcaFactorMatrices> out;
    ASSERT_TRUE(lumf::readFullMatrixFactors(*dfmf, out));
    ASSERT_EQ(out.size(), 2u);
    expectChunk(out[1], 1, 0);
    ASSERT_TRUE(lumf::readPerViewFactors(2, *dpvf, out));
    ASSERT_EQ(out.size(), 2u);
    // The vector is reused and had two records before as well, but its record 1 held 11; a 2 here
    // proves it was overwritten.
    expectChunk(out[1], 0, 1);
}

TEST(PcaFactorReaders, MoreChunksThanViewsIsRefusedBeforeWriting)
{
    DirectionTablesFixture f(true);
    LumfChunkedDataNode* dpvf = f.representation("btf", 1);
    ASSERT_NE(dpvf, nullptr);
    // Channel 1 has five chunks, one more than the four views asked for first. The marker rank 99
    // then shows that the refusal came before the vector was touched.
    addFactorChunks(*dpvf, { 2, 5, 1 });
    std::vector<PcaFactorMatrices> out(1);
    out[0].rank = 99;
    EXPECT_FALSE(lumf::readPerViewFactors(4, *dpvf, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].rank, 99u);
    ASSERT_TRUE(lumf::readPerViewFactors(5, *dpvf, out));
    // Five views of three channels make 15 records although only 8 chunks exist: the size follows
    // from the views, not from the chunks found.
    EXPECT_EQ(out.size(), 15u);
    expectChunk(out[1 + 4 * 3], 1, 4);
}

TEST(PcaFactorReaders, PairWithoutLocationOrDataEndsTheLoad)
{
    DirectionTablesFixture f(true);
    LumfChunkedDataNode* dfmf = f.representation("btf", 0);
    ASSERT_NE(dfmf, nullptr);
    addFactorChunks(*dfmf, { 1, 1 });
    auto* resources = lumf::getMaterialResourcesNodeCreating(*dfmf, false);
    // Only the data node goes; its pair and its location stay listed, so the lookup leads to a
    // node that is no longer there.
    ASSERT_TRUE(resources->removeChild("pca_1_0"));
    std::vector<PcaFactorMatrices> out;
    EXPECT_FALSE(lumf::readFullMatrixFactors(*dfmf, out));
    // Unlike the refusal for too many chunks, this failure comes midway: the vector is already
    // sized and partly filled, so false does not mean it is unchanged.
    ASSERT_EQ(out.size(), 2u);
    expectChunk(out[0], 0, 0); // read before the failure, kept
}
