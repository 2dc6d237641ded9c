/*
 * Checks how a coating layer is filled from a tree of Lumf items and what it then answers about
 * models, index of refraction, textures and sizes. A layer starts empty, takes its state from
 * initFromRepresentationItem, or from setItem and setDescription, and goes back to empty with
 * reset. Two input shapes are covered: a summation over a specular and a transmission item, built
 * by CoatItem, and a single clear coat filter, which the layer turns into the first shape.
 * Resource values are read from the item when asked for, while sizes stay cached, so the order of
 * edits, initialisation and reset matters in several cases.
 */
#include <miravel/brdf/ClearCoatModels.h>
#include <miravel/brdf/CoatingLayer.h>
#include <miravel/brdf/LayerResources.h>

#include "CoatDescriptions.h"

#include <lumf/LumfVersion.h>
#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/LumfResourceItem.h>
#include <lumf/resource/UniformResources.h>

#include <miravel/utils/Texture.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace lumf::resource {
namespace {

// With no item attached the getters must still answer: variants are unset, the mean index falls
// back on the semantic's default, and a texture is null unless the caller asks for a fallback by
// passing true.
TEST(CoatingLayers, DefaultLayerHasNoModelsAndDefaultValues)
{
    const auto layer = MIRAVEL::brdf::makeCoatingLayer();
    ASSERT_TRUE(layer);
    EXPECT_FALSE(layer->getItem());
    EXPECT_EQ(layer->getColorSpec(), ColorSpec::sRGB_E());
    EXPECT_FALSE(layer->getTransmissionModel().isSet());
    EXPECT_FALSE(layer->getTransmissionVariant().isSet());
    EXPECT_FALSE(layer->getSpecularModel().isSet());
    EXPECT_FALSE(layer->getSpecularVariant().isSet());
    EXPECT_FALSE(layer->getFresnelVariant().isSet());
    EXPECT_FLOAT_EQ(layer->getMeanIor(), getResourceSemanticDefault(ClearCoatIOR, false));
    EXPECT_FALSE(layer->hasNonUniformResource());

    EXPECT_FALSE(layer->getTransmissionLobeTexture(false));
    // The fallback normal has three elements, so index 2 is its z component.
    const auto fallback = MIRAVEL::brdf::preparedTexture(layer->getNormalTexture(true));
    ASSERT_TRUE(fallback);
    ASSERT_EQ(fallback->getElementCount(), 3u);
    EXPECT_EQ(fallback->getData()[2], 1.0f); // a normal pointing straight up
}

// Attaches the item with setItem alone, so no description is derived from it. This separates what
// depends on the item's resources from what also depends on the transmission model.
TEST(CoatingLayers, ValuesComeFromTheCoatItem)
{
    auto coat = std::make_shared<LumfRepresentationItem>();
    coat->setResourceItem(ClearCoatIOR, LumfResourceItem::create(makeUniformResource(1.6f, 8)));
    auto lobes = makeUniformResourceFromValues({ 0.1f, 0.2f }, 2);
    coat->setResourceItem(TransmissionLobes, LumfResourceItem::create(lobes));
    auto layer = MIRAVEL::brdf::makeCoatingLayer();
    layer->setItem(coat);
    EXPECT_FLOAT_EQ(layer->getMeanIor(), 1.6f);
    // Only a GGX transmission has a lobe.
    EXPECT_FALSE(layer->getTransmissionLobeTexture(true));
    // The item already holds the lobes {0.1, 0.2}, yet the texture appears after GGX is set as the
    // transmission model. Before that even the call with true gave null, so unlike the normal, the
    // lobe has no fallback.
    MIRAVEL::brdf::CoatingDescription rough;
    rough.transmissionModel.assign(TransmissionVariantBase::GGX);
    layer->setDescription(rough);
    const auto texture = MIRAVEL::brdf::preparedTexture(layer->getTransmissionLobeTexture(false));
    ASSERT_TRUE(texture);
    ASSERT_EQ(texture->getElementCount(), 2u);
    EXPECT_FLOAT_EQ(texture->getData()[1], 0.2f);
}

using MIRAVEL::brdf::CoatingDescription;
using MIRAVEL::brdf::test::describe;

// Walks through accepted and refused combinations of models and variants. The strings follow the
// order of the layer's getters: transmission model and variant, specular model and variant, then
// Fresnel variant.
TEST(CoatingLayers, DescriptionValidity)
{
    struct Case {
        CoatingDescription description;
        bool valid;
    };
    // The transmission variant depends on the model: RefractiveDirac takes NoSolidAngleCompression
    // and refuses DSPBR2020x, NonRefractiveDirac does the reverse, and an empty variant passes
    // with RefractiveDirac. A transmission model is required, and a specular model and its variant
    // must come together. An empty Fresnel variant is accepted, but Schlick1994 is not.
    const std::vector<Case> cases {
        { describe(L"RefractiveDirac", L"", L"", L"", L"SimpleFresnel"), true },
        { describe(L"RefractiveDirac", L"NoSolidAngleCompression", L"", L"", L""), true },
        { describe(L"RefractiveDirac", L"DSPBR2020x", L"", L"", L""), false },
        { describe(L"NonRefractiveDirac", L"DSPBR2020x", L"", L"", L""), true },
        { describe(L"NonRefractiveDirac", L"NoSolidAngleCompression", L"", L"", L""), false },
        { describe(L"", L"", L"", L"", L""), false },
        { describe(L"Unknown", L"", L"", L"", L""), false },
        { describe(L"GGX", L"", L"GGX", L"Ross2005", L"SimpleFresnel"), true },
        { describe(L"GGX", L"", L"", L"", L""), false },
        { describe(L"GGX", L"NoSolidAngleCompression", L"GGX", L"Ross2005", L""), false },
        { describe(L"RefractiveDirac", L"", L"GGX", L"", L""), false },
        { describe(L"RefractiveDirac", L"", L"", L"Ross2005", L""), false },
        { describe(L"RefractiveDirac", L"", L"", L"", L"Schlick1994"), false },
    };
    // The rows have no names, so the index in the message is what identifies a failing one.
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].description.isValid(), cases[i].valid) << "case " << i;
}

