/*
 * Checks the flake lookup and the two readers that fill a FlakeBtf. The first tests build records
 * in memory and compare lookupFlakeBtf with texels worked out by hand; the next write a scratch
 * material file, read it back through readFromNode and look at the stacks, counts and error texts;
 * the last feeds readFromItem a representation item built in memory. Patches mostly carry values
 * that identify them, so a wrong row, layer or axis order shows up as a wrong number.
 */
#include "CarPaint2Fixture.h"

#include <miravel/cpa2/FlakeBtf.h>

#include <lumf/MaterialFileError.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/LumfResourceItem.h>
#include <lumf/resource/Resource.h>
#include <miravel/brdf/ClearCoatModels.h>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace MIRAVEL::cpa2 {
namespace {

using test::CarPaint2File;
using test::errorOf;
using test::up;

// --- record -------------------------------------------------------------------------------

TEST(Cpa2FlakeBtf, EmptyRecordLooksUpBlackAndRecordsWithoutAnglesWriteZeros)
{
    FlakeBtf empty;
    empty.makeEmpty(3);
    // 7 is a marker: a channel the lookup does not write keeps it, so a 0 proves that black was
    // written.
    float out[3] = { 7.0f, 7.0f, 7.0f };
    lookupFlakeBtf(empty, out, up, up, 0.3f, 0.6f, lumf::ImageOrigin(), nullptr, 1.0f, up);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[2], 0.0f);

