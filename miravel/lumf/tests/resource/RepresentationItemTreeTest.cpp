/*
 * Checks the in-memory tree of representation items, which hold sub-items and, per semantic key,
 * resource items that are either a lookup or a product of two. The tests build trees by hand, keep
 * the raw pointers returned on insertion and compare many results by address, which shows which
 * item was found and whether it was reused. Layers are numbered in two ways: the index counts the
 * sub-items of a layering from 0 at the bottom, while the selector gives 0 for the top, 1 below
 * it, 2 for the whole and 3 for no layer.
 */
#include "../RepresentationItemTestSupport.h"

#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/LumfMaterialItem.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/RepresentationItemType.h>
#include <lumf/resource/UniformResources.h>

#include <ov/color/Wavelengths.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace lumf::resource {
namespace {

using test::layeringOperator;
using test::specularModel;
using test::svbrdfOperator;
using test::transparencyFilter;

constexpr int multiplication = RepresentationItemType::MultiplicationOperator;

using Lookup = ResourceOperatorTypeBase;

// The caller owns the result and hands it to a parent, then goes on with the raw pointer that
// addSubItem returns.
std::unique_ptr<LumfRepresentationItem> makeVersion1Item(int type)
{
    return std::make_unique<LumfRepresentationItem>(type, LumfVersion { 1, 0, 0 });
}

// The cast is unchecked, so item must be a product whose children are resource items; using the
// result for a child of another kind is undefined behaviour.
const LumfResourceItem* operandOf(const LumfResourceItem& item, std::size_t position)
{
    return static_cast<const LumfResourceItem*>(item.getChild(position));
}

TEST(RepresentationItemTree, SetResourceDataOnAnEmptyKeyBuildsTheProduct)
{
    LumfRepresentationItem item(svbrdfOperator);
    const ResourcePtr a = makeUniformResource(0.5f, 0);
    const ResourcePtr b = makeUniformResource(2.0f, 0);
    // The first argument is the data and the second the factor, and the product stores them the
    // other way round: b becomes child 0 and a becomes child 1.
    const LumfResourceItem* product = item.setResourceData(DiffuseColor, a, b);
    ASSERT_TRUE(product);
    EXPECT_EQ(product->getKind().value(), Lookup::Mul);
    EXPECT_EQ(product->getParent(), &item);
    ASSERT_EQ(product->getNumChildren(), 2u);
    EXPECT_EQ(operandOf(*product, 0)->getKind().value(), Lookup::Lookup);
    EXPECT_EQ(operandOf(*product, 0)->getResource(), b);
    EXPECT_EQ(operandOf(*product, 1)->getResource(), a);
    EXPECT_EQ(operandOf(*product, 1)->getParent(), product);

    // The same shape is reused: the items stay, the data is swapped in.
    const_cast<LumfResourceItem*>(operandOf(*product, 0))->setEnabled(false);
    const ResourcePtr c = makeUniformResource(0.1f, 0);
    // With data c and factor a, child 0 now holds a and child 1 holds c. Child 0 was disabled just
    // before, so the last check shows that new data switches an operand on again.
    EXPECT_EQ(item.setResourceData(DiffuseColor, c, a), product);
    EXPECT_EQ(operandOf(*product, 0)->getResource(), a);
    EXPECT_EQ(operandOf(*product, 1)->getResource(), c);
    EXPECT_TRUE(operandOf(*product, 0)->getEnabledFlag());

    // A single resource replaces the product by a lookup.
    const LumfResourceItem* single = item.setResourceData(DiffuseColor, c, nullptr);
    EXPECT_EQ(single->getKind().value(), Lookup::Lookup);
    EXPECT_EQ(single->getResource(), c);
    EXPECT_EQ(item.getNumResources(), 1u);
}

TEST(RepresentationItemTree, SetResourceDataReusesALookupAsNewData)
{
    LumfRepresentationItem item(svbrdfOperator);
    LumfResourceItem* lookup = item.setResourceItem(
        SpecularAmount, LumfResourceItem::create(makeUniformResource(0.3f, 1)));
    // The location and the disabled flag are set so that the checks below can see both being reset
    // when the same lookup item takes new data.
    lookup->setResourceLocations({ "Resources/amount" });
    lookup->setEnabled(false);
    const ResourcePtr a = makeUniformResource(0.7f, 1);
    EXPECT_EQ(item.setResourceData(SpecularAmount, a, nullptr), lookup);
    EXPECT_EQ(lookup->getResource(), a);
    EXPECT_TRUE(lookup->getEnabledFlag());
    EXPECT_TRUE(lookup->getResourceLocations().empty());

    // Only a factor: the same as the factor alone.
    const ResourcePtr b = makeUniformResource(0.9f, 1);
    EXPECT_EQ(item.setResourceData(SpecularAmount, nullptr, b), lookup);
    EXPECT_EQ(lookup->getResource(), b);
}

TEST(RepresentationItemTree, InsertAndRemoveChildTolerateIndexesBeyondTheEnd)
{
    LumfRepresentationItem item(svbrdfOperator);
    auto* first = item.addSubItem(makeVersion1Item(3));
    auto* second = item.addSubItem(makeVersion1Item(specularModel));
    // With two sub-items present, index 7 is past the end, so the item is appended at position 2
    // and is not rejected.
    auto* appended = item.insertChild(makeVersion1Item(5), 7);
    ASSERT_EQ(item.getNumSubItems(), 3u);
    EXPECT_EQ(item.getSubItem(2), appended);
    EXPECT_EQ(appended->getParent(), &item);
    auto* front = item.insertChild(makeVersion1Item(22), 0);
    EXPECT_EQ(item.getSubItem(0), front);
    // A null child is refused with a null result and adds nothing: the count below is still 4,
    // from two added, one appended and one put in front.
    EXPECT_EQ(item.insertChild(nullptr, 0), nullptr);

    item.removeChild(5);
    EXPECT_EQ(item.getNumSubItems(), 4u);
    item.removeChild(0);
    EXPECT_EQ(item.getSubItem(0), first);
    EXPECT_EQ(item.getSubItem(1), second);

    item.setResourceItem(DiffuseColor, LumfResourceItem::create(makeUniformResource(1.0f, 0)));
    EXPECT_TRUE(item.hasResource(DiffuseColor));
    item.removeResource(SpecularAmount);
    item.removeResource(DiffuseColor);
    EXPECT_FALSE(item.hasResource(DiffuseColor));
    EXPECT_EQ(item.getNumChildren(), 3u);
}

TEST(RepresentationItemTree, TypeSearchesWalkThePreOrder)
{
    // svbrdf( mul( mul(a, b), c ), specular inside a sub-item of a sub-item )
    LumfRepresentationItem top(svbrdfOperator);
    auto* outer = top.addSubItem(makeVersion1Item(multiplication));
    auto* inner = outer->addSubItem(makeVersion1Item(multiplication));
    inner->addSubItem(makeVersion1Item(3));
    auto* deepModel = inner->addSubItem(makeVersion1Item(specularModel));
    outer->addSubItem(makeVersion1Item(3));

    EXPECT_EQ(top.findItemsOfType(multiplication),
        (std::vector<LumfRepresentationItem*> { outer, inner }));
    EXPECT_EQ(
        top.findItemsOfType(specularModel), (std::vector<LumfRepresentationItem*> { deepModel }));
    // findChild looks at direct children, so the specular model three levels down is not found,
    // just as with hasChildOfType and false. containsItemType searches the subtree and counts the
    // item itself, which is why it finds the svbrdf type that only top has.
    EXPECT_EQ(top.findChild(multiplication), outer);
    EXPECT_EQ(top.findChild(specularModel), nullptr);
    EXPECT_FALSE(top.hasChildOfType(specularModel, false));
    EXPECT_TRUE(top.hasChildOfType(specularModel, true));
    EXPECT_TRUE(top.containsItemType(specularModel));
    EXPECT_TRUE(top.containsItemType(svbrdfOperator));
    EXPECT_FALSE(top.containsItemType(layeringOperator));
}

TEST(RepresentationItemTree, LayerSelectorsFollowTheLayerCount)
{
    struct Case {
        std::size_t layers;
        std::vector<int> selectors;
    };
    // Selectors are listed from the bottom sub-item up. Three layers give { 1, 1, 0 }: the top one
    // has 0 and both below it have 1, so a selector does not identify a layer once there are more
    // than two.
    const Case cases[] = { { 3, { 1, 1, 0 } }, { 2, { 1, 0 } }, { 1, { 0 } }, { 0, {} } };
    for (const Case& c : cases) {
        LumfRepresentationItem layering(layeringOperator);
        for (std::size_t layer = 0; layer < c.layers; ++layer)
            layering.addSubItem(makeVersion1Item(svbrdfOperator));
        EXPECT_EQ(layering.getLayerSelectors(), c.selectors) << c.layers;
        EXPECT_EQ(layering.getNumLayers(), c.layers);
        // For three layers, selector 0 gives sub-item 2 and selector 1 gives sub-item 1, the one
        // next to the top, not the bottom. The conditions also keep the unsigned c.layers - 1 and
        // c.layers - 2 from wrapping when there are too few layers.
        EXPECT_EQ(
            layering.selectLayer(0), c.layers > 0 ? layering.getSubItem(c.layers - 1) : nullptr);
        EXPECT_EQ(
            layering.selectLayer(1), c.layers > 1 ? layering.getSubItem(c.layers - 2) : nullptr);
        EXPECT_EQ(layering.selectLayer(2), &layering);
        EXPECT_EQ(layering.selectLayer(3), nullptr);
    }
    const LumfRepresentationItem single(svbrdfOperator);
    EXPECT_EQ(single.getLayerSelectors(), (std::vector<int> { 0 }));
    EXPECT_EQ(single.getNumLayers(), 1u);
}

// A filter has no layer until something is put inside it. With one layer, index 0 and selector 0
// name the same item, and 1 finds nothing either way.
TEST(RepresentationItemTree, WithoutLayeringTheLayerLiesInsideFilters)
{
    LumfRepresentationItem filter(transparencyFilter);
    EXPECT_EQ(filter.getLayer(0), nullptr);
    auto* model = filter.addSubItem(makeVersion1Item(svbrdfOperator));
    EXPECT_EQ(filter.getLayer(0), model);
    EXPECT_EQ(filter.selectLayer(0), model);
    EXPECT_EQ(filter.getLayer(1), nullptr);
    EXPECT_EQ(filter.selectLayer(1), nullptr);
}

TEST(RepresentationItemTree, ResourcesKnowTheirLayer)
{
    // layering( bottom svbrdf( specular ), top svbrdf )
    LumfRepresentationItem layering(layeringOperator);
    auto* bottom = layering.addSubItem(makeVersion1Item(svbrdfOperator));
    auto* bottomModel = bottom->addSubItem(makeVersion1Item(specularModel));
    auto* top = layering.addSubItem(makeVersion1Item(svbrdfOperator));
    auto* inModel = bottomModel->setResourceItem(
        SpecularAmount, LumfResourceItem::create(makeUniformResource(0.2f, 1)));
    auto* onTop
        = top->setResourceItem(SvbrdfAlpha, LumfResourceItem::create(makeUniformResource(0.4f, 1)));
    auto* onLayering = layering.setResourceItem(
        DiffuseColor, LumfResourceItem::create(makeUniformResource(0.6f, 0)));

    EXPECT_EQ(getLayerSelector(inModel), 1);
    EXPECT_EQ(getLayerSelector(onTop), 0);
    EXPECT_EQ(getLayerSelector(onLayering), 3); // on no layer: the layering itself
    // An item without a parent is on no layer. The owner returned by create() is a temporary that
    // lives to the end of the full expression, so the raw pointer is still valid during the call.
    EXPECT_EQ(getLayerSelector(LumfResourceItem::create(nullptr).get()), 3);
    EXPECT_EQ(getLayerIndex(bottomModel), 0);
    EXPECT_EQ(getLayerIndex(top), 1);
    EXPECT_EQ(getLayerIndex(&layering), -1);
    EXPECT_EQ(getRootRepresentation(bottomModel), &layering);
    EXPECT_EQ(getEnclosingRootRepresentation(inModel), &layering);
    EXPECT_EQ(getEnclosingRootRepresentation(nullptr), nullptr);

    // The map key pairs the layer index with the semantic key. With true, the alpha on the top
    // svbrdf is listed as TransparencyAlpha, with false it keeps SvbrdfAlpha; the other two
    // entries are listed under the keys they were set with.
    const auto byLayer = collectResourcesByLayer(&layering, true);
    const std::map<std::pair<int, int>, LumfResourceItem*> expected {
        { { -1, DiffuseColor }, onLayering },
        { { 0, SpecularAmount }, inModel },
        { { 1, TransparencyAlpha }, onTop },
    };
    EXPECT_EQ(byLayer, expected);
    EXPECT_EQ(collectResourcesByLayer(&layering, false).count({ 1, SvbrdfAlpha }), 1u);
}

TEST(RepresentationItemTree, LocationsAreClearedThroughTheWholeSubtree)
{
    LumfRepresentationItem top(svbrdfOperator);
    auto* model = top.addSubItem(makeVersion1Item(specularModel));
    auto* product = model->setResourceData(
        SpecularAmount, makeUniformResource(0.5f, 1), makeUniformResource(2.0f, 1));
    static_cast<LumfResourceItem*>(product->getChild(1))->setResourceLocations({ "a" });
    top.setResourceItem(DiffuseColor, LumfResourceItem::create(makeUniformResource(1.0f, 0)))
        ->setResourceLocations({ "b", "c" });

    // Clearing starts at the given item and goes down through products, so child 1 of the product
    // loses "a", while the resource on top, outside this subtree, keeps its two locations.
    clearResourceLocations(model);
    EXPECT_TRUE(
        static_cast<LumfResourceItem*>(product->getChild(1))->getResourceLocations().empty());
    EXPECT_EQ(top.findResource(DiffuseColor, false)->getResourceLocations().size(), 2u);
    clearResourceLocations(&top);
    EXPECT_TRUE(top.findResource(DiffuseColor, false)->getResourceLocations().empty());
}

ResourcePtr makeColor(const ColorSpecPtr& spec)
{
    const ResourcePtr colour = makeUniformResourceFromValues(
        std::vector<float>(spec->getNumChannels(), 0.5f), RepresentationParameterTypeBase::Color);
    colour->setColorSpec(spec);
    return colour;
}

TEST(RepresentationItemTree, SpectralUseNeedsEveryOtherColourCanonical)
{
    const ov::VectorXf wavelengths
        = ov::getRegularWavelengths(400.0f, 700.0f, ov::WavelengthCount(4));
    const ColorSpecPtr spectral = ColorSpec::makeSpectral(wavelengths, "spectral");
    const ColorSpecPtr rgb = ColorSpec::sRGB_E();
    // The mixed rows below rest on this: if sRGB_E were canonical, spectral and rgb together would
    // be expected to give true.
    ASSERT_FALSE(rgb->isCanonical(true));

    struct Case {
        const char* name;
        std::vector<ColorSpecPtr> diffuseAndSpecular;
        bool withExampleSpectra;
        bool expected;
    };
    // At least one colour must be spectral, and one that is not canonical blocks the result unless
    // example spectra are set. Both orders of spectral and rgb are listed so that the answer
    // cannot hang on which colour is visited first. Example spectra alone are not enough, as the
    // rgb-only row shows.
    const Case cases[] = {
        { "one spectral, the rest no colour", { spectral }, false, true },
        { "two spectral", { spectral, spectral }, false, true },
        { "spectral and rgb", { spectral, rgb }, false, false },
        { "rgb before spectral", { rgb, spectral }, false, false },
        { "spectral and rgb with example spectra", { spectral, rgb }, true, true },
        { "rgb only", { rgb }, true, false },
        { "no colour", {}, false, false },
    };
    for (const Case& c : cases) {
        LumfMaterialItem material("M");
        if (c.withExampleSpectra) {
            ov::SpectrumArray examples;
            examples.wavelengths = wavelengths;
            examples.values = ov::RowMajorMatrixXf::Constant(1, wavelengths.size(), 0.5f);
            material.setExampleSpectra(examples);
        }
        auto* top = material.addRepresentation(makeVersion1Item(svbrdfOperator));
        top->setResourceItem(SvbrdfAlpha,
            LumfResourceItem::create(
                makeUniformResource(1.0f, RepresentationParameterTypeBase::Alpha)));
        const int keys[] = { DiffuseColor, SpecularColor };
        auto* model = top->addSubItem(makeVersion1Item(specularModel));
        for (std::size_t i = 0; i < c.diffuseAndSpecular.size(); ++i)
            model->setResourceItem(
                keys[i], LumfResourceItem::create(makeColor(c.diffuseAndSpecular[i])));
        EXPECT_EQ(usesSpectralResources(top), c.expected) << c.name;
    }
}

TEST(RepresentationItemTree, SizesReachEveryResourceOfEverySubItem)
{
    LumfRepresentationItem top(svbrdfOperator);
    auto* model = top.addSubItem(makeVersion1Item(specularModel));
    const ResourcePtr own = makeUniformResource(1.0f, RepresentationParameterTypeBase::Alpha);
    const ResourcePtr factor = makeUniformResource(0.5f, RepresentationParameterTypeBase::Alpha);
    const ResourcePtr data = makeUniformResource(0.25f, RepresentationParameterTypeBase::Alpha);
    // Putting data and factor in a product on the sub-item tests that sizes pass through both
    // levels, not just to resources held directly by top.
    top.setResourceItem(SvbrdfAlpha, LumfResourceItem::create(own));
    model->setResourceData(SpecularAmount, data, factor);

    top.setWidthMM(10.0);
    top.setHeightMM(20.0);
    for (const ResourcePtr& resource : { own, factor, data }) {
        EXPECT_EQ(resource->widthMM, 10.0);
        EXPECT_EQ(resource->heightMM, 20.0);
    }
    EXPECT_EQ(top.getMaxSizeMM(), (SizeMM { 10.0, 20.0 }));
    EXPECT_EQ(top.getMinSizeMM(), (SizeMM { 10.0, 20.0 }));
    // Without resources the maximum is 0 and the minimum DBL_MAX, the neutral start values of such
    // a search, so callers must not take the minimum for a real size.
    const LumfRepresentationItem empty(svbrdfOperator);
    EXPECT_EQ(empty.getMaxSizeMM(), (SizeMM { 0.0, 0.0 }));
    EXPECT_EQ(empty.getMinSizeMM(), (SizeMM { DBL_MAX, DBL_MAX }));
}

} // namespace
} // namespace lumf::resource
