/*
 * Builds trees of resource items in memory and checks their evaluation, hashing, comparison,
 * copying and queries. An arithmetic item folds the resources of its enabled operands, while a
 * leaf hands out the resource it holds. Leaves share resources by pointer, so the checks compare
 * pointers to tell a shared resource from a copy, and compare values to see that shared operands
 * were not changed. The order of steps matters within a test, because switching an item off or
 * changing its kind affects the checks after it.
 */
#include "ResourceTestSupport.h"

#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/LumfResourceItem.h>

#include <miravel/utils/Texture.h>

#include <ov/color/EigenTypes.h>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <vector>

namespace lumf::resource {
namespace {

using test::alphaType;
using test::firstValue;
using test::makeLevels;
using test::makeTexture;
using test::makeTextureResource;
using test::makeUniformAlpha;

ResourceOperatorType kindOf(ResourceOperatorType::value_type value)
{
    return ResourceOperatorType(value);
}

// Makes a square single-channel texture of `size` pixels a side, with one level and the same value
// in each pixel. A depth above 1 makes it layered, which the refusal test relies on.
ResourcePtr texture(
    std::uint64_t size, double widthMM, double heightMM, float value, std::uint64_t depth = 1)
{
    return boost::make_shared<Resource>(makeTextureResource(
        { makeLevels({ makeTexture(
            size, size, 1, [value](auto, auto, auto, auto) { return value; }, depth) }) },
        alphaType, widthMM, heightMM));
}

/// An item of `kind` over leaves sharing `resources`.
std::unique_ptr<LumfResourceItem> operatorOver(
    ResourceOperatorType::value_type kind, const std::vector<ResourcePtr>& resources)
{
    // A null entry in `resources` becomes a leaf without a resource, which is still a child and
    // still takes an index.
    auto item = std::make_unique<LumfResourceItem>(kindOf(kind));
    for (const ResourcePtr& resource : resources)
        item->addChild(LumfResourceItem::create(resource));
    return item;
}

// `index` counts all children, disabled and empty ones included, unlike a position in
// getOperands(). The child must exist, as the result is dereferenced without a check.
LumfResourceItem& operandAt(const LumfResourceItem& item, std::size_t index)
{
    return *static_cast<LumfResourceItem*>(item.getChild(index));
}

TEST(ResourceItemEvaluation, SubtractionFoldsLeftToRightOnOneCopy)
{
    const std::vector<ResourcePtr> abc { makeUniformAlpha(10.0f), makeUniformAlpha(3.0f),
        makeUniformAlpha(2.0f) };
    // The fold gives (10 - 3) - 2 = 5; grouping from the right would give 10 - (3 - 2) = 9.
    const auto sub = operatorOver(ResourceOperatorType::Sub, abc);

    bool copied = false;
    const ResourcePtr result = sub->computeResource(false, &copied);
    ASSERT_TRUE(result);
    EXPECT_FLOAT_EQ(firstValue(*result), 5.0f);
    EXPECT_TRUE(copied);
    for (const ResourcePtr& operand : abc)
        EXPECT_NE(result, operand);
    // The shared operands are read, never written.
    EXPECT_FLOAT_EQ(firstValue(*abc[0]), 10.0f);
    EXPECT_FLOAT_EQ(firstValue(*abc[1]), 3.0f);
    EXPECT_FLOAT_EQ(firstValue(*abc[2]), 2.0f);

    // Asking for a copy of an already copied result copies nothing more: the
    // answer is again a new object holding the same value.
    const ResourcePtr again = sub->computeResource(true, &copied);
    EXPECT_TRUE(copied);
    EXPECT_NE(again, result);
    EXPECT_FLOAT_EQ(firstValue(*again), 5.0f);
}

TEST(ResourceItemEvaluation, CopyFlagOnALeaf)
{
    const ResourcePtr resource = makeUniformAlpha(0.5f);
    const auto leaf = LumfResourceItem::create(resource);
    // The flag starts with the opposite of the expected answer, so the check fails if the call
    // does not set it.
    bool copied = true;
    EXPECT_EQ(leaf->computeResource(false, &copied), resource);
    EXPECT_FALSE(copied);
    const ResourcePtr copy = leaf->computeResource(true, &copied);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, resource);
    EXPECT_TRUE(copied);
    EXPECT_FLOAT_EQ(firstValue(*copy), 0.5f);
    // The pointer for the answer is optional.
    EXPECT_EQ(leaf->computeResource(), resource);
}

TEST(ResourceItemEvaluation, NothingEnabledGivesNull)
{
    // Five ways to have nothing to evaluate: all operands off, the item itself off, no kind, a
    // leaf without a resource, and no operands.
    const auto allDisabled
        = operatorOver(ResourceOperatorType::Mul, { makeUniformAlpha(2), makeUniformAlpha(3) });
    operandAt(*allDisabled, 0).setEnabled(false);
    operandAt(*allDisabled, 1).setEnabled(false);
    // getEnabledFlag() is the item's own switch, while isEnabled() also needs something enabled
    // below it, which is missing here.
    EXPECT_TRUE(allDisabled->getEnabledFlag());
    EXPECT_FALSE(allDisabled->isEnabled());

    const auto disabledItself = operatorOver(ResourceOperatorType::Add, { makeUniformAlpha(2) });
    disabledItself->setEnabled(false);

    const auto withoutKind = operatorOver(ResourceOperatorType::Add, { makeUniformAlpha(2) });
    withoutKind->setKind(ResourceOperatorType());

    const auto emptyLeaf = LumfResourceItem::create(nullptr);
    const auto noOperands = operatorOver(ResourceOperatorType::Div, {});

    for (const LumfResourceItem* item : { allDisabled.get(), disabledItself.get(),
             withoutKind.get(), emptyLeaf.get(), noOperands.get() }) {
        // A copy is asked for but none can be made, so the flag must be reset from true to false
        // even when the result is null.
        bool copied = true;
        EXPECT_FALSE(item->computeResource(true, &copied));
        EXPECT_FALSE(copied);
    }
}

TEST(ResourceItemEvaluation, SingleEnabledOperandPassesThroughUnchanged)
{
    const ResourcePtr a = makeUniformAlpha(4.0f);
    const auto mul = operatorOver(ResourceOperatorType::Mul, { a, makeUniformAlpha(100.0f) });
    // With the factor 100 switched off nothing is left to multiply, so the very resource `a` comes
    // back and no copy is made. A caller that wants to change the result must ask for a copy.
    operandAt(*mul, 1).setEnabled(false);
    bool copied = true;
    EXPECT_EQ(mul->computeResource(false, &copied), a);
    EXPECT_FALSE(copied);
}

TEST(ResourceItemEvaluation, RefusedCombinationGivesNullAndChangesNothing)
{
    // Layered textures of different depths cannot be matched.
    const ResourcePtr flat = texture(4, 10.0, 10.0, 2.0f);
    const ResourcePtr layered = texture(4, 10.0, 10.0, 3.0f, 2);
    const auto mul = operatorOver(ResourceOperatorType::Mul, { flat, layered });
    // Establishes the precondition on a temporary copy: the resource itself refuses the
    // combination. Otherwise the null below could come from something else.
    ASSERT_FALSE(Resource(*flat).applyOperator(*layered, kindOf(ResourceOperatorType::Mul)));

    bool copied = true;
    EXPECT_FALSE(mul->computeResource(false, &copied));
    EXPECT_FALSE(copied);
    EXPECT_EQ(flat->getDepth(), 1U);
    EXPECT_FLOAT_EQ(firstValue(*flat), 2.0f);
    EXPECT_EQ(layered->getDepth(), 2U);

    // A failing inner operator fails the whole tree, not just its branch.
    auto outer = std::make_unique<LumfResourceItem>(kindOf(ResourceOperatorType::Add));
    outer->addChild(LumfResourceItem::create(makeUniformAlpha(1.0f)));
    // The shallow clone shares the two textures, so the same refusal occurs one level down. The
    // outer sum must give null, not the 1 of its other operand.
    outer->addChild(mul->clone(false));
    EXPECT_FALSE(outer->computeResource());
}

TEST(ResourceItemHash, WrapperWithOneEnabledOperandStandsForIt)
{
    const auto leaf = LumfResourceItem::create(makeUniformAlpha(1.0f));
    auto mul
        = operatorOver(ResourceOperatorType::Mul, { leaf->getResource(), makeUniformAlpha(2.0f) });
    operandAt(*mul, 1).setEnabled(false);

    // The switched-off operand is left out in both modes, so the wrapper reduces to the leaf even
    // without the enabled filter.
    for (const bool onlyEnabled : { true, false }) {
        SCOPED_TRACE(onlyEnabled);
        EXPECT_EQ(mul->computeHash(onlyEnabled), leaf->computeHash(onlyEnabled));
        EXPECT_TRUE(mul->isEquivalent(leaf.get(), onlyEnabled));
        EXPECT_TRUE(leaf->isEquivalent(mul.get(), onlyEnabled));
    }

    // Once the wrapper itself is off it no longer reduces to its operand: evaluating it gives
    // nothing, while the leaf still gives its resource.
    mul->setEnabled(false);
    for (const bool onlyEnabled : { true, false }) {
        SCOPED_TRACE(onlyEnabled);
        EXPECT_NE(mul->computeHash(onlyEnabled), leaf->computeHash(onlyEnabled));
        EXPECT_FALSE(mul->isEquivalent(leaf.get(), onlyEnabled));
        EXPECT_FALSE(leaf->isEquivalent(mul.get(), onlyEnabled));
    }
}

TEST(ResourceItemHash, EquivalenceFollowsResourceIdentityAndShape)
{
    const ResourcePtr a = makeUniformAlpha(1.0f);
    // `b` has the same value as `a` but is another object, so a comparison by value would accept
    // some of the cases below that must be rejected.
    const ResourcePtr b = makeUniformAlpha(1.0f);
    const auto mulAB = operatorOver(ResourceOperatorType::Mul, { a, b });
    const auto mulAB2 = operatorOver(ResourceOperatorType::Mul, { a, b });
    const auto mulBA = operatorOver(ResourceOperatorType::Mul, { b, a });
    const auto addAB = operatorOver(ResourceOperatorType::Add, { a, b });
    const auto leafA = LumfResourceItem::create(a);
    const auto leafB = LumfResourceItem::create(b);
    const auto empty1 = LumfResourceItem::create(nullptr);
    const auto empty2 = LumfResourceItem::create(nullptr);

    struct Case {
        const char* name;
        const LumfResourceItem* x;
        const LumfResourceItem* y;
        bool equivalent;
    };
    const Case cases[] = {
        { "same trees over the same resources", mulAB.get(), mulAB2.get(), true },
        { "operand order", mulAB.get(), mulBA.get(), false },
        { "operation", mulAB.get(), addAB.get(), false },
        { "equal values in distinct resources", leafA.get(), leafB.get(), false },
        { "leaves without resources", empty1.get(), empty2.get(), false },
        { "leaf against operator", leafA.get(), mulAB.get(), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.x->isEquivalent(c.y, true), c.equivalent);
        // The hash is checked in one direction: equivalent trees must hash alike, while different
        // trees may collide.
        if (c.equivalent) {
            EXPECT_EQ(c.x->computeHash(true), c.y->computeHash(true));
        }
    }
    EXPECT_TRUE(empty1->isEquivalent(empty1.get(), true));
    EXPECT_FALSE(leafA->isEquivalent(nullptr, true));
}

TEST(ResourceItemHash, DisabledLeavesCountOnlyWithoutTheEnabledFilter)
{
    const ResourcePtr a = makeUniformAlpha(1.0f);
    const auto enabled = LumfResourceItem::create(a);
    const auto disabled = LumfResourceItem::create(a);
    disabled->setEnabled(false);
    const auto disabledOther = LumfResourceItem::create(makeUniformAlpha(1.0f));
    disabledOther->setEnabled(false);
    // Two disabled leaves differ by their resources only when those count.
    EXPECT_EQ(disabled->computeHash(true), disabledOther->computeHash(true));
    EXPECT_FALSE(disabled->isEquivalent(disabledOther.get(), true));
    EXPECT_NE(disabled->computeHash(false), disabledOther->computeHash(false));
    // The enabled state itself takes part in the comparison: both leaves hold `a`, yet one is on
    // and one is off.
    EXPECT_FALSE(enabled->isEquivalent(disabled.get(), false));
}

TEST(ResourceItemTree, ShallowAndDeepCopies)
{
    const auto mul = operatorOver(
        ResourceOperatorType::Mul, { makeUniformAlpha(2.0f), makeUniformAlpha(3.0f) });
    mul->setResourceLocations({ "x" });
    operandAt(*mul, 1).setEnabled(false);

    // clone(false) makes new items around the same resources; clone(true) copies the resources
    // too. The sameness check compares resource pointers, so it accepts the first and rejects the
    // second.
    const auto shallow = mul->clone(false);
    const auto deep = mul->clone(true);
    EXPECT_TRUE(isSameResourceTree(mul.get(), shallow.get()));
    EXPECT_FALSE(isSameResourceTree(mul.get(), deep.get()));
    ASSERT_EQ(deep->getNumChildren(), 2U);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(operandAt(*shallow, i).getParent(), shallow.get());
        EXPECT_EQ(operandAt(*deep, i).getParent(), deep.get());
        EXPECT_NE(operandAt(*deep, i).getResource(), operandAt(*mul, i).getResource());
        EXPECT_FLOAT_EQ(firstValue(*operandAt(*deep, i).getResource()),
            firstValue(*operandAt(*mul, i).getResource()));
    }
    EXPECT_FALSE(operandAt(*deep, 1).getEnabledFlag());
    EXPECT_EQ(deep->getResourceLocations(), mul->getResourceLocations());
    EXPECT_EQ(deep->getKind(), mul->getKind());

