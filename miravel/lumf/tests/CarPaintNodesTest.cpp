/*
 * Checks what car paint representations report: their size, flake patches, measured directions,
 * specular lobes, and the model nodes reached through their operands. Expected values come from
 * the material "paint" of a read-only fixture, in which representation 0 has both flakes and
 * operands and representation 1 has neither. Tests that need a new or an oddly shaped node build
 * one in a writable ResourceTestFile instead.
 */
#include "MaterialTestSupport.h"
#include "ModelNodesFixture.h"
#include "ResourceTestFile.h"

#include <lumf/node/CarPaintOperands.h>
#include <lumf/node/RepresentationNodes.h>

#include <hdf5.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace lumf {
namespace {

using test::ModelNodesFixture;
using test::ResourceTestFile;
using Directions = std::vector<LumfCarpaintFlakesNode::Direction>;

// The numbers after each text are width and height in mm, then width and height in pixels. A size
// is the SynthSize count times the extent of one patch: case 0 gives 4 * 2.5 = 10 mm, 4 * 48 = 192
// and 3 * 32 = 96 pixels; case 2 gives 5 * 1.5 = 7.5 mm, 2 * 4 = 8 and 5 * 8 = 40 pixels.
TEST(CarPaintNodes, SizesFromTheFlakesElseTheInfo)
{
    // Representation index in the fixture's material "paint", and its size.
    const std::vector<test::SizeCase> cases = {
        { 0, "SynthSize (4, 3), patches 48 x 32, 2.5 mm wide, no patch height in mm", 10, 66, 192,
            96 },
        { 1, "no flakes: mm from the info, no pixels", 12, 13, 0, 0 },
        { 2, "SynthSize (2, 5) stored as halves, patches 4 x 8, 1.5 mm high", 12, 7.5f, 8, 40 },
    };
    ModelNodesFixture fixture;
    test::expectSizes(fixture, "paint", cases);
}

TEST(CarPaintNodes, FlakePatches)
{
    ModelNodesFixture fixture;
    const auto* paint = fixture.representation<LumfCarpaintNode>("paint", 0);
    ASSERT_TRUE(paint);
    EXPECT_EQ(fixture.representation<LumfCarpaintNode>("paint", 1)->getFlakesNode(), nullptr);
    const LumfCarpaintFlakesNode* flakes = paint->getFlakesNode();
    ASSERT_TRUE(flakes);
    EXPECT_EQ(flakes->getNumPatches(), 100u);
    EXPECT_EQ(flakes->getPatchHeight(), 32u);
    EXPECT_EQ(flakes->getPatchWidth(), 48u);
    EXPECT_EQ(flakes->getPatchChannels(), 3u);

    // The fixture numbers the values in storage order, modulo 65521.
    const std::uint64_t patchSize = 32 * 48 * 3;
    // Room for two patches of 4608 values each. Reading from patch 10 starts at value 46080, and
    // the checks below take the first value, one inside the second patch and the very last, so a
    // wrong offset or a short read shows.
    std::vector<std::uint16_t> buffer(2 * patchSize);
    ASSERT_TRUE(flakes->readPatches(10, 2, buffer.data()));
    for (const std::uint64_t k : { std::uint64_t(0), patchSize + 7, 2 * patchSize - 1 })
        EXPECT_EQ(buffer[k], (10 * patchSize + k) % 65521) << k;
    // Patches run from 0 to 99, so two patches from 99 on overrun by one, and the whole read is
    // refused instead of being cut short.
    EXPECT_FALSE(flakes->readPatches(99, 2, buffer.data()));

    // A flakes node without four-dimensional patches.
    ResourceTestFile file;
    LumfMaterialNode* material = test::addMaterial(file.file(), "Paint");
    ASSERT_TRUE(material);
    auto* created = dynamic_cast<LumfCarpaintNode*>(
        test::addRepresentation(*material, LumfCarpaintNode::staticTypeKey(), {}));
    LumfCarpaintFlakesNode* empty = created ? created->getOrCreateFlakesNode(true) : nullptr;
    ASSERT_TRUE(empty);
    const std::uint64_t flat[] = { 4, 5 };
    const std::uint16_t values[20] = {};
    // The type is followed by the bytes per value and then the number of dimensions. The dataset
    // exists and holds 20 values, so the zeros below come from its rank and not from its absence.
    ASSERT_TRUE(empty->writeData("Patches", values, H5T_NATIVE_UINT16, 2, 2, flat));
    EXPECT_EQ(empty->getNumPatches(), 0u);
    EXPECT_EQ(empty->getPatchChannels(), 0u);
    EXPECT_FALSE(empty->readPatches(0, 1, buffer.data()));
}

TEST(CarPaintNodes, DirectionsAreWholeTriplesOnly)
{
    ModelNodesFixture fixture;
    const auto* full = fixture.representation<LumfCarpaintNode>("paint", 0);
    const auto* halves = fixture.representation<LumfCarpaintNode>("paint", 2);
    ASSERT_TRUE(full && halves);
    // The filler shows that a read replaces what the vector held instead of appending to it.
    Directions directions { { 9, 9, 9 } };
    // "Lights" holds 7 values: the seventh belongs to no direction.
    EXPECT_TRUE(full->getFlakesNode()->readLightDirections(directions));
    // 7 / 3 leaves two whole triples.
    EXPECT_EQ(directions, (Directions { { 0, 1, 2 }, { 3, 4, 5 } }));
    EXPECT_TRUE(full->getFlakesNode()->readViewDirections(directions));
    EXPECT_EQ(directions, (Directions { { 0, 0.5f, 1 }, { 1.5f, 2, 2.5f } }));
    // Two values make no direction; a missing dataset makes none and fails.
    EXPECT_TRUE(halves->getFlakesNode()->readViewDirections(directions));
    EXPECT_TRUE(directions.empty());
    // Filled again, since the vector is empty by now and a failed read that left it alone would go
    // unnoticed.
    directions = { { 9, 9, 9 } };
    EXPECT_FALSE(halves->getFlakesNode()->readLightDirections(directions));
    EXPECT_TRUE(directions.empty());
}

// The count covers locations that lead nowhere, so an index below it is no promise: a caller has
// to check the result of getSpecularLobe for each lobe. On failure the three outputs keep their
// former values.
TEST(CarPaintNodes, SpecularLobesOfTheCookTorranceModel)
{
    ModelNodesFixture fixture;
    const auto* paint = fixture.representation<LumfCarpaintNode>("paint", 0);
    ASSERT_TRUE(paint);
    // Five locations, whether they resolve or not.
    EXPECT_EQ(paint->getNumSpecularLobes(), 5u);
    // No lobe of the fixture checked here holds -1, so an output that was not set can be told
    // apart.
    float a = -1, b = -1, c = -1;
    ASSERT_TRUE(paint->getSpecularLobe(0, a, b, c));
    EXPECT_FLOAT_EQ(a, 0.1f);
    EXPECT_FLOAT_EQ(b, 0.2f);
    EXPECT_FLOAT_EQ(c, 0.3f);
    ASSERT_TRUE(paint->getSpecularLobe(1, a, b, c));
    EXPECT_EQ(std::vector<float>({ a, b, c }), std::vector<float>({ 1, 2, 3 }));
    // Two values, a location naming nothing, an empty one, one past the end.
    for (const std::size_t index : { 2u, 3u, 4u, 5u }) {
        a = b = c = -1;
        EXPECT_FALSE(paint->getSpecularLobe(index, a, b, c)) << index;
        EXPECT_EQ(std::vector<float>({ a, b, c }), std::vector<float>({ -1, -1, -1 })) << index;
    }
    const auto* bare = fixture.representation<LumfCarpaintNode>("paint", 1);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->getNumSpecularLobes(), 0u);
    EXPECT_FALSE(bare->getSpecularLobe(0, a, b, c));
}

