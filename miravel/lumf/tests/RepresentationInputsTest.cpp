/*
 * Checks how the input child of a representation node is found, made and swapped for another type,
 * and how the search for an enclosing summation climbs the tree. The tests build their trees under
 * a material named "M" in a resource file of their own, so they share no state. Pointers returned
 * by the helpers are compared directly to tell a node that was kept from one that was made.
 */
#include "MaterialTestSupport.h"
#include "ResourceTestFile.h"

#include <lumf/node/RepresentationInputs.h>
#include <lumf/node/RepresentationNodes.h>

#include <gtest/gtest.h>

namespace lumf {
namespace {

TEST(RepresentationInputs, InputIsMadeAgainForAnotherType)
{
    test::ResourceTestFile file;
    LumfMaterialNode* material = test::addMaterial(file.file(), "M");
    ASSERT_TRUE(material);
    LumfRepresentationNode* filter = test::addRepresentation(
        *material, LumfTransparencyFilterNode::staticTypeKey(), std::nullopt);
    ASSERT_TRUE(filter);
    const std::string svbrdfKey = LumfSvbrdfNode::staticTypeKey();
    const std::string layeringKey = LumfLayeringOperatorNode::staticTypeKey();

    EXPECT_EQ(getInputNode(filter), nullptr);
    // With the create flag off the call is a pure lookup, so a missing input gives null and the
    // filter stays without one.
    EXPECT_EQ(getOrCreateInputNode(filter, false, svbrdfKey), nullptr);
    LumfRepresentationNode* input = getOrCreateInputNode(filter, true, svbrdfKey);
    ASSERT_TRUE(input);
    EXPECT_EQ(input->getName(), "com.orvane.Input");
    EXPECT_EQ(input->getTypeKey(), svbrdfKey);
    EXPECT_EQ(getInputNode(filter), input);
    // Asking again for the type that is already there returns the same node, even with the create
    // flag on.
    EXPECT_EQ(getOrCreateInputNode(filter, true, svbrdfKey), input);

    // Another type key puts a new node in place of the old input. `input` is not used after this
    // call.
    LumfRepresentationNode* replaced = getOrCreateInputNode(filter, true, layeringKey);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->getTypeKey(), layeringKey);
    EXPECT_EQ(getInputNode(filter), replaced);

    // A child of that name that is no representation is not an input.
    LumfRepresentationNode* other = test::addRepresentation(
        *material, LumfTransparencyFilterNode::staticTypeKey(), std::nullopt);
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->createChild("com.orvane.Input", "com.orvane.ResourceCollection", false));
    EXPECT_EQ(getInputNode(other), nullptr);
    EXPECT_EQ(getInputNode(nullptr), nullptr);
}

TEST(RepresentationInputs, EnclosingSummationSkipsTheNodeItself)
{
    test::ResourceTestFile file;
    LumfMaterialNode* material = test::addMaterial(file.file(), "M");
    ASSERT_TRUE(material);
    LumfRepresentationNode* svbrdf
        = test::addRepresentation(*material, LumfSvbrdfNode::staticTypeKey(), std::nullopt);
    ASSERT_TRUE(svbrdf);
    LumfRepresentationNode* filter
        = test::addOperand(*svbrdf, 0, LumfTransparencyFilterNode::staticTypeKey());
    ASSERT_TRUE(filter);
    LumfRepresentationNode* model
        = getOrCreateInputNode(filter, true, LumfGGXSpecularModelNode::staticTypeKey());
    ASSERT_TRUE(model);

    // The chain is `svbrdf`, its operand `filter`, then the input `model`. The search starts at
    // the parent, so `model` passes the filter and ends at `svbrdf`, while `svbrdf` itself has no
    // summation above it and gives null.
    EXPECT_EQ(findEnclosingSummationOperatorNode(model), svbrdf);
    EXPECT_EQ(findEnclosingSummationOperatorNode(filter), svbrdf);
    EXPECT_EQ(findEnclosingSummationOperatorNode(svbrdf), nullptr);
    EXPECT_EQ(findEnclosingSummationOperatorNode(nullptr), nullptr);
}

} // namespace
} // namespace lumf