    // A record read without "NumThetaF" and with an empty table, and one
    // whose first row has no patches: both would divide by zero.
    struct Case {
        const char* name;
        std::uint64_t numThetaF;
        std::uint64_t firstDepth;
    };
    const Case cases[] = { { "no flake angles", 0, 1 }, { "empty first stack", 4, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlakeBtf flakes;
        flakes.numThetaF = c.numThetaF;
        flakes.numThetaI = 4;
        // The stacks are filled with ones, so an output of 0 cannot come from sampling them. With
        // depth 0 a stack has no elements and the fill loop does nothing.
        flakes.patches.assign(2, PatchStack(2, 2, c.firstDepth, 2));
        for (PatchStack& stack : flakes.patches)
            for (std::uint64_t i = 0; i < stack.getElementCount(); ++i)
                stack.getData()[i] = Imath::half(1.0f);
        float values[2] = { 7.0f, 7.0f };
        lookupFlakeBtf(flakes, values, up, up, 0.3f, 0.6f, lumf::ImageOrigin(), nullptr, 1.0f, up);
        // A first stack without texels has no channels to write.
        const float expected = c.firstDepth > 0 ? 0.0f : 7.0f;
        EXPECT_EQ(values[0], expected);
        EXPECT_EQ(values[1], expected);
    }
}

/// A record of one row of two 4 x 4 single-channel layers whose texel
/// (x, y) of layer k holds 10 k + 4 y + x (exact in half precision).
FlakeBtf rampRecord()
{
    // Neighbouring texels differ by 1 in x and by 4 in y, and the layers by 10, so texel (2, 3)
    // holds 14 in layer 0 and 24 in layer 1.
    FlakeBtf flakes;
    flakes.numThetaF = 4;
    flakes.numThetaI = 4;
    flakes.maxThetaF = 2;
    flakes.maxThetaI = 1;
    flakes.patches.assign(1, PatchStack(4, 4, 2, 1));
    for (std::uint64_t k = 0; k < 2; ++k)
        for (std::uint64_t y = 0; y < 4; ++y)
            for (std::uint64_t x = 0; x < 4; ++x)
                flakes.patches[0](x, y, k, 0) = Imath::half(float(10 * k + 4 * y + x));
    return flakes;
}

TEST(Cpa2FlakeBtf, PositionsTileAndFlipAsTheOriginsSay)
{
    // A = B = n: theta_h = theta_d = 0, so layer 0 of row 0 and none of row
    // 1 (absent) with weights (1, 0): the texel itself. Row 0 takes no
    // offset since NumThetaI is not below NumThetaF.
    const FlakeBtf flakes = rampRecord();
    const lumf::ImageOrigin top(EImageOriginBase::TOP_LEFT);
    const lumf::ImageOrigin bottom(EImageOriginBase::BOTTOM_LEFT);
    struct Case {
        const char* name;
        float u;
        float v;
        lumf::ImageOrigin origin;
        float expected;
    };
    // The expected value is spelled 4 * y + x so that the texel can be read off: 4 * 3 + 2 is
    // texel (2, 3) of layer 0, value 14.
    const Case cases[] = {
        // v = -0.1: t = floor(0.1) = 0 even, u + 0.5 = 0.6 -> x 2; y floor(-0.4) mod 4 = 3.
        { "even tile shifts u", 0.1f, -0.1f, top, 4 * 3 + 2 },
        // v = 0.6: t = floor(-0.6) = -1 odd, trunc(0.1) = 0 -> v mirrored: y floor(-2.4) = -3 -> 1.
        { "odd tile mirrors v", 0.1f, 0.6f, top, 4 * 1 + 0 },
        // u = 1.3: trunc 1 mod 3 != 0 -> u mirrored: x floor(-5.2) = -6 -> 2; y floor(2.4) = 2.
        { "odd tile mirrors u", 1.3f, 0.6f, top, 4 * 2 + 2 },
        // An unset origin never flips.
        { "unset origin", 0.1f, -0.1f, lumf::ImageOrigin(), 4 * 3 + 2 },
        // Flipped: t = floor(v) = floor(-0.1) = -1 odd, u stays (trunc 0), v := 0.1,
        // w = -v = -0.1 -> y 3; x floor(0.4) = 0.
        { "other origin flips", 0.1f, -0.1f, bottom, 4 * 3 + 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // -1 lies outside the ramp, whose values run from 0 to 25, so an unwritten result cannot
        // match.
        float out = -1.0f;
        lookupFlakeBtf(flakes, &out, up, up, c.u, c.v, c.origin, nullptr, 1.0f, up);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(Cpa2FlakeBtf, FlakeAnglesBlendNeighbouringLayers)
{
    // A = B tilted by pi/16: theta_d = 0 and, with NumThetaF 4, a_h = 0.5,
    // half of layer 0 and half of layer 1 at texel (2, 3).
    const FlakeBtf flakes = rampRecord();
    // pi / 16 gives half a step with NumThetaF 4, so a step is pi / 8 wide and the direction lies
    // midway between layers 0 and 1.
    const float angle = 3.14159265f / 16.0f;
    const float tilted[3] = { std::sin(angle), 0.0f, std::cos(angle) };
    float out = -1.0f;
    lookupFlakeBtf(
        flakes, &out, tilted, tilted, 0.1f, -0.1f, lumf::ImageOrigin(), nullptr, 1.0f, up);
    EXPECT_NEAR(out, 0.5f * 14.0f + 0.5f * 24.0f, 1e-4f);

    // A non-refractive coat scales by its transmission of the pair.
    const auto coat = std::make_shared<brdf::NonRefractiveCCTModel>();
    float coated = -1.0f;
    lookupFlakeBtf(
        flakes, &coated, tilted, tilted, 0.1f, -0.1f, lumf::ImageOrigin(), coat, 1.5f, up);
    // The coat is evaluated on copies of the direction, and its transmission times the uncoated
    // result is the expected value, so this checks the scaling and not the coat model itself.
    float l[3] = { tilted[0], tilted[1], tilted[2] };
    float v[3] = { tilted[0], tilted[1], tilted[2] };
    EXPECT_NEAR(coated, out * coat->evaluate(up, 1.5f, l, v), 1e-5f);
}

// --- node reader --------------------------------------------------------------------------

TEST(Cpa2FlakeBtf, LookupTableRowsStopAtTheFirstNegativeEntry)
{
    CarPaint2File file;
    file.linkColorSpec();
    auto* owner = file.addOperand<lumf::LumfSummationOperatorNode>(
        *file.material->getRepresentationsNode(true), "com.orvane.SummationOperator");
    ASSERT_TRUE(owner);
    // Rows [3, 5, -1, 2] and [-1, 0, 1, 2].
    lumf::LumfFlakesBtfNode* node
        = file.addFlakes(*owner, 6, 2, 3, 3, { 3, 5, -1, 2, -1, 0, 1, 2 }, 2);
    test::writeInt(*node, "NumThetaF", 4);
    node->writeStringData("Type", L"thetafi");

    FlakeBtf flakes;
    flakes.readFromNode(node, nullptr);
    EXPECT_EQ(flakes.maxThetaI, 2u);
    EXPECT_EQ(flakes.maxThetaF, 4u);
    ASSERT_EQ(flakes.patches.size(), 2u);
    // Row 0 keeps entries 3 and 5; its last entry, 2, comes after the -1 and is not read. Row 1
    // starts with -1 and so has no layers, though its stack still exists.
    EXPECT_EQ(flakes.patches[0].getDepth(), 2u);
    EXPECT_EQ(flakes.patches[1].getDepth(), 0u);
    EXPECT_EQ(flakes.patches[0].getWidth(), 3u);
    EXPECT_EQ(flakes.patches[0].getHeight(), 2u);
    EXPECT_EQ(flakes.patches[0].getChannels(), 3u);
    // The indices are x, y, layer, channel. (2, 1) with channel 2 is the last value of layer 0, so
    // 3.5 there shows that the layer was filled to its end; layer 1 starts with 5.5 from patch 5.
    EXPECT_EQ(float(flakes.patches[0](2, 1, 0, 2)), CarPaint2File::patchValue(3));
    EXPECT_EQ(float(flakes.patches[0](0, 0, 1, 0)), CarPaint2File::patchValue(5));
    // NumThetaF 4 is not below the 4 columns and stays; the missing
    // NumThetaI is below the 2 rows and becomes 4.
    EXPECT_EQ(flakes.numThetaF, 4u);
    EXPECT_EQ(flakes.numThetaI, 4u);
    // The fixture stores no origin on the patches, so the reader's default comes through, while
    // the colour spec is found through the link on the resource collection.
    EXPECT_EQ(flakes.textureOrigin.value(), EImageOriginBase::TOP_LEFT);
    ASSERT_TRUE(flakes.colorSpec);
    EXPECT_EQ(flakes.colorSpec->name, lumf::resource::ColorSpec::sRGB_E()->name);
}

TEST(Cpa2FlakeBtf, CountsBelowTheTableExtentsBecomeTwiceThem)
{
    struct Case {
        std::int32_t numThetaF;
        std::uint64_t expected;
    };
    // The table has 1 row and 6 columns. 4 is below 6 and becomes 12, 7 is kept, and -3 reads as 0
    // and so also becomes 12.
    const Case cases[] = { { 4, 12 }, { 7, 7 }, { -3, 12 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numThetaF);
        CarPaint2File file;
        auto* owner = file.addOperand<lumf::LumfSummationOperatorNode>(
            *file.material->getRepresentationsNode(true), "com.orvane.SummationOperator");
        lumf::LumfFlakesBtfNode* node = file.addFlakes(*owner, 1, 1, 1, 1, { 0, 0, 0, 0, 0, 0 }, 1);
        test::writeInt(*node, "NumThetaF", c.numThetaF);
        test::writeInt(*node, "NumThetaI", 1);
        FlakeBtf flakes;
        flakes.readFromNode(node, nullptr);
        EXPECT_EQ(flakes.maxThetaF, 6u);
        EXPECT_EQ(flakes.numThetaF, c.expected);
        EXPECT_EQ(flakes.numThetaI, 1u);
    }
}

TEST(Cpa2FlakeBtf, MalformedFlakeNodesFailWithTheirMessages)
{
    // A null type means that no "Type" is written, which the reader accepts;
    // threeDimensionalPatches false replaces the first patch's data by a two-axis array.
    struct Case {
        const char* name;
        std::vector<std::int32_t> table;
        std::uint64_t rows;
        const char* type;
        bool threeDimensionalPatches;
        const char* expected;
    };
    const Case cases[] = {
        { "entry past the locations", { 0, 1, 9 }, 1, nullptr, true, "Missing patch data!" },
        { "other type", { 0 }, 1, "HalfDiffIsotropicNonreciprocal", true,
            "Only ThetaFI type supported" },
        { "empty type", { 0 }, 1, "", true, "Only ThetaFI type supported" },
        { "patch data of two axes", { 0 }, 1, nullptr, false,
            "Unexpected dimensions of data property" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CarPaint2File file;
        auto* owner = file.addOperand<lumf::LumfSummationOperatorNode>(
            *file.material->getRepresentationsNode(true), "com.orvane.SummationOperator");
        lumf::LumfFlakesBtfNode* node = file.addFlakes(*owner, 2, 2, 2, 1, c.table, c.rows);
        if (c.type)
            node->writeStringData("Type", std::wstring(c.type, c.type + std::strlen(c.type)));
        // patch0 is the first location, from which the reader takes the patch size, so this fails
        // before the table is read.
        if (!c.threeDimensionalPatches)
            test::writeHalves(
                *file.resources->getChild("patch0"), "Data", { 1, 1, 1, 1 }, { 2, 2 });
        FlakeBtf flakes;
        EXPECT_EQ(errorOf([&] { flakes.readFromNode(node, nullptr); }), c.expected);
    }

    // Without the data lookup the node's own "Data" must be five-dimensional.
    CarPaint2File file;
    // A flakes operand made without addFlakes has no lookup, which sends the reader to the node's
    // own "Data": first absent, then with three axes.
    auto* owner = file.addOperand<lumf::LumfSummationOperatorNode>(
        *file.material->getRepresentationsNode(true), "com.orvane.SummationOperator");
    auto* node = file.addOperand<lumf::LumfFlakesBtfNode>(
        *owner, lumf::LumfFlakesBtfNode::staticTypeKey());
    FlakeBtf flakes;
    EXPECT_EQ(errorOf([&] { flakes.readFromNode(node, nullptr); }),
        "Unexpected dimensions of data property");
    test::writeHalves(*node, "Data", std::vector<float>(8, 1.0f), { 2, 2, 2 });
    EXPECT_EQ(errorOf([&] { flakes.readFromNode(node, nullptr); }),
        "Unexpected dimensions of data property");
    // Extents whose product overflows are refused before anything is made.
    const std::uint64_t huge = std::uint64_t(1) << 40;
    // The axes are row, column, height, width, channels. 2^40 * 2^40 is 2^80, beyond 64 bits, so a
    // plain product would wrap to 0 and pass a size limit.
    const std::uint64_t shape[] = { 1, 1, huge, huge, 3 };
    const std::uint64_t chunk[] = { 1, 1, 1, 1, 1 };
    ASSERT_TRUE(node->writeData(
        "Data", nullptr, H5T_NATIVE_UINT16, sizeof(std::uint16_t), 5, shape, chunk));
    EXPECT_EQ(errorOf([&] { flakes.readFromNode(node, nullptr); }),
        "Unexpected dimensions of data property");
}

TEST(Cpa2FlakeBtf, FiveDimensionalDataKeepsPatchesUpToTheFirstBlackOne)
{
    CarPaint2File file;
    auto* owner = file.addOperand<lumf::LumfSummationOperatorNode>(
        *file.material->getRepresentationsNode(true), "com.orvane.SummationOperator");
    auto* node = file.addOperand<lumf::LumfFlakesBtfNode>(
        *owner, lumf::LumfFlakesBtfNode::staticTypeKey());
    ASSERT_TRUE(node);
    // Two rows of four 1 x 2 x 1 patches; row 0: data, data, black, data.
    constexpr std::size_t patchSize = 2;
    // Sixteen values, two per patch. Clearing elements 4 and 5 blackens patch 2 of row 0; patch 3
    // keeps its ones, which shows that data after a black patch is dropped.
    std::vector<float> values(2 * 4 * patchSize, 1.0f);
    std::fill_n(values.begin() + 2 * patchSize, patchSize, 0.0f);
    values[0] = 0.25f;
    // Both passes store the same bits under the same name, once typed half and once as plain
    // 16-bit integers, and must give equal stacks.
    for (const bool typedHalf : { true, false }) {
        SCOPED_TRACE(typedHalf ? "typed half" : "16-bit integers");
        if (typedHalf) {
            test::writeHalves(*node, "Data", values, { 2, 4, 1, 2, 1 });
        } else {
            std::vector<std::uint16_t> bits(values.size());
            lumf::convertFloatsToHalfBits(values.data(), values.size(), bits.data());
            const std::uint64_t shape[] = { 2, 4, 1, 2, 1 };
            ASSERT_TRUE(node->writeData(
                "Data", bits.data(), H5T_NATIVE_UINT16, sizeof(std::uint16_t), 5, shape));
        }
        FlakeBtf flakes;
        flakes.readFromNode(node, nullptr);
        ASSERT_EQ(flakes.patches.size(), 2u);
        EXPECT_EQ(flakes.patches[0].getDepth(), 2u);
        EXPECT_EQ(flakes.patches[1].getDepth(), 4u);
        EXPECT_EQ(flakes.patches[0].getWidth(), 2u);
        EXPECT_EQ(flakes.patches[0].getHeight(), 1u);
        EXPECT_EQ(float(flakes.patches[0](0, 0, 0, 0)), 0.25f);
        EXPECT_EQ(flakes.maxThetaI, 2u);
        EXPECT_EQ(flakes.maxThetaF, 4u);
        // No NumThetaF is stored: it reads as 0, is below the 4 columns and becomes 8.
        EXPECT_EQ(flakes.numThetaF, 8u);
    }
}

TEST(Cpa2FlakeBtf, CraftedTablesAndCountsGiveErrorsOrSafeLookups)
{
    // Seeded, so that a failure repeats: tables naming locations that may
    // not exist, counts of any sign, then lookups anywhere on the surface.
    std::mt19937 random(4317);
    // Patches 0 to 3 exist. An entry from 4 to 7 gives an error if no negative entry comes before
    // it in its row; otherwise it is skipped, so both outcomes can occur.
    std::uniform_int_distribution<std::int32_t> entry(-2, 7);
    std::uniform_int_distribution<std::int32_t> count(-3, 40);
    std::uniform_real_distribution<float> position(-1e6f, 1e6f);
    std::uniform_real_distribution<float> component(-1.0f, 1.0f);
    // Counts the trials that read without an error, so that the test cannot pass with no lookup
    // made.
    int read = 0;
    for (int trial = 0; trial < 12; ++trial) {
        SCOPED_TRACE(trial);
        CarPaint2File file;
        auto* owner = file.addOperand<lumf::LumfSummationOperatorNode>(
            *file.material->getRepresentationsNode(true), "com.orvane.SummationOperator");
        const std::uint64_t rows = 1 + std::uint64_t(trial % 3);
        std::vector<std::int32_t> table(rows * 3);
        for (std::int32_t& value : table)
            value = entry(random);
        lumf::LumfFlakesBtfNode* node = file.addFlakes(*owner, 4, 2, 3, 2, table, rows);
        test::writeInt(*node, "NumThetaF", count(random));
        test::writeInt(*node, "NumThetaI", count(random));
        FlakeBtf flakes;
        const std::string error = errorOf([&] { flakes.readFromNode(node, nullptr); });
        if (!error.empty()) {
            EXPECT_EQ(error, "Missing patch data!");
            continue;
        }
        ++read;
        for (int look = 0; look < 50; ++look) {
            // The third component is made non-negative, which keeps the directions on the side of
            // up; they are not normalised.
            float a[3] = { component(random), component(random), std::fabs(component(random)) };
            float b[3] = { component(random), component(random), std::fabs(component(random)) };
            float out[2] = { 0.0f, 0.0f };
            lookupFlakeBtf(flakes, out, a, b, position(random), position(random),
                lumf::ImageOrigin(EImageOriginBase::BOTTOM_LEFT), nullptr, 1.0f, up);
            // Patch values run from 0.5 to 3.5, and blending them with black for absent layers
            // must stay between 0 and 3.5. A NaN fails these comparisons and is caught too.
            for (const float value : out)
                ASSERT_TRUE(value >= 0.0f && value <= CarPaint2File::patchValue(3)) << value;
        }
    }
    EXPECT_GT(read, 0);
}

// --- item reader --------------------------------------------------------------------------

/// A flakes item whose resource has `components` 1 x 1 single-channel
/// components of value k + 1.
std::unique_ptr<lumf::resource::LumfRepresentationItem> flakesItem(
    std::size_t components, const std::vector<std::int32_t>& table, std::int32_t rows)
{
    auto item = std::make_unique<lumf::resource::LumfRepresentationItem>(7);
    item->setStringParameter("Type", std::wstring(L"ThetaFi"));
    item->getParameters()["MaxThetaI"] = rows;
    // The columns are the table size over the rows: 4 entries in 2 rows give 2. The max avoids a
    // division by zero for rows 0.
    item->getParameters()["MaxThetaF"] = std::int32_t(table.size()) / std::max(rows, 1);
    item->setIntVectorParameter("PatchesLookupTable", table);
    auto resource = boost::make_shared<lumf::resource::Resource>();
    resource->isTexture = true;
    resource->setColorSpec(lumf::resource::ColorSpec::sRGB_E());
    // With components 0 the resource is attached but empty, which the reader reports as "Flakes
    // not found!".
    for (std::size_t k = 0; k < components; ++k) {
        lumf::resource::FloatTexture level(1, 1, 1, 1);
        level.getData()[0] = float(k + 1);
        resource->addComponent(
            boost::make_shared<lumf::resource::LevelList>(lumf::resource::LevelList { level }), {},
            {});
    }
    item->setResourceData(22, resource, nullptr);
    return item;
}

TEST(Cpa2FlakeBtf, ItemsReadThroughTheirTableAndRefuseWhatItCannotReach)
{
    FlakeBtf flakes;
    // The rows are [2, 0] and [-1, 1]. The temporary item lives until the end of the full
    // expression, so the raw pointer stays valid during the call.
    flakes.readFromItem(flakesItem(3, { 2, 0, -1, 1 }, 2).get());
    ASSERT_EQ(flakes.patches.size(), 2u);
    ASSERT_EQ(flakes.patches[0].getDepth(), 2u);
    // Entry 2 selects component 2, which holds 3; the layers follow the order of the table, not
    // that of the components.
    EXPECT_EQ(float(flakes.patches[0](0, 0, 0, 0)), 3.0f);
    EXPECT_EQ(float(flakes.patches[0](0, 0, 1, 0)), 1.0f);
    EXPECT_EQ(flakes.patches[1].getDepth(), 0u);
    EXPECT_EQ(flakes.numThetaF, 4u);

    struct Case {
        const char* name;
        std::size_t components;
        std::vector<std::int32_t> table;
        bool withType;
        const char* expected;
    };
    // Component indices start at 0, so with two components the entry 2 is the first one out of
    // reach.
    const Case cases[] = {
        { "entry past the components", 2, { 0, 2 }, true, "Missing patch data!" },
        { "no type", 1, { 0 }, false, "Only ThetaFI type supported" },
        { "no flakes resource", 0, { 0 }, true, "Flakes not found!" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = flakesItem(c.components, c.table, 1);
        if (!c.withType)
            item->getParameters().erase("Type");
        EXPECT_EQ(errorOf([&] { flakes.readFromItem(item.get()); }), c.expected);
    }
    // A table shorter than MaxThetaI x MaxThetaF.
    auto shortTable = flakesItem(1, { 0, 0 }, 1);
    // Two rows of 2 columns would need 4 entries, but the table has 2.
    shortTable->getParameters()["MaxThetaI"] = 2;
    EXPECT_EQ(errorOf([&] { flakes.readFromItem(shortTable.get()); }), "Missing patch data!");
}

} // namespace
} // namespace MIRAVEL::cpa2