/// A coat in its two-model form: a summation operator over a specular and a
/// transmission model item, whose string parameters are the given pairs.
struct CoatItem {
    // The numbers are item types: 11 for the summation, 4 for the specular and 5 for the
    // transmission model. Member order matters, because the two initialisers below call addSubItem
    // on top and so need it constructed first.
    std::shared_ptr<LumfRepresentationItem> top = std::make_shared<LumfRepresentationItem>(11);
    // Ownership moves into top, and the raw pointers kept here are valid as long as that item
    // lives. A const CoatItem still allows edits to the items behind them, which several tests
    // rely on.
    LumfRepresentationItem* specular = top->addSubItem(std::make_unique<LumfRepresentationItem>(4));
    LumfRepresentationItem* transmission
        = top->addSubItem(std::make_unique<LumfRepresentationItem>(5));

    CoatItem(const std::string& transmissionModel, const std::string& specularModel,
        const std::string& specularVariant)
    {
        transmission->setStringParameter("TransmissionModel", transmissionModel);
        specular->setStringParameter("Model", specularModel);
        specular->setStringParameter("Variant", specularVariant);
        // The specular item gets SimpleFresnel in every CoatItem, so a test of another Fresnel
        // variant has to overwrite it first.
        specular->setStringParameter("FresnelVariant", std::string("SimpleFresnel"));
    }
};