    // Assigning an item to itself keeps it whole.
    mul->assign(*mul, true);
    EXPECT_EQ(mul->getNumChildren(), 2U);
    EXPECT_TRUE(isSameResourceTree(mul.get(), shallow.get()));

    // Trees of different shape or with a leaf switched off are not the same.
    const auto fewer
        = operatorOver(ResourceOperatorType::Mul, { operandAt(*mul, 0).getResource() });
    EXPECT_FALSE(isSameResourceTree(mul.get(), fewer.get()));
    operandAt(*shallow, 0).setEnabled(false);
    EXPECT_FALSE(isSameResourceTree(mul.get(), shallow.get()));
    EXPECT_FALSE(isSameResourceTree(mul.get(), nullptr));
}

TEST(ResourceItemTree, OperandSelection)
{
    auto add = operatorOver(
        ResourceOperatorType::Add, { makeUniformAlpha(1), nullptr, makeUniformAlpha(3) });
    // The children are now 0 with data, 1 without a resource, 2 with data, and 3 with data but
    // switched off.
    auto& disabled = *add->addChild(LumfResourceItem::create(makeUniformAlpha(4)));
    disabled.setEnabled(false);

    EXPECT_EQ(add->getOperands(true),
        (std::vector<LumfResourceItem*> { &operandAt(*add, 0), &operandAt(*add, 2) }));
    // getOperands() leaves out the empty and the disabled child either way; its argument makes a
    // difference once the item itself is off, as shown further down.
    EXPECT_EQ(add->getOperands(false),
        (std::vector<LumfResourceItem*> { &operandAt(*add, 0), &operandAt(*add, 2) }));
    EXPECT_EQ(add->countOperands(true), 2U);
    // Without the filter every enabled operand counts, with data or not.
    EXPECT_EQ(add->countOperands(false), 3U);
    EXPECT_EQ(add->getFirstOperand(false), &operandAt(*add, 0));

    operandAt(*add, 0).setEnabled(false);
    // After child 0 is off, child 1 is the first enabled one but has no data; asking for data with
    // true goes on to child 2.
    EXPECT_EQ(add->getFirstOperand(false), &operandAt(*add, 1));
    EXPECT_EQ(add->getFirstOperand(true), &operandAt(*add, 2));

    add->setEnabled(false);
    EXPECT_TRUE(add->getOperands(true).empty());
    // Child 2 is the one left: 0 and 3 are off and 1 is empty.
    EXPECT_EQ(add->getOperands(false).size(), 1U);
    // Only arithmetic items have operands to select.
    add->setKind(kindOf(ResourceOperatorType::Lookup));
    EXPECT_TRUE(add->getOperands(false).empty());
}

