/*
 * Checks how a car paint finds or builds the tree of operands below it: a clear coat filter, its
 * multiplication input, a summation and the models inside that. Each getter takes a flag that says
 * whether missing nodes may be made. The tests start from an empty car paint in a fresh file,
 * place operands by hand where order or class matters, and then compare names, node pointers or
 * the whole listed tree.
 */
#include "MaterialTestSupport.h"
#include "ResourceTestFile.h"

#include <lumf/node/CarPaintOperands.h>
#include <lumf/node/RepresentationNodes.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumf {
namespace {

using test::ResourceTestFile;

// Gives null when the material or the representation could not be made, so each test asserts the
// result before using it.
LumfCarpaintNode* addCarPaint(ResourceTestFile& file)
{
    LumfMaterialNode* material = test::addMaterial(file.file(), "Paint");
    return material ? dynamic_cast<LumfCarpaintNode*>(
               test::addRepresentation(*material, LumfCarpaintNode::staticTypeKey(), {}))
                    : nullptr;
}

/// The paths below `node`, depth first in name order, each with its type key.
void listTree(const LumfBaseNode& node, const std::string& prefix, std::vector<std::string>& out)
{
    for (const std::string& name : node.getChildNames()) {
        const LumfBaseNode* child = node.getChild(name);
        // A node is listed before its children, and its name joins their prefix, so every line
        // carries the path from the starting node.
        out.push_back(prefix + name + " " + child->getTypeKey());
        listTree(*child, prefix + name + "/", out);
    }
}

// Paths are relative to `node`, which is not listed itself; the result therefore does not depend
// on where the car paint lies in the file.
std::vector<std::string> tree(const LumfBaseNode& node)
{
    std::vector<std::string> out;
    listTree(node, "", out);
    return out;
}

TEST(CarPaintOperands, LambertModelBuildsTheWholeChain)
{
    ResourceTestFile file;
    LumfCarpaintNode* paint = addCarPaint(file);
    ASSERT_TRUE(paint);
    EXPECT_EQ(paint->getLambertDiffuseModel(false), nullptr);
    EXPECT_EQ(paint->getSummation(false), nullptr);
    // The two failed lookups above must not have left an operands node behind.
    EXPECT_EQ(paint->getNumChildren(), 0u);

    // This single call makes the seven nodes listed below: three enumerations of operands, the
    // filter, its input, the summation and the model.
    LumfLambertDiffuseModelNode* lambert = paint->getLambertDiffuseModel(true);
    ASSERT_TRUE(lambert);
    const std::string operands = "com.orvane.Operands";
    const std::string enumeration = "com.orvane.Enumeration<com.orvane.Representation>";
    EXPECT_EQ(tree(*paint),
        (std::vector<std::string> {
            operands + " " + enumeration,
            operands + "/0 com.orvane.ClearCoatFilter",
            operands + "/0/com.orvane.Input com.orvane.MultiplicationOperator",
            operands + "/0/com.orvane.Input/" + operands + " " + enumeration,
            operands + "/0/com.orvane.Input/" + operands + "/0 com.orvane.SummationOperator",
            operands + "/0/com.orvane.Input/" + operands + "/0/" + operands + " " + enumeration,
            operands + "/0/com.orvane.Input/" + operands + "/0/" + operands
                + "/0 com.orvane.LambertDiffuseModel",
        }));
    LumfClearCoatFilterNode* filter = paint->getClearCoatFilter(false);
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->getVersion(), (LumfVersion { 1, 0, 0 }));
    // Asked again, the same nodes come back and nothing new is made.
    EXPECT_EQ(paint->getLambertDiffuseModel(true), lambert);
    EXPECT_EQ(
        paint->getSummation(false), filter->getInput(false)->getChild(operands)->getChild("0"));
    // A second filter would have become operand 1 here.
    EXPECT_EQ(getOperandsNode(*paint)->getNumChildren(), 1u);
}