// The five parts of the description come from string parameters spread over both child items. The
// layer keeps the very item it was given, in contrast to the clear coat filter, for which it
// builds a new one.
TEST(CoatingLayers, BuildsFromTheTwoModelForm)
{
    const CoatItem rough("RefractiveDirac", "GGX", "Ross2005");
    const auto spec = ColorSpec::sRGB_E();
    auto layer = MIRAVEL::brdf::makeCoatingLayer();
    ASSERT_TRUE(layer->initFromRepresentationItem(rough.top, spec));
    EXPECT_TRUE(layer->isCoating());
    EXPECT_EQ(layer->getItem(), rough.top);
    EXPECT_TRUE(layer->getTransmissionModel() == TransmissionVariantBase::RefractiveDirac);
    EXPECT_TRUE(layer->getSpecularModel() == SpecularVariantBase::GGX);
    EXPECT_TRUE(layer->getSpecularVariant() == BrdfModelVariantBase::Ross2005);
    EXPECT_TRUE(layer->getFresnelVariant() == FresnelVariantBase::SimpleFresnel);
    // CoatItem writes no transmission variant, and a missing parameter must read as unset rather
    // than as a failure.
    EXPECT_FALSE(layer->getTransmissionVariant().isSet());

    // Reset has to clear the description together with the item, otherwise the layer would report
    // models that belong to no coat.
    layer->reset();
    EXPECT_FALSE(layer->getItem());
    EXPECT_FALSE(layer->getTransmissionModel().isSet());
    EXPECT_FALSE(layer->getSpecularModel().isSet());
}

// One layer is reused for all the refusals, so the last check shows that no failed attempt left an
// item behind.
TEST(CoatingLayers, RefusesItemsThatDescribeNoCoat)
{
    const auto spec = ColorSpec::sRGB_E();
    auto layer = MIRAVEL::brdf::makeCoatingLayer();
    // GGX needs its Ross2005 variant.
    EXPECT_FALSE(
        layer->initFromRepresentationItem(CoatItem("RefractiveDirac", "GGX", "").top, spec));
    // A GGX transmission needs a specular model.
    EXPECT_FALSE(layer->initFromRepresentationItem(CoatItem("GGX", "", "").top, spec));
    // The transmission item's Fresnel variant must be SimpleFresnel too.
    const CoatItem schlick("RefractiveDirac", "", "");
    // The specular item's own SimpleFresnel is emptied so that the Schlick1994 on the transmission
    // item is the one value left to cause the refusal.
    schlick.specular->setStringParameter("FresnelVariant", std::string());
    schlick.transmission->setStringParameter("FresnelVariant", std::string("Schlick1994"));
    EXPECT_FALSE(layer->initFromRepresentationItem(schlick.top, spec));
    // Neither a lone model item nor a summation without the two models.
    EXPECT_FALSE(
        layer->initFromRepresentationItem(std::make_shared<LumfRepresentationItem>(4), spec));
    // This summation has two children, but both are of type 4, so counting children is not enough:
    // one of each model type is needed.
    auto summation = std::make_shared<LumfRepresentationItem>(11);
    summation->addSubItem(std::make_unique<LumfRepresentationItem>(4));
    summation->addSubItem(std::make_unique<LumfRepresentationItem>(4));
    EXPECT_FALSE(layer->initFromRepresentationItem(summation, spec));
    EXPECT_FALSE(layer->initFromRepresentationItem(nullptr, spec));
    EXPECT_FALSE(layer->getItem());
}

// The lookup goes from the transmission item to the specular item and then to 1. Resources are
// added after initialisation and show up at once, so the index is not cached the way the sizes
// are.
TEST(CoatingLayers, IorComesFromTheTransmissionModelFirst)
{
    const CoatItem coat("RefractiveDirac", "", "");
    auto layer = MIRAVEL::brdf::makeCoatingLayer();
    ASSERT_TRUE(layer->initFromRepresentationItem(coat.top, ColorSpec::sRGB_E()));
    // Neither item has an index yet, so the mean is 1. The texture is null without a fallback and
    // a single element of 1 with one.
    EXPECT_FLOAT_EQ(layer->getMeanIor(), 1.0f);
    EXPECT_FALSE(layer->getIorTexture(false));
    const auto fallback = MIRAVEL::brdf::preparedTexture(layer->getIorTexture(true));
    ASSERT_TRUE(fallback);
    ASSERT_EQ(fallback->getElementCount(), 1u);
    EXPECT_FLOAT_EQ(fallback->getData()[0], 1.0f);

    coat.specular->setResourceItem(
        SpecularIOR, LumfResourceItem::create(makeUniformResource(1.3f, 8)));
    EXPECT_FLOAT_EQ(layer->getMeanIor(), 1.3f);
    // Both items now carry an index, 1.3 on the specular and 1.7 on the transmission item, and the
    // transmission one wins for the mean as well as for the texture.
    coat.transmission->setResourceItem(
        TransmissionIOR, LumfResourceItem::create(makeUniformResource(1.7f, 8)));
    EXPECT_FLOAT_EQ(layer->getMeanIor(), 1.7f);
    const auto texture = MIRAVEL::brdf::preparedTexture(layer->getIorTexture(false));
    ASSERT_TRUE(texture);
    EXPECT_FLOAT_EQ(texture->getData()[0], 1.7f);
}