TEST(ResourceItemTree, SizesOverTheOperands)
{
    const auto none = operatorOver(ResourceOperatorType::Mul, {});
    // Without operands the minimum keeps the largest double and the maximum keeps 0, the starting
    // values of the two searches; callers must not take them for real sizes.
    EXPECT_EQ(none->getMinSizeMM(), (SizeMM { DBL_MAX, DBL_MAX }));
    EXPECT_EQ(none->getMaxSizeMM(), (SizeMM { 0.0, 0.0 }));
    EXPECT_EQ(none->getMaxSizePixels(), (PixelExtent { 0, 0 }));
    EXPECT_FALSE(none->isSpatiallyVarying());

    const ResourcePtr small = texture(4, 10.0, 40.0, 1.0f);
    const ResourcePtr large = texture(8, 30.0, 20.0, 1.0f);
    const auto mul
        = operatorOver(ResourceOperatorType::Mul, { small, large, makeUniformAlpha(2.0f) });
    // Each dimension is searched on its own: the width 30 comes from `large` and the height 40
    // from `small`.
    EXPECT_EQ(mul->getMaxSizeMM(), (SizeMM { 30.0, 40.0 }));
    // The uniform operand has no physical size.
    EXPECT_EQ(mul->getMinSizeMM(), (SizeMM { 0.0, 0.0 }));
    EXPECT_EQ(mul->getMaxSizePixels(), (PixelExtent { 8, 8 }));
    EXPECT_TRUE(mul->isTexture());
    EXPECT_TRUE(mul->isSpatiallyVarying());

    // Widths and heights are set through the whole tree.
    mul->setWidthMM(5.0);
    mul->setHeightMM(6.0);
    EXPECT_EQ(mul->getMaxSizeMM(), (SizeMM { 5.0, 6.0 }));
    // Setting a size changes the shared resource objects, so other trees that use them see it as
    // well.
    EXPECT_EQ(small->widthMM, 5.0);
    EXPECT_EQ(large->heightMM, 6.0);
}

