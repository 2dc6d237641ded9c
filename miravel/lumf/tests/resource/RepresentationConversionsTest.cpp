/*
 * Exercises two conversions of material item trees: folding a separate Fresnel factor into the
 * colour resource it scales, and turning a filtered SVBRDF into the plain form of format 1.0.
 * Tests build small trees in memory from the helpers below, run a conversion, and then compare
 * parameters, child items and resources. Comparing resource pointers shows whether data was shared
 * or rebuilt, while pixel values show that the arithmetic is right. The Fresnel tests either
 * convert one item with an explicit FresnelProductCache or let premultiplyFresnelInTree walk a
 * tree. The version tests also check that the source tree survives, since convertForVersion hands
 * back a separate tree or null.
 */
#include "../RepresentationItemTestSupport.h"
#include "ResourceTestSupport.h"

#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/RepresentationConversions.h>
#include <lumf/resource/RepresentationItemType.h>

#include <miravel/utils/Texture.h>

#include <ov/color/EigenTypes.h>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cwchar>

#include <memory>
#include <string>
#include <vector>

namespace lumf::resource {
namespace {

using lumf::test::colorType;
using lumf::test::firstValue;
using lumf::test::makeLevels;
using lumf::test::makeTexture;
using lumf::test::makeTextureResource;
using lumf::test::specularModel;
using lumf::test::svbrdfOperator;
using lumf::test::transparencyFilter;

constexpr int diffuseModel = RepresentationItemType::LambertDiffuseModel;
constexpr int transmissionModel = RepresentationItemType::TransmissionModel;
constexpr int displacementFilter = RepresentationItemType::DisplacementFilter;
constexpr int summationOperator = RepresentationItemType::SummationOperator;

const RepresentationParameterType fresnelType(RepresentationParameterType::Fresnel);

/// Distinct values between 0 and 1, as colours take them.
float fractionalPattern(std::uint64_t x, std::uint64_t y, std::uint64_t, std::uint64_t c)
{
    // The step in y is larger than the whole range of x in a 4 x 4 texture, so texels cannot
    // collide: (3, 2, 0, 1) gives 0.1 + 0.03 + 0.2 + 0.001 = 0.331. The third coordinate is
    // ignored, so layers would repeat each other.
    return 0.1f + 0.01f * float(x) + 0.1f * float(y) + 0.001f * float(c);
}

ResourcePtr shared(Resource resource)
{
    return boost::make_shared<Resource>(std::move(resource));
}

ResourcePtr uniform(const std::vector<float>& values, const RepresentationParameterType& type)
{
    // The list holds one value per channel: { 0.5, 0.25, 0.125 } is read back with
    // firstValue(resource, c) for c from 0 to 2.
    return boost::make_shared<Resource>(values, type);
}

ResourcePtr colourTexture()
{
    // Each call builds a new resource. A test that compares pointers has to keep the one it
    // created instead of calling this again.
    return shared(makeTextureResource(
        { makeLevels({ makeTexture(4, 4, 3, fractionalPattern) }) }, colorType, 10.0, 10.0));
}

std::unique_ptr<LumfResourceItem> leaf(const ResourcePtr& resource)
{
    // Two leaves made from one resource are separate items holding the same resource pointer. The
    // sharing test depends on that to get equal trees with distinct nodes.
    return LumfResourceItem::create(resource);
}

std::unique_ptr<LumfResourceItem> product(const ResourcePtr& a, const ResourcePtr& b)
{
    // Builds an operator node with two children, so a colour made this way has to be evaluated
    // before a Fresnel factor can be folded in. The tests use the child count to tell whether the
    // node was collapsed.
    auto mul = std::make_unique<LumfResourceItem>(ResourceOperatorType(ResourceOperatorType::Mul));
    mul->addChild(leaf(a));
    mul->addChild(leaf(b));
    return mul;
}

/// A model item of `type` with a Schlick Fresnel of `variant`, its colour and
/// Fresnel resources under the keys of that type.
struct FresnelModel {
    // The defaults describe an item that qualifies for folding. Tests override fields from the
    // left by aggregate initialisation, so FresnelModel { diffuseModel } changes the type alone
    // and keeps the Schlick1994 variant and the Fresnel flag.
    int type = specularModel;
    std::wstring variant = L"Schlick1994";
    bool fresnel = true;