// The layer takes its sizes from the top item and holds on to them, so widening the item from 10
// to 30 mm does not reach it.
TEST(CoatingLayers, SizesAreCachedUntilReset)
{
    const CoatItem coat("RefractiveDirac", "", "");
    coat.transmission->setResourceItem(
        TransmissionIOR, LumfResourceItem::create(makeUniformResource(1.5f, 8)));
    coat.top->setWidthMM(10.0);
    coat.top->setHeightMM(20.0);
    auto layer = MIRAVEL::brdf::makeCoatingLayer();
    ASSERT_TRUE(layer->initFromRepresentationItem(coat.top, ColorSpec::sRGB_E()));
    EXPECT_EQ(layer->getSizeMM(), (SizeMM { 10.0, 20.0 }));
    EXPECT_EQ(layer->getSizePixels(), coat.top->getMaxSizePixels());

    // Later changes to the item stay unseen: callers reset or rebuild.
    coat.top->setWidthMM(30.0);
    EXPECT_EQ(layer->getSizeMM(), (SizeMM { 10.0, 20.0 }));
    // After reset there is neither a cached size nor an item to ask, so both sizes are zero.
    layer->reset();
    EXPECT_EQ(layer->getSizeMM(), (SizeMM { 0.0, 0.0 }));
    EXPECT_EQ(layer->getSizePixels(), (PixelExtent { 0, 0 }));
}

// A filter item of type 8 holds its parameters and resources directly. The layer distributes them
// over a new summation with two model items and works from that, so the rest of the layer deals
// with one shape.
TEST(CoatingLayers, ClearCoatFilterBecomesTheTwoModelForm)
{
    auto filter = std::make_shared<LumfRepresentationItem>(8);
    filter->setStringParameter("TransmissionModel", std::string("RefractiveDirac"));
    filter->setResourceItem(ClearCoatIOR, LumfResourceItem::create(makeUniformResource(1.5f, 8)));
    filter->setResourceItem(ClearCoatNormal,
        LumfResourceItem::create(makeUniformResourceFromValues({ 0.0f, 0.1f, 0.995f }, 3)));
    auto layer = MIRAVEL::brdf::makeCoatingLayer();
    ASSERT_TRUE(layer->initFromRepresentationItem(filter, ColorSpec::sRGB_E()));

    EXPECT_TRUE(layer->getTransmissionModel() == TransmissionVariantBase::RefractiveDirac);
    EXPECT_FALSE(layer->getTransmissionVariant().isSet());
    EXPECT_FALSE(layer->getSpecularModel().isSet());
    EXPECT_FALSE(layer->getSpecularVariant().isSet());
    EXPECT_TRUE(layer->getFresnelVariant() == FresnelVariantBase::SimpleFresnel);
    EXPECT_FALSE(layer->getSpecularLobeTexture(false)); // the coat is smooth
    EXPECT_TRUE(std::dynamic_pointer_cast<MIRAVEL::brdf::RefractiveCCTModelLumf18>(
        layer->transmissionModel()));
    EXPECT_FLOAT_EQ(layer->getMeanIor(), 1.5f);

    const auto& coat = layer->getItem();
    ASSERT_TRUE(coat);
    // The layer's item must be a different object from the filter that was passed in.
    ASSERT_NE(coat, filter);
    EXPECT_EQ(coat->getItemType(), 11);
    EXPECT_TRUE(coat->getRepresentationClass(false) == RepresentationClassBase::SVBSDF);
    // The normal is given to both models, but the index goes to the transmission item alone, which
    // is where the layer looks first.
    const auto* transmission = coat->findChild(5);
    const auto* specular = coat->findChild(4);
    ASSERT_TRUE(transmission && specular);
    EXPECT_TRUE(transmission->hasResource(TransmissionNormal));
    EXPECT_TRUE(transmission->hasResource(TransmissionIOR));
    EXPECT_TRUE(specular->hasResource(SpecularNormal));
    EXPECT_FALSE(specular->hasResource(SpecularIOR));
    // The specular item receives a lobe resource of mean 0 although the coat is smooth. The
    // layer's own lobe texture is still null, because no specular model is set.
    ASSERT_TRUE(specular->hasResource(SpecularLobes));
    EXPECT_FLOAT_EQ(
        specular->findResource(SpecularLobes, false)->computeResource()->getMeanValue(), 0.0f);

    EXPECT_EQ(transmission->getNarrowStringParameter("TransmissionModel"), "RefractiveDirac");
    EXPECT_EQ(transmission->getNarrowStringParameter("FresnelVariant"), "SimpleFresnel");
    EXPECT_FALSE(transmission->hasParameter("GeometryTerm"));
    EXPECT_EQ(specular->getNarrowStringParameter("Model"), "");
    // Each call passes the opposite of the value it expects, so an answer taken from the default
    // would fail. NumLobes likewise passes 0 and expects 1.
    EXPECT_TRUE(specular->getParameterByName("Fresnel", false));
    EXPECT_TRUE(specular->getParameterByName("Normalized", false));
    EXPECT_FALSE(specular->getParameterByName("Anisotropic", true));
    EXPECT_EQ(specular->getIntParameter("NumLobes", 0), 1);
    const auto modelVersion = getMinimumVersionForFeature(20);
    EXPECT_EQ(specular->getVersion(), modelVersion);
    EXPECT_EQ(transmission->getVersion(), modelVersion);
}

