/*
 * Checks how the number of lobes of a representation is found, how its "Lobes" operator is looked
 * up or made, and how a Ward model's variant follows from its lobe data. Each test builds
 * representations in an OperatorTestFile, attaches operators of different kinds under "Lobes", and
 * asks the free functions of lumf for the result. The kind of operator matters throughout: lookup
 * operators are counted and returned, arithmetic ones are searched for lookups below them, and
 * chunk lookups do not count.
 */
#include "OperatorTestFile.h"

#include <lumf/node/ResourceOperatorEditing.h>

#include <gtest/gtest.h>

#include <cstdint>

using lumf::LumfArithmeticResourceOperatorNode;
using lumf::LumfBaseNode;
using lumf::LumfChunkLookupOperatorNode;
using lumf::LumfRepresentationNode;
using lumf::LumfResourceLookupOperatorNode;
using lumf::LumfResourceOperatorNode;
using lumf::test::OperatorTestFile;

namespace {

using OperandsNode = lumf::LumfEnumerationNode<LumfResourceOperatorNode, lumf::LumfBaseNode>;

/// A lookup operator with `count` locations as operand `index` of `op`.
void addLookupOperand(LumfBaseNode& op, const std::string& index, std::size_t count)
{
    // The first operand makes the Operands node; later ones find it and add their own child, so
    // `index` must differ between calls on one operator.
    LumfBaseNode* operands = op.getChild("com.orvane.Operands");
    if (!operands)
        operands = op.createChild("com.orvane.Operands", OperandsNode::staticTypeKey(), false);
    ASSERT_NE(operands, nullptr);
    LumfBaseNode* lookup
        = operands->createChild(index, LumfResourceLookupOperatorNode::staticTypeKey(), false);
    ASSERT_NE(lookup, nullptr);
    // Only the number of locations matters for the count, so they may all be the same string.
    lookup->writeStringListData("ResourceLocations", std::vector<std::string>(count, "L"));
}

} // namespace

TEST(Lobes, CarPaintsCountTheLocationsOfTheirLobesOperator)
{
    OperatorTestFile file;
    // Car paints have no fallback of 1: without an operator the count is 0.
    LumfRepresentationNode& none = file.addRepresentation("com.orvane.Carpaint");
    EXPECT_EQ(lumf::getNumLobes(none), 0) << "no lobes operator";

    LumfRepresentationNode& lookup = file.addRepresentation("com.orvane.Carpaint");
    file.addOperator(lookup, "Lobes", { "a", "b" });
    EXPECT_EQ(lumf::getNumLobes(lookup), 2);

    LumfRepresentationNode& arithmetic = file.addRepresentation("com.orvane.Carpaint");
    auto& sum = file.addOperator<LumfArithmeticResourceOperatorNode>(arithmetic, "Lobes");
    EXPECT_EQ(lumf::getNumLobes(arithmetic), 0) << "no lookup operator below";
    // Operands with 2 and 3 locations must give 3; adding them up would give 5, and taking the
    // first alone 2.
    addLookupOperand(sum, "0", 2);
    addLookupOperand(sum, "1", 3);
    EXPECT_EQ(lumf::getNumLobes(arithmetic), 3) << "the most of any lookup below";
    // The operator directly under "Lobes" is returned, not a lookup found below it.
    EXPECT_EQ(lumf::getLobesResourceOperator(arithmetic), &sum);

    LumfRepresentationNode& chunked = file.addRepresentation("com.orvane.Carpaint");
    file.addOperator<LumfChunkLookupOperatorNode>(chunked, "Lobes", { "a" });
    EXPECT_EQ(lumf::getNumLobes(chunked), 0) << "another operator";

    // A stored class decides, not the type key.
    LumfRepresentationNode& carPaint2 = file.addRepresentation("com.orvane.Svbrdf");
    // By its type key this representation would read NumLobes and fall back to 1; the stored class
    // makes it count the four locations instead.
    carPaint2.writeStringData("RepresentationClass", L"CarPaint2");
    file.addOperator(carPaint2, "Lobes", { "a", "b", "c", "d" });
    EXPECT_EQ(lumf::getNumLobes(carPaint2), 4);
}