TEST(CarPaintOperands, FirstOperandOfItsClassCounts)
{
    ResourceTestFile file;
    LumfCarpaintNode* paint = addCarPaint(file);
    ASSERT_TRUE(paint);
    // The filter is placed behind two operands of another class, so a lookup that just took
    // operand 0 would fail.
    test::addOperand(*paint, 0, LumfLambertDiffuseModelNode::staticTypeKey());
    test::addOperand(*paint, 1, LumfLambertDiffuseModelNode::staticTypeKey());
    auto* onlyFilter = test::addOperand(*paint, 2, LumfClearCoatFilterNode::staticTypeKey());
    EXPECT_EQ(paint->getClearCoatFilter(false), onlyFilter);

    ResourceTestFile other;
    LumfCarpaintNode* twoFilters = addCarPaint(other);
    ASSERT_TRUE(twoFilters);
    test::addOperand(*twoFilters, 0, LumfCarpaintFlakesNode::staticTypeKey());
    auto* first = test::addOperand(*twoFilters, 1, LumfClearCoatFilterNode::staticTypeKey());
    test::addOperand(*twoFilters, 2, LumfLambertDiffuseModelNode::staticTypeKey());
    test::addOperand(*twoFilters, 3, LumfClearCoatFilterNode::staticTypeKey());
    // Filters stand at 1 and 3. The lower index wins, and since one exists the permission to
    // create goes unused.
    EXPECT_EQ(twoFilters->getClearCoatFilter(true), first);
    // Flakes are searched among the car paint's own operands, beside the filter and not below it.
    EXPECT_EQ(twoFilters->getOrCreateFlakesNode(false),
        getRepresentationByIndex(getOperandsNode(*twoFilters), 0));
}

TEST(CarPaintOperands, FlakesComeLastAndInputReplacesOtherClass)
{
    ResourceTestFile file;
    LumfCarpaintNode* paint = addCarPaint(file);
    ASSERT_TRUE(paint);
    test::addOperand(*paint, 0, LumfLambertDiffuseModelNode::staticTypeKey());
    LumfCarpaintFlakesNode* flakes = paint->getOrCreateFlakesNode(true);
    ASSERT_TRUE(flakes);
    // A new operand takes the next free index: the Lambert model holds 0, so the flakes get 1 and
    // the filter made afterwards gets 2. Operands already there keep their names.
    EXPECT_EQ(flakes->getName(), "1");

    LumfClearCoatFilterNode* filter = paint->getClearCoatFilter(true);
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->getName(), "2");
    // Puts a summation where the filter expects a multiplication. A plain lookup treats the wrong
    // class as no input, while a lookup that may create puts a multiplication in its place under
    // the same name.
    ASSERT_TRUE(
        filter->createChild("com.orvane.Input", LumfSummationOperatorNode::staticTypeKey(), false));
    EXPECT_EQ(filter->getInput(false), nullptr);
    LumfMultiplicationOperatorNode* input = filter->getInput(true);
    ASSERT_TRUE(input);
    EXPECT_EQ(filter->getChild("com.orvane.Input"), input);
}

TEST(CarPaintOperands, ReadOnlyFileMakesNothing)
{
    ResourceTestFile file;
    ASSERT_TRUE(addCarPaint(file));
    file.reopen(true);
    // The car paint is fetched anew from the reopened file; the node that addCarPaint returned
    // belonged to the file as it was opened before.
    auto* paint = dynamic_cast<LumfCarpaintNode*>(file.file().getRepresentation("Paint", 0));
    ASSERT_TRUE(paint);
    EXPECT_EQ(paint->getLambertDiffuseModel(true), nullptr);
    EXPECT_EQ(paint->getOrCreateFlakesNode(true), nullptr);
    // Both refused requests needed an operands node first, so this also shows that no part of the
    // chain was made before they gave up.
    EXPECT_EQ(paint->getNumChildren(), 0u);
}

} // namespace
} // namespace lumf