TEST(ResourceItemTree, FreeTreeTakesItsTypeFromItsResources)
{
    auto add = std::make_unique<LumfResourceItem>(kindOf(ResourceOperatorType::Add));
    add->addChild(LumfResourceItem::create(nullptr));
    LumfResourceItem* typed = add->addChild(LumfResourceItem::create(makeUniformAlpha(1.0f)));
    EXPECT_EQ(add->getParameterKey(), UnknownResourceSemantic);
    EXPECT_EQ(typed->getParameterKey(), UnknownResourceSemantic);
    EXPECT_EQ(add->getParameterType(), alphaType);
    EXPECT_FALSE(LumfResourceItem::create(nullptr)->getParameterType().isSet());
}

TEST(ResourceItemTree, LocationsAndVersionsOfTheTree)
{
    auto mul
        = operatorOver(ResourceOperatorType::Mul, { makeUniformAlpha(1), makeUniformAlpha(2) });
    operandAt(*mul, 0).setResourceLocations({ "b", "a" });
    operandAt(*mul, 1).setResourceLocations({ "c" });
    // "a" also occurs at the first leaf, and the set holds "z" beforehand: the call adds to the
    // set, merges duplicates and does not clear it.
    mul->setResourceLocations({ "a" });
    std::set<std::string> locations { "z" };
    mul->collectResourceLocations(locations);
    EXPECT_EQ(locations, (std::set<std::string> { "a", "b", "c", "z" }));

    // Uniform alpha values have no colour specification to ask.
    EXPECT_EQ(mul->getRequiredVersion(), (LumfVersion { 0, 0, 0 }));
    EXPECT_EQ(operatorOver(ResourceOperatorType::Mul, {})->getRequiredVersion(),
        (LumfVersion { 0, 0, 0 }));

    // A spectral colour resource needs what its colour specification needs,
    // and the tree the most any of its leaves needs.
    ov::VectorXf wavelengths(3);
    wavelengths << 450.0f, 550.0f, 650.0f;
    const ColorSpecPtr spectral = ColorSpec::makeSpectral(wavelengths, "spectral");
    LumfVersion specVersion { -1, -1, -1 };
    ASSERT_TRUE(spectral->getMinimumVersion(specVersion));
    // The specification must need more than 0.0.0, or the later comparison would pass without the
    // colour leaf having had an effect.
    ASSERT_LT((LumfVersion { 0, 0, 0 }), specVersion);
    const auto colour = boost::make_shared<Resource>(std::vector<float> { 1.0f, 1.0f, 1.0f },
        RepresentationParameterType(RepresentationParameterType::Color));
    colour->setColorSpec(spectral);
    mul->addChild(LumfResourceItem::create(colour));
    EXPECT_EQ(mul->getRequiredVersion(), specVersion);
    EXPECT_TRUE(mul->isSpectral());
}

} // namespace
} // namespace lumf::resource