TEST(Lobes, OtherClassesReadNumLobesWithOneAsFallback)
{
    OperatorTestFile file;
    LumfRepresentationNode& plain = file.addRepresentation("com.orvane.Svbrdf");
    file.addOperator(plain, "Lobes", { "a", "b" });
    // The two locations under "Lobes" are ignored for this class; the 1 is the fallback while
    // NumLobes is absent.
    EXPECT_EQ(lumf::getNumLobes(plain), 1);
    const std::int32_t four = 4;
    const std::uint64_t one = 1;
    plain.writeData("NumLobes", &four, H5T_NATIVE_INT32, sizeof four, 1, &one);
    EXPECT_EQ(lumf::getNumLobes(plain), 4);
}

TEST(Lobes, LobesLookupNodeIsFoundOrMadeOnlyAsALookupOperator)
{
    OperatorTestFile file;
    LumfRepresentationNode& model = file.addRepresentation("com.orvane.GGXSpecularModel");
    EXPECT_EQ(lumf::getLobesLookupNode(model, false), nullptr);
    EXPECT_EQ(model.getResourcesChild(), nullptr) << "nothing made without create";
    LumfResourceLookupOperatorNode* made = lumf::getLobesLookupNode(model, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getPath(),
        "/com.orvane.Materials/m/com.orvane.Representations/0/com.orvane.Resources/Lobes");
    // Once made, the node is found without create, and it is the same object, not a second one.
    EXPECT_EQ(lumf::getLobesLookupNode(model, false), made);

    LumfRepresentationNode& other = file.addRepresentation("com.orvane.Carpaint");
    file.addOperator<LumfArithmeticResourceOperatorNode>(other, "Lobes");
    // Asking to create does not replace an operator of another kind: the call gives null and the
    // arithmetic operator stays in place.
    EXPECT_EQ(lumf::getLobesLookupNode(other, true), nullptr) << "an arithmetic one is kept";
    EXPECT_NE(lumf::getLobesResourceOperator(other), nullptr);

    file.reopen(true);
    auto* readOnly
        = file.file().getNodeByPath("/com.orvane.Materials/m/com.orvane.Representations/1");
    ASSERT_NE(readOnly, nullptr);
    EXPECT_EQ(lumf::getLobesLookupNode(*readOnly, true), nullptr);
}

TEST(Lobes, WardModelSelectsCovarianceByTheShapeOfItsLobes)
{
    struct Case {
        const char* what;
        std::vector<std::uint64_t> shape;
        bool lookup;
        bool covariance;
    };
    // The covariance variant needs three axes with 3 values in the third. { 2, 3 } also ends in 3
    // but has only two axes, and the last case repeats the shape of the first, so there the
    // operator kind alone decides.
    const Case cases[] = {
        { "three values in the third axis", { 2, 2, 3 }, true, true },
        { "four values in the third axis", { 2, 2, 4 }, true, false },
        { "two axes", { 2, 3 }, true, false },
        { "not a lookup operator", { 2, 2, 3 }, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new file for each case, since each stores its data under the same name, "WardLobes".
        OperatorTestFile file;
        file.addData("WardLobes", c.shape);
        // The cast to a reference throws if the type key did not yield a Ward node, so the test
        // cannot go on with a wrong type.
        auto& ward = dynamic_cast<lumf::LumfWardSpecularModelNode&>(
            file.addRepresentation("com.orvane.WardSpecularModel"));
        if (c.lookup)
            file.addOperator(ward, "Lobes", { "WardLobes" });
        else
            file.addOperator<LumfChunkLookupOperatorNode>(ward, "Lobes", { "WardLobes" });
        const auto variant = lumf::getWardModelVariant(ward);
        EXPECT_EQ(variant.has_value(), c.covariance);
        if (variant) {
            EXPECT_EQ(*variant, lumf::WardModelVariant::Covariance);
        }
    }
}