// This filter names GGX as its transmission but has no specular model to go with it, a combination
// that DescriptionValidity also refuses.
TEST(CoatingLayers, ClearCoatFilterWithoutAValidTransmissionFails)
{
    auto filter = std::make_shared<LumfRepresentationItem>(8);
    filter->setStringParameter("TransmissionModel", std::string("GGX"));
    auto layer = MIRAVEL::brdf::makeCoatingLayer();
    EXPECT_FALSE(layer->initFromRepresentationItem(filter, ColorSpec::sRGB_E()));
}

// Writing parameters must bring the item in line with the layer's models, which means replacing or
// removing values already there, not just adding new ones.
TEST(CoatingLayers, GgxTransmissionWritesItsGeometryTerm)
{
    const CoatItem coat("GGX", "GGX", "Ross2005");
    coat.transmission->setStringParameter("GeometryTerm", std::string("Smith"));
    auto layer = MIRAVEL::brdf::makeCoatingLayer();
    ASSERT_TRUE(layer->initFromRepresentationItem(coat.top, ColorSpec::sRGB_E()));
    // The item said Smith, but the layer's GGX variant is Ross2005, so the old value is
    // overwritten.
    layer->writeTransmissionModelParameters(*coat.transmission);
    EXPECT_EQ(coat.transmission->getNarrowStringParameter("GeometryTerm"), "Ross2005");

    const CoatItem smooth("RefractiveDirac", "", "");
    smooth.transmission->setStringParameter("GeometryTerm", std::string("Ross2005"));
    ASSERT_TRUE(layer->initFromRepresentationItem(smooth.top, ColorSpec::sRGB_E()));
    // The same layer now describes a RefractiveDirac coat, which has no geometry term, so a
    // leftover parameter must be removed.
    layer->writeTransmissionModelParameters(*smooth.transmission);
    EXPECT_FALSE(smooth.transmission->hasParameter("GeometryTerm"));

    // Two lobes of two channels each make an anisotropic two-lobe model.
    auto lobes = makeUniformResourceFromValues({ 0.1f, 0.2f }, 2);
    lobes->components.push_back(lobes->components.front());
    coat.specular->setResourceItem(SpecularLobes, LumfResourceItem::create(lobes));
    // The layer is still initialised from the smooth coat here, so the lobe count and the
    // anisotropy must come from the lobe resource of the item passed in. Two components give
    // NumLobes 2, and two channels in each make it anisotropic.
    layer->writeSpecularModelParameters(*coat.specular);
    EXPECT_TRUE(coat.specular->getParameterByName("Anisotropic", false));
    EXPECT_EQ(coat.specular->getIntParameter("NumLobes", 0), 2);
}