TEST(CarPaintNodes, ModelAndTabulatedBrdfAreFoundOrMadeOnRequest)
{
    ModelNodesFixture fixture;
    auto* paint = fixture.representation<LumfCarpaintNode>("paint", 0);
    auto* bare = fixture.representation<LumfCarpaintNode>("paint", 1);
    ASSERT_TRUE(paint && bare);
    LumfSummationOperatorNode* summation = paint->getSummation(false);
    ASSERT_TRUE(summation);
    EXPECT_EQ(paint->getCookTorranceModel(false),
        getRepresentationByIndex(getOperandsNode(*summation), 1));
    // Asking for creation does no harm in a read-only file as long as the node is there: the
    // search comes first and finds operand 1 of the filter's input.
    EXPECT_EQ(paint->getTabulatedBrdf(true),
        getRepresentationByIndex(
            getOperandsNode(*paint->getClearCoatFilter(false)->getInput(false)), 1));
    // The fixture is read-only: asked to create, the bare car paint stays bare.
    EXPECT_EQ(bare->getCookTorranceModel(true), nullptr);
    EXPECT_EQ(bare->getTabulatedBrdf(true), nullptr);
    EXPECT_EQ(bare->getChild("com.orvane.Operands"), nullptr);

    ResourceTestFile file;
    LumfMaterialNode* material = test::addMaterial(file.file(), "Paint");
    ASSERT_TRUE(material);
    auto* created = dynamic_cast<LumfCarpaintNode*>(
        test::addRepresentation(*material, LumfCarpaintNode::staticTypeKey(), {}));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->getCookTorranceModel(false), nullptr);
    // A lookup that may not create must not leave the upper part of the chain behind either.
    EXPECT_EQ(created->getNumChildren(), 0u);
    LumfCookTorranceSpecularModelNode* model = created->getCookTorranceModel(true);
    ASSERT_TRUE(model);
    // Read from the left, the path passes the clear coat filter (operand 0), its input, the
    // summation (operand 0 of the input) and ends at the model (operand 0 of the summation). The
    // one call made all of them.
    EXPECT_EQ(model->getPath(),
        "/com.orvane.Materials/Paint/com.orvane.Representations/0/com.orvane.Operands/0/"
        "com.orvane.Input/com.orvane.Operands/0/com.orvane.Operands/0");
    // Builds on the filter and input that the call for the model made; only the last step of the
    // path is new.
    LumfTabulatedBrdfNode* brdf = created->getTabulatedBrdf(true);
    ASSERT_TRUE(brdf);
    // After the summation, as the input's last operand.
    EXPECT_EQ(brdf->getPath(),
        "/com.orvane.Materials/Paint/com.orvane.Representations/0/com.orvane.Operands/0/"
        "com.orvane.Input/com.orvane.Operands/1");
    // Compares pointers: a repeated request has to hand back the node made before, whether or not
    // it may create.
    EXPECT_EQ(created->getCookTorranceModel(true), model);
    EXPECT_EQ(created->getTabulatedBrdf(false), brdf);
}

} // namespace
} // namespace lumf