    // A type other than specularModel gets the transmission keys. The diffuse case therefore
    // stores its colour under TransmissionColor, and the checks find it there through the same
    // method.
    int colourKey() const { return type == specularModel ? SpecularColor : TransmissionColor; }
    int fresnelKey() const { return type == specularModel ? SpecularFresnel : TransmissionFresnel; }

    // Takes ownership of both resource items. Either may be null, in which case the finished item
    // counts no resource for that key.
    std::unique_ptr<LumfRepresentationItem> make(
        std::unique_ptr<LumfResourceItem> colour, std::unique_ptr<LumfResourceItem> factor) const
    {
        auto item = std::make_unique<LumfRepresentationItem>(type, LumfVersion { 1, 1, 0 });
        item->getParameters()["Model"] = std::wstring(L"Phong");
        item->getParameters()["Fresnel"] = fresnel;
        // An empty variant leaves the parameter absent instead of storing an empty string, which
        // is what the "no variant" case needs.
        if (!variant.empty())
            item->getParameters()["FresnelVariant"] = variant;
        item->setResourceItem(colourKey(), std::move(colour));
        item->setResourceItem(fresnelKey(), std::move(factor));
        return item;
    }
};

// Checks the fold for both model types that carry a Fresnel factor. The three input resources are
// shared by the two passes, so a first pass that modified them would also upset the second.
TEST(FresnelPremultiplication, Schlick1994FoldsTheFactorIntoTheColour)
{
    // A product of a texture and a tint, stored under a location of its own.
    const ResourcePtr texture = colourTexture();
    const ResourcePtr tint = uniform({ 0.5f, 0.5f, 0.5f }, colorType);
    const ResourcePtr fresnel = uniform({ 0.5f, 0.25f, 0.125f }, fresnelType);
    for (const FresnelModel& model :
        { FresnelModel { specularModel }, FresnelModel { transmissionModel } }) {
        SCOPED_TRACE(model.type);
        auto item = model.make(product(texture, tint), leaf(fresnel));
        // The item keeps ownership. The raw pointer is held so that the test can later tell an
        // item changed in place from one that was replaced.
        LumfResourceItem* colour = item->findResource(model.colourKey(), false);
        // The location names the data from before the fold, so it must be gone afterwards. The
        // unrelated "Kept" parameter has to survive the same step.
        colour->setResourceLocations({ "Resources/colour" });
        colour->getParameters()["Kept"] = std::int32_t(7);

        FresnelProductCache cache;
        ASSERT_TRUE(item->premultiplyFresnel(cache));

        // The variant changes to its normalized counterpart, and the name it had before is
        // preserved under "FresnelVariantExternal".
        EXPECT_EQ(item->getStringParameter("FresnelVariant"), L"Schlick1994Normalized");
        EXPECT_EQ(item->getStringParameter("FresnelVariantExternal"), L"Schlick1994");
        // The colour item itself became a plain lookup of the product.
        EXPECT_EQ(item->findResource(model.colourKey(), false), colour);
        EXPECT_EQ(colour->getParent(), item.get());
        EXPECT_TRUE(colour->isLookupLeaf());
        EXPECT_TRUE(colour->getEnabledFlag());
        EXPECT_EQ(colour->getNumChildren(), 0u);
        EXPECT_TRUE(colour->getResourceLocations().empty());
        EXPECT_EQ(colour->getParameters().count("Kept"), 1u);
        const ResourcePtr result = colour->getResource();
        ASSERT_TRUE(result);
        // The size comes from the 4 x 4 texture. The uniform tint and Fresnel values are spread
        // over it and do not shrink the result.
        ASSERT_EQ(result->getDimensions(0), (ov::ImageDimensions { 4, 4, 1, 3 }));
        const FloatTexture& values = result->components.front()->front();
        // Every channel has its own Fresnel value. For c = 1 the expected texel is 0.331 * 0.5 *
        // 0.25 = 0.041375.
        for (std::uint64_t c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(
                values(3, 2, 0, c), fractionalPattern(3, 2, 0, c) * 0.5f * firstValue(*fresnel, c));
        // The Fresnel resource stays; shared inputs are not modified.
        EXPECT_EQ(item->findResource(model.fresnelKey(), false)->getResource(), fresnel);
        EXPECT_FLOAT_EQ(
            texture->components.front()->front()(3, 2, 0, 0), fractionalPattern(3, 2, 0, 0));
        EXPECT_FLOAT_EQ(firstValue(*tint), 0.5f);
    }
}

// Covers a factor of one, given explicitly or through the default. No product is needed then, so
// the colour must keep its original resource pointer while the Fresnel resource is removed.
TEST(FresnelPremultiplication, ColoredVariantDropsTheFresnelResource)
{
    // All ones, or no data at all (the default of the Fresnel keys is 1):
    // nothing to fold, but the separate factor still goes.
    const ResourcePtr colour = colourTexture();
    // The disabled item still holds 0.5. If the conversion read that value in spite of the flag,
    // the colour would be halved and no longer be the same resource.
    auto disabledFresnel = [] {
        auto item = leaf(uniform({ 0.5f }, fresnelType));
        item->setEnabled(false);
        return item;
    };
    // The table owns the Fresnel items and hands each one over by move. That is why the array is
    // not const and the loop takes its rows by non-const reference.
    struct Case {
        const char* what;
        int type;
        std::unique_ptr<LumfResourceItem> fresnel;
    };
    Case cases[] = {
        { "specular, all ones", specularModel, leaf(uniform({ 1.0f, 1.0f, 1.0f }, fresnelType)) },
        { "transmission, no data", transmissionModel, disabledFresnel() },
    };
    // The "no data" row amounts to a factor of one only while these defaults are 1, so the test
    // stops here if they change.
    ASSERT_EQ(getResourceSemanticDefault(SpecularFresnel, false), 1.0f);
    ASSERT_EQ(getResourceSemanticDefault(TransmissionFresnel, false), 1.0f);
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FresnelModel model { c.type, L"Schlick1994Colored" };
        auto item = model.make(leaf(colour), std::move(c.fresnel));
        FresnelProductCache cache;
        ASSERT_TRUE(item->premultiplyFresnel(cache));
        EXPECT_EQ(item->getStringParameter("FresnelVariant"), L"Schlick1994ColoredNoSeparateF0");
        EXPECT_EQ(item->getStringParameter("FresnelVariantExternal"), L"Schlick1994Colored");
        EXPECT_FALSE(item->hasResource(model.fresnelKey()));
        EXPECT_EQ(item->findResource(model.colourKey(), false)->getResource(), colour);
    }
}

// A colour item that is present but disabled still qualifies: the semantic default stands in for
// its data. A colour item that is absent does not qualify, as the next test shows.
TEST(FresnelPremultiplication, MissingColourDataTakesTheColourDefault)
{
    const FresnelModel model { specularModel, L"Schlick1994Colored" };
    auto colour = leaf(colourTexture());
    colour->setEnabled(false);
    auto item = model.make(std::move(colour), leaf(uniform({ 0.5f, 0.25f, 0.125f }, fresnelType)));
    FresnelProductCache cache;
    ASSERT_TRUE(item->premultiplyFresnel(cache));
    const ResourcePtr result = item->findResource(SpecularColor, false)->getResource();
    ASSERT_TRUE(result);
    const float colourDefault = getResourceSemanticDefault(SpecularColor, false);
    EXPECT_FLOAT_EQ(firstValue(*result, 0), colourDefault * 0.5f);
    // The default is a single number, yet the result must differ per channel. Channel 2 picks up
    // the factor 0.125 where channel 0 picks up 0.5.
    EXPECT_FLOAT_EQ(firstValue(*result, 2), colourDefault * 0.125f);
    EXPECT_FALSE(item->hasResource(SpecularFresnel));
}

// Each row departs from a qualifying item in one respect, so a failure points to the condition
// that was not honoured.
TEST(FresnelPremultiplication, ItemsThatDoNotQualifyStayUnchanged)
{
    const ResourcePtr colour = colourTexture();
    const ResourcePtr fresnel = uniform({ 0.5f }, fresnelType);
    struct Case {
        const char* what;
        FresnelModel model;
        // False passes null to make(), which means no item at all under that key, as opposed to a
        // disabled one.
        bool withColour;
        bool withFresnel;
    };
    const Case cases[] = {
        { "Fresnel false", { specularModel, L"Schlick1994", false }, true, true },
        { "SimpleFresnel", { specularModel, L"SimpleFresnel" }, true, true },
        { "already normalized", { specularModel, L"Schlick1994Normalized" }, true, true },
        { "unknown variant", { specularModel, L"Schlick2000" }, true, true },
        { "no variant", { specularModel, L"" }, true, true },
        { "diffuse model", { diffuseModel }, true, true },
        { "no colour resource", { specularModel }, false, true },
        { "no Fresnel resource", { transmissionModel }, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto item = c.model.make(
            c.withColour ? leaf(colour) : nullptr, c.withFresnel ? leaf(fresnel) : nullptr);
        // A copy taken before the calls, so that a partly applied change, such as a renamed
        // variant, is noticed even when the conversion reports false.
        const ParameterMap before = item->getParameters();
        FresnelProductCache cache;
        EXPECT_FALSE(item->premultiplyFresnel(cache));
        // Runs on the same item as the direct call above, which works because that call must have
        // left the item unchanged.
        EXPECT_FALSE(premultiplyFresnelInTree(item.get()));
        EXPECT_TRUE(item->getParameters() == before);
        // The flags convert to 0 or 1, so the expected count is 2 for rows with both resources and
        // 1 for the last two rows.
        EXPECT_EQ(item->getNumResources(), std::size_t(c.withColour) + std::size_t(c.withFresnel));
        if (c.withColour) {
            EXPECT_EQ(item->findResource(c.model.colourKey(), false)->getResource(), colour);
        }
    }
    EXPECT_FALSE(premultiplyFresnelInTree(nullptr));

    // A "Fresnel" flag of another kind is a caller's error.
    auto item = FresnelModel {}.make(leaf(colour), leaf(fresnel));
    // The item qualifies otherwise. Reading an integer as a bool raises boost::bad_get, so a wrong
    // kind is not treated like a flag that is false.
    item->getParameters()["Fresnel"] = std::int32_t(1);
    FresnelProductCache cache;
    EXPECT_THROW(item->premultiplyFresnel(cache), boost::bad_get);
}

// The conversion must be all or nothing: the variant name, the colour tree and the Fresnel
// resource may change only once the product exists.
TEST(FresnelPremultiplication, ARefusedProductLeavesTheItemAsItWas)
{
    // Layers of different depths cannot be multiplied.
    const ResourcePtr colour = colourTexture();
    // Same width, height and channels as the colour, but two layers instead of one, so depth is
    // the one mismatch.
    const ResourcePtr layeredFresnel
        = shared(makeTextureResource({ makeLevels({ makeTexture(
                                         4, 4, 3, [](auto...) { return 0.5f; }, 2) }) },
            fresnelType, 10.0, 10.0));
    // Confirms on a temporary copy that the multiplication itself is refused. Without this, the
    // false results below could have some other cause.
    ASSERT_FALSE(Resource(*colour).applyOperator(
        *layeredFresnel, ResourceOperatorType(ResourceOperatorType::Mul)));

    // The Colored variant is included because it would also delete the Fresnel item, which must
    // not happen when the product fails.
    for (const wchar_t* variant : { L"Schlick1994", L"Schlick1994Colored" }) {
        // Narrows the name one character at a time, which is enough for these ASCII names.
        SCOPED_TRACE(std::string(variant, variant + std::wcslen(variant)));
        // The colour is an operator tree whose own product is a harmless factor of 1. If it were
        // collapsed before the Fresnel step failed, the child count below would reveal it.
        auto item = FresnelModel { specularModel, variant }.make(
            product(colour, uniform({ 1.0f }, colorType)), leaf(layeredFresnel));
        const ParameterMap before = item->getParameters();
        const LumfResourceItem* colourItem = item->findResource(SpecularColor, false);

        EXPECT_FALSE(premultiplyFresnelInTree(item.get()));
        EXPECT_TRUE(item->getParameters() == before);
        EXPECT_EQ(item->findResource(SpecularColor, false), colourItem);
        EXPECT_EQ(colourItem->getNumChildren(), 2u);
        ASSERT_TRUE(item->hasResource(SpecularFresnel));
        EXPECT_EQ(item->findResource(SpecularFresnel, false)->getResource(), layeredFresnel);
        EXPECT_EQ(colour->getDepth(), 1u);
    }
}

TEST(FresnelPremultiplication, EquivalentTreesShareOneProduct)
{
    // Three models under one sum: the first two read the same colour and
    // Fresnel data through items of their own, the third another Fresnel.
    // The first one deletes its Fresnel item, which the second must not
    // need any more to find the product.
    const ResourcePtr colour = colourTexture();
    const ResourcePtr fresnel = uniform({ 0.5f }, fresnelType);
    const ResourcePtr otherFresnel = uniform({ 0.25f }, fresnelType);
    // The sum owns the models added to it. The raw pointers returned by addSubItem serve to
    // inspect them after the conversion.
    LumfRepresentationItem sum(summationOperator, LumfVersion { 1, 1, 0 });
    LumfRepresentationItem* first = sum.addSubItem(
        FresnelModel { specularModel, L"Schlick1994Colored" }.make(leaf(colour), leaf(fresnel)));
    LumfRepresentationItem* second = sum.addSubItem(
        FresnelModel { specularModel, L"Schlick1994" }.make(leaf(colour), leaf(fresnel)));
    LumfRepresentationItem* third = sum.addSubItem(
        FresnelModel { specularModel, L"Schlick1994" }.make(leaf(colour), leaf(otherFresnel)));
    sum.addSubItem(std::make_unique<LumfRepresentationItem>(diffuseModel));

    ASSERT_TRUE(premultiplyFresnelInTree(&sum));

    const ResourcePtr firstProduct = first->findResource(SpecularColor, false)->getResource();
    ASSERT_TRUE(firstProduct);
    EXPECT_NE(firstProduct, colour);
    // Sharing holds across variants: Colored and plain Schlick1994 differ in what becomes of the
    // Fresnel resource, not in the product.
    EXPECT_EQ(second->findResource(SpecularColor, false)->getResource(), firstProduct);
    const ResourcePtr thirdProduct = third->findResource(SpecularColor, false)->getResource();
    EXPECT_NE(thirdProduct, firstProduct);
    // The pattern is 0.1 at the origin, so the two products start with 0.05 and 0.025.
    EXPECT_FLOAT_EQ(firstValue(*firstProduct), fractionalPattern(0, 0, 0, 0) * 0.5f);
    EXPECT_FLOAT_EQ(firstValue(*thirdProduct), fractionalPattern(0, 0, 0, 0) * 0.25f);
    EXPECT_FALSE(first->hasResource(SpecularFresnel));
    EXPECT_TRUE(second->hasResource(SpecularFresnel));

    // Done once: a second run finds nothing left to change.
    EXPECT_FALSE(premultiplyFresnelInTree(&sum));
}

/// An SVBRDF of `version` as the newer formats store it: a transparency
/// filter (alpha 0.5) over a summation of a Lambert diffuse and a Phong
/// specular model.
struct FilteredSvbrdf {
    // Root owns the whole tree; sum and specular merely point into it. They stay valid when the
    // struct is moved, because the nodes live on the heap, but not once their node is destroyed.
    std::unique_ptr<LumfRepresentationItem> root;
    LumfRepresentationItem* sum = nullptr;
    LumfRepresentationItem* specular = nullptr;
    ResourcePtr alpha
        = uniform({ 0.5f }, RepresentationParameterType(RepresentationParameterType::Alpha));
};

// Builds a tree whose filter has version 1.4.0 while the sum and the models have 1.1.0. The sum
// type is a parameter because the conversion must accept either operator.
FilteredSvbrdf makeFilteredSvbrdf(int sumType = summationOperator)
{
    FilteredSvbrdf svbrdf;
    svbrdf.root
        = std::make_unique<LumfRepresentationItem>(transparencyFilter, LumfVersion { 1, 4, 0 });
    // The class is set on the root itself. Clearing it is one of the cases that make the
    // conversion to 1.0 give nothing.
    svbrdf.root->setRepresentationClass(RepresentationClass(RepresentationClass::SVBRDF));
    svbrdf.root->setDescription(L"brushed steel");
    svbrdf.root->setResourceItem(TransparencyAlpha, leaf(svbrdf.alpha));
    svbrdf.sum = svbrdf.root->addSubItem(
        std::make_unique<LumfRepresentationItem>(sumType, LumfVersion { 1, 1, 0 }));
    auto diffuse = std::make_unique<LumfRepresentationItem>(diffuseModel, LumfVersion { 1, 1, 0 });
    diffuse->getParameters()["Model"] = std::wstring(L"Lambert");
    diffuse->setResourceItem(DiffuseColor, leaf(colourTexture()));
    svbrdf.sum->addSubItem(std::move(diffuse));
    auto specular
        = std::make_unique<LumfRepresentationItem>(specularModel, LumfVersion { 1, 1, 0 });
    specular->getParameters()["Model"] = std::wstring(L"Phong");
    specular->setResourceItem(SpecularColor, leaf(colourTexture()));
    // Ownership has moved into the sum, so the pointer is taken from the return value and not from
    // the emptied local.
    svbrdf.specular = svbrdf.sum->addSubItem(std::move(specular));
    return svbrdf;
}

TEST(VersionConversion, TargetsNotOlderThanTheItemGetAShallowCopy)
{
    FilteredSvbrdf svbrdf = makeFilteredSvbrdf();
    for (const LumfVersion target : { LumfVersion { 1, 4, 0 }, LumfVersion { 1, 9, 0 } }) {
        const auto copy = svbrdf.root->convertForVersion(target);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->getItemType(), transparencyFilter);
        // A newer target does not raise the version: asking for 1.9.0 still gives an item of
        // 1.4.0.
        EXPECT_EQ(copy->getVersion(), (LumfVersion { 1, 4, 0 }));
        ASSERT_EQ(copy->getNumSubItems(), 1u);
        // Shallow means that the item nodes are new while the resources behind them are shared, as
        // the unchanged alpha pointer shows.
        EXPECT_NE(copy->getSubItem(0), svbrdf.sum);
        EXPECT_EQ(copy->findResource(TransparencyAlpha, false)->getResource(), svbrdf.alpha);
    }
}

TEST(VersionConversion, AFilteredSvbrdfBecomesAPlainOne)
{
    for (const int sumType : { summationOperator, svbrdfOperator }) {
        SCOPED_TRACE(sumType);
        FilteredSvbrdf svbrdf = makeFilteredSvbrdf(sumType);
        // A displacement filter between the transparency filter and the sum.
        auto displacement
            = std::make_unique<LumfRepresentationItem>(displacementFilter, LumfVersion { 1, 4, 0 });
        const ResourcePtr height
            = uniform({ 0.2f }, RepresentationParameterType(RepresentationParameterType::Height));
        displacement->setResourceItem(DisplacementHeight, leaf(height));
        // The sum is copied while root still holds the original, then hung below the displacement
        // filter. From here on svbrdf.sum and svbrdf.specular must not be used, since their nodes
        // have left the tree.
        auto sum = std::make_unique<LumfRepresentationItem>(*svbrdf.sum, 0);
        svbrdf.root->removeChild(0);
        displacement->addSubItem(std::move(sum));
        svbrdf.root->addSubItem(std::move(displacement));

        // A patch level such as 1.0.3 is accepted as a 1.0 target, but the resulting items are
        // stamped 1.0.0.
        const auto plain = svbrdf.root->convertForVersion({ 1, 0, 3 });
        ASSERT_TRUE(plain);
        EXPECT_EQ(plain->getParent(), nullptr);
        EXPECT_EQ(plain->getItemType(), svbrdfOperator);
        EXPECT_EQ(plain->getVersion(), (LumfVersion { 1, 0, 0 }));
        EXPECT_EQ(plain->getRepresentationClass(false), RepresentationClass::SVBRDF);
        EXPECT_EQ(plain->getDescription(), L"brushed steel");
        // The two lobes now sit directly under the new root. Both filters are gone, and their
        // resources reappear under SvbrdfAlpha and SvbrdfHeight.
        ASSERT_EQ(plain->getNumSubItems(), 2u);
        for (const int type : { diffuseModel, specularModel }) {
            ASSERT_TRUE(plain->findChild(type));
            EXPECT_EQ(plain->findChild(type)->getVersion(), (LumfVersion { 1, 0, 0 }));
        }
        const LumfResourceItem* alpha = plain->findResource(SvbrdfAlpha, false);
        ASSERT_TRUE(alpha);
        EXPECT_EQ(alpha->getResource(), svbrdf.alpha);
        // The alpha item is a new node that shares its data with the source, so changing the node
        // in one tree does not touch the other.
        EXPECT_NE(alpha, svbrdf.root->findResource(TransparencyAlpha, false));
        ASSERT_TRUE(plain->findResource(SvbrdfHeight, false));
        EXPECT_EQ(plain->findResource(SvbrdfHeight, false)->getResource(), height);
        EXPECT_EQ(plain->getNumResources(), 2u);
        // The source is left as it was.
        EXPECT_EQ(svbrdf.root->getItemType(), transparencyFilter);
        EXPECT_EQ(svbrdf.root->getVersion(), (LumfVersion { 1, 4, 0 }));
    }
}

// Replaces the specular colour with one that has three wavelengths, one per channel. The values
// are all 1, so the colour spec is what sets this resource apart.
void makeSpectral(LumfRepresentationItem& item)
{
    ov::VectorXf wavelengths(3);
    wavelengths << 450.0f, 550.0f, 650.0f;
    const ResourcePtr colour = uniform({ 1.0f, 1.0f, 1.0f }, colorType);
    colour->setColorSpec(ColorSpec::makeSpectral(wavelengths, "spectral"));
    item.setResourceItem(SpecularColor, leaf(colour));
}

TEST(VersionConversion, TreesThatAPlainSvbrdfCannotHoldGiveNothing)
{
    struct Case {
        const char* what;
        // A plain function pointer suffices because the lambdas in the table capture nothing.
        void (*change)(FilteredSvbrdf&);
        // One row targets 1.1.0 with an untouched tree. That is older than 1.4.0, so no shallow
        // copy is made, and it is not a 1.0 target, so no plain SVBRDF is made either.
        LumfVersion target;
    };
    const Case cases[] = {
        { "a Fresnel resource on the specular model",
            [](FilteredSvbrdf& s) {
                s.specular->setResourceItem(SpecularFresnel, leaf(uniform({ 0.5f }, fresnelType)));
            },
            { 1, 0, 0 } },
        { "an IOR resource on the specular model",
            [](FilteredSvbrdf& s) {
                s.specular->setResourceItem(SpecularIOR,
                    leaf(uniform(
                        { 1.5f }, RepresentationParameterType(RepresentationParameterType::IOR))));
            },
            { 1, 0, 0 } },
        { "a GGX lobe needs a later format",
            [](FilteredSvbrdf& s) { s.specular->getParameters()["Model"] = std::wstring(L"GGX"); },
            { 1, 0, 0 } },
        { "a Fresnel flag without a resource",
            [](FilteredSvbrdf& s) { s.specular->getParameters()["Fresnel"] = true; }, { 1, 0, 0 } },
        { "a spectral colour resource", [](FilteredSvbrdf& s) { makeSpectral(*s.specular); },
            { 1, 0, 0 } },
        { "a class that is only inherited",
            [](FilteredSvbrdf& s) { s.root->setRepresentationClass(RepresentationClass()); },
            { 1, 0, 0 } },
        { "another class",
            [](FilteredSvbrdf& s) {
                s.root->setRepresentationClass(RepresentationClass(RepresentationClass::SVBSDF));
            },
            { 1, 0, 0 } },
        { "a target between 1.0 and the item's version", [](FilteredSvbrdf&) {}, { 1, 1, 0 } },
        { "a third lobe",
            [](FilteredSvbrdf& s) {
                s.sum->addSubItem(std::make_unique<LumfRepresentationItem>(diffuseModel));
            },
            { 1, 0, 0 } },
        { "two specular lobes",
            [](FilteredSvbrdf& s) {
                // Index 0 is the diffuse model. Swapping it for a second specular one keeps the
                // count at two, so the refusal must come from the types.
                s.sum->removeChild(0);
                s.sum->addSubItem(std::make_unique<LumfRepresentationItem>(specularModel));
            },
            { 1, 0, 0 } },
        { "two transparency filters",
            [](FilteredSvbrdf& s) {
                // Nests the sum under a second filter of the same kind. The copy has to be made
                // before the original is removed from the root.
                auto inner = std::make_unique<LumfRepresentationItem>(transparencyFilter);
                inner->addSubItem(std::make_unique<LumfRepresentationItem>(*s.sum, 0));
                s.root->removeChild(0);
                s.root->addSubItem(std::move(inner));
            },
            { 1, 0, 0 } },
        { "two sums",
            [](FilteredSvbrdf& s) {
                s.root->addSubItem(std::make_unique<LumfRepresentationItem>(*s.sum, 0));
            },
            { 1, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The changes alter the tree for good, so each case starts from a fresh one.
        FilteredSvbrdf svbrdf = makeFilteredSvbrdf();
        c.change(svbrdf);
        EXPECT_FALSE(svbrdf.root->convertForVersion(c.target));
        // A refused conversion must leave the source's type and version alone, just as a
        // successful one does.
        EXPECT_EQ(svbrdf.root->getItemType(), transparencyFilter);
        EXPECT_EQ(svbrdf.root->getVersion(), (LumfVersion { 1, 4, 0 }));
    }
}

} // namespace
} // namespace lumf::resource