// Having a normal resource and having a perturbed normal are separate questions: {0, 0, 1} is
// present but flat, so the first is true and the second false.
TEST(CoatingLayers, OnlyAFlatUpNormalIsUnperturbed)
{
    struct Case {
        std::vector<float> normal; // empty: no normal resource
        bool perturbed;
    };
    const std::vector<Case> cases {
        { {}, false },
        { { 0.0f, 0.0f, 1.0f }, false },
        { { 0.0f, 0.1f, 0.995f }, true },
    };
    for (const auto& c : cases) {
        // A fresh coat and layer per case keep the normal of one case from reaching the next.
        const CoatItem coat("RefractiveDirac", "", "");
        if (!c.normal.empty())
            coat.transmission->setResourceItem(TransmissionNormal,
                LumfResourceItem::create(makeUniformResourceFromValues(c.normal, 3)));
        auto layer = MIRAVEL::brdf::makeCoatingLayer();
        ASSERT_TRUE(layer->initFromRepresentationItem(coat.top, ColorSpec::sRGB_E()));
        EXPECT_EQ(layer->getNormalResourceItem() != nullptr, !c.normal.empty());
        EXPECT_EQ(layer->hasPerturbedNormal(), c.perturbed) << c.normal.size();
    }
}

} // namespace
// Preparing textures expands uniform resources to the target's pixel grid and gives the layer the
// target's size. Before it, the index is a single element.
TEST(CoatingLayers, PreparedTexturesTakeTheTargetForm)
{
    const auto layer = MIRAVEL::brdf::makeCoatingLayer();
    CoatItem coat("RefractiveDirac", "GGX", "Ross2005");
    coat.transmission->setResourceItem(
        TransmissionIOR, LumfResourceItem::create(makeUniformResource(1.5f, 8)));
    ASSERT_TRUE(layer->initFromRepresentationItem(coat.top, ColorSpec::sRGB_E()));
    EXPECT_EQ(MIRAVEL::brdf::preparedTexture(layer->getIorTexture(false))->getElementCount(), 1u);

    lumf::resource::SizeMM sizeMM { 20.0, 10.0 };
    // A target of 4 by 2 pixels makes 8 elements, and index 7 below is the last of them, so the
    // fill is seen to reach the end.
    layer->prepareTextures(15, lumf::ImageOrigin(), { 4, 2 }, sizeMM, nullptr);
    const auto expanded = MIRAVEL::brdf::preparedTexture(layer->getIorTexture(false));
    ASSERT_TRUE(expanded);
    EXPECT_EQ(expanded->getElementCount(), 8u);
    EXPECT_FLOAT_EQ(expanded->getData()[7], 1.5f);
    // The item was given no size of its own; these sizes are those of the target handed to
    // prepareTextures.
    EXPECT_EQ(layer->getSizeMM(), (lumf::resource::SizeMM { 20.0, 10.0 }));
    EXPECT_EQ(layer->getSizePixels(), (lumf::resource::PixelExtent { 4, 2 }));

    layer->prepareTextures(1, lumf::ImageOrigin(), { 4, 2 }, sizeMM, nullptr);
    // The expanded texture must not outlive reset: after initialising again from the same coat,
    // the index is back to one element.
    layer->reset();
    ASSERT_TRUE(layer->initFromRepresentationItem(coat.top, ColorSpec::sRGB_E()));
    EXPECT_EQ(MIRAVEL::brdf::preparedTexture(layer->getIorTexture(false))->getElementCount(),
        1u); // uniform kept again
}

} // namespace lumf::resource
