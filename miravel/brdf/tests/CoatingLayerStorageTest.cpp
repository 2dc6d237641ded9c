/*
 * Checks CoatingLayer from building to storing. initFromModels turns a description and optional
 * resources into a representation item with a specular and a transmission sub-item; the texture
 * getters read from that item or supply defaults, as the description allows. getStorageForm then
 * tells how such a coat can be kept on a given base class, and writeAsClearCoatFilter and
 * writeAsLayeringOperator do the writing or refuse. Resources are shared by pointer along this
 * path, so many checks compare pointers rather than contents.
 */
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

#include <boost/make_shared.hpp>

#include <memory>
#include <string>
#include <vector>

// A coat built from models and prepared resources, the getters' conditions,
// and the forms in which a layered material can store its coat.

namespace lumf::resource {
namespace {

using MIRAVEL::brdf::CoatingDescription;
using MIRAVEL::brdf::CoatingLayer;
using MIRAVEL::brdf::test::describe;

// The names stand for transmission model, its variant, specular model, its variant and Fresnel, in
// that order. A coat without a specular model is the smooth one.
const CoatingDescription smoothDescription
    = describe(L"RefractiveDirac", L"", L"", L"", L"SimpleFresnel");
const CoatingDescription smoothUncompressed
    = describe(L"RefractiveDirac", L"NoSolidAngleCompression", L"", L"", L"SimpleFresnel");
const CoatingDescription roughDescription
    = describe(L"RefractiveDirac", L"", L"GGX", L"Ross2005", L"SimpleFresnel");
// Such a coat can be built and stored as an item, although createTransmissionModel refuses to make
// an evaluation model for a GGX transmission.
const CoatingDescription roughGgx = describe(L"GGX", L"", L"GGX", L"Ross2005", L"SimpleFresnel");
const CoatingDescription roughSimple
    = describe(L"NonRefractiveDirac", L"DSPBR2020x", L"GGX", L"Ross2005", L"");

/// A layer of `description` built from the given normal and IOR (empty:
/// the defaults) and nothing else.
std::shared_ptr<CoatingLayer> layerOf(const CoatingDescription& description,
    const ResourcePtr& normal = nullptr, const ResourcePtr& ior = nullptr)
{
    auto layer = MIRAVEL::brdf::makeCoatingLayer();
    // EXPECT is used because an ASSERT would need a function returning void. A failure is reported
    // here and the layer is returned all the same.
    EXPECT_TRUE(layer->initFromModels(
        description, normal, ior, nullptr, nullptr, nullptr, nullptr, ColorSpec::sRGB_E()));
    return layer;
}

/// A one-channel 2 x 1 texture of 10 mm x 5 mm.
ResourcePtr twoTexels(float first, float second, int type)
{
    auto resource = makeResource(1, parameterTypeFromIndex(type), { 10.0, 5.0 });
    auto levels = boost::make_shared<LevelList>(1);
    levels->front().resize({ 2, 1, 1, 1 });
    levels->front().getData()[0] = first;
    levels->front().getData()[1] = second;
    resource->addComponent(levels, {}, {});
    return resource;
}

// Gives null for a missing resource instead of failing. Two missing resources therefore compare
// equal, so a test of sharing should first establish that one of them exists.
ResourcePtr resourceAt(const LumfRepresentationItem& model, int key)
{
    const auto* resourceItem = model.findResource(key, false);
    return resourceItem ? resourceItem->getResource() : nullptr;
}

TEST(CoatingLayerTextures, TheDescriptionDecidesWhichParametersTakePart)
{
    // The flags say which getters may return something. The normal and the IOR have no flag
    // because they take part for each description listed.
    struct Case {
        const char* what;
        CoatingDescription description;
        bool specularLobe, transmissionLobe, color, internalReflection;
    };
    // A specular model brings the specular lobe, and a GGX transmission brings its own lobe.
    // Colour goes with the rough coats except the non-refracting DSPBR2020x one, and the internal
    // reflection amount with the rough coat over RefractiveDirac alone.
    const Case cases[] = {
        { "smooth", smoothDescription, false, false, false, false },
        { "rough", roughDescription, true, false, true, true },
        { "rough over a GGX transmission", roughGgx, true, true, true, false },
        { "rough, DSPBR2020x", roughSimple, true, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto layer = MIRAVEL::brdf::makeCoatingLayer();
        layer->setDescription(c.description);
        // The argument true asks for a default where the layer has no resource; a parameter that
        // the description excludes stays null even then.
        EXPECT_TRUE(layer->getNormalTexture(true));
        EXPECT_TRUE(layer->getIorTexture(true));
        EXPECT_EQ(bool(layer->getSpecularLobeTexture(true)), c.specularLobe);
        EXPECT_EQ(bool(layer->getTransmissionLobeTexture(true)), c.transmissionLobe);
        EXPECT_EQ(bool(layer->getTransmissionColorTexture(true)), c.color);
        EXPECT_EQ(bool(layer->getInternalReflectionTexture(true)), c.internalReflection);
        // Without an item nothing is there but the defaults.
        EXPECT_FALSE(layer->getNormalTexture(false));
        EXPECT_FALSE(layer->getSpecularLobeTexture(false));
    }
}

TEST(CoatingLayerTextures, DefaultsAndSharedPreparedResources)
{
    const auto layer = MIRAVEL::brdf::makeCoatingLayer();
    layer->setDescription(roughDescription);
    EXPECT_FLOAT_EQ(layer->getMeanIor(), 1.0f);
    float normal[3] = {};
    ASSERT_TRUE(layer->getNormalAt(0.3f, 0.7f, normal));
    EXPECT_EQ(std::vector<float>(normal, normal + 3), (std::vector<float> { 0, 0, 1 }));

    // The default colour is white in the layer's spec, or in the target's.
    auto white = layer->getTransmissionColorTexture(true);
    EXPECT_EQ(white->getColorSpec(), ColorSpec::sRGB_E());
    EXPECT_EQ(white->getNumChannels(), 3u);
    EXPECT_FLOAT_EQ(white->getMeanValue(), 1.0f);
    SizeMM sizeMM { 0.0, 0.0 };
    // Preparing for a target colour space changes the spec in which later defaults are made, here
    // from sRGB to XYZ.
    layer->prepareTextures(1, ImageOrigin(), { 0, 0 }, sizeMM, ColorSpec::XYZ_E());
    EXPECT_EQ(layer->getTransmissionColorTexture(true)->getColorSpec(), ColorSpec::XYZ_E());

    // An item's resource is prepared once and then handed out as is.
    const auto built
        = layerOf(roughDescription, makeUniformResourceFromValues({ 0.0f, 0.6f, 0.8f }, 1));
    // The same pointer twice shows that the prepared resource is kept and not built again for the
    // second request.
    const auto first = built->getNormalTexture(false);
    ASSERT_TRUE(first);
    EXPECT_EQ(built->getNormalTexture(false), first);
    // The vector 0, 0.6, 0.8 already has length 1 (0.36 + 0.64), so it must come back unchanged.
    ASSERT_TRUE(built->getNormalAt(0.5f, 0.5f, normal));
    EXPECT_FLOAT_EQ(normal[1], 0.6f);
    EXPECT_FLOAT_EQ(normal[2], 0.8f);

    // Releasing the item frees what was built from it, but the description stays and still answers
    // for the models.
    built->releaseItem();
    EXPECT_FALSE(built->getItem());
    EXPECT_TRUE(built->getSpecularModel() == SpecularVariantBase::GGX);
}

// The returned pointer addresses the first level but shares ownership of the whole resource. After
// prepared.reset() it is what keeps the level alive; a plain pointer into the resource would
// dangle.
TEST(CoatingLayerTextures, TextureViewKeepsItsPreparedResource)
{
    auto prepared = twoTexels(0.25f, 0.75f, 2);
    const auto texture = MIRAVEL::brdf::preparedTexture(prepared);
    const lumf::resource::FloatTexture* level = &prepared->components.front()->front();
    prepared.reset();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture.get(), level); // no copy
    EXPECT_EQ(texture->getData()[1], 0.75f);
    // No resource, or a resource without components, gives an empty pointer and not an error.
    EXPECT_FALSE(MIRAVEL::brdf::preparedTexture(nullptr));
    EXPECT_FALSE(MIRAVEL::brdf::preparedTexture(boost::make_shared<Resource>()));
}

TEST(CoatingLayers, BuildFromModels)
{
    // A rough coat over a GGX transmission without lobes shares one lobe.
    const auto shared = layerOf(roughGgx);
    // The item holds two children in a fixed order, type 4 for the reflection and type 5 for the
    // transmission. Other tests look them up by type with findChild.
    const auto& coat = shared->getItem();
    ASSERT_TRUE(coat);
    EXPECT_EQ(coat->getItemType(), 11);
    EXPECT_TRUE(coat->getRepresentationClass(false) == RepresentationClassBase::SVBSDF);
    ASSERT_EQ(coat->getNumSubItems(), 2u);
    const auto& specular = *coat->getSubItem(0);
    const auto& transmission = *coat->getSubItem(1);
    EXPECT_EQ(specular.getItemType(), 4);
    EXPECT_EQ(transmission.getItemType(), 5);
    // Must come before the comparison, which would also succeed if both lobes were missing.
    ASSERT_TRUE(resourceAt(specular, SpecularLobes));
    EXPECT_EQ(resourceAt(specular, SpecularLobes), resourceAt(transmission, TransmissionLobes));
    EXPECT_FLOAT_EQ(resourceAt(specular, SpecularLobes)->getMeanValue(), 0.0f);
    // The default normal is 0, 0, 1, so the mean over its three channels is 1/3.
    EXPECT_FLOAT_EQ(resourceAt(transmission, TransmissionNormal)->getMeanValue(), 1.0f / 3.0f);
    EXPECT_EQ(resourceAt(specular, SpecularNormal), resourceAt(transmission, TransmissionNormal));
    EXPECT_FLOAT_EQ(resourceAt(transmission, TransmissionIOR)->getMeanValue(), 1.0f);
    EXPECT_FLOAT_EQ(resourceAt(transmission, TransmissionColor)->getMeanValue(), 1.0f);
    // The amount belongs to a refracting rough coat; over a GGX transmission no resource is
    // written for it.
    EXPECT_FALSE(resourceAt(transmission, TransmissionInternalReflectionAmount));
    // The transmission has no variant in this description. Its geometry term takes the name of the
    // specular variant.
    EXPECT_EQ(transmission.getNarrowStringParameter("GeometryTerm"), "Ross2005");
    EXPECT_EQ(specular.getNarrowStringParameter("Variant"), "Ross2005");
    EXPECT_EQ(coat->getVersion(), getMinimumVersionForFeature(20));

    // Given resources are used as they are; a smooth coat takes no lobe and
    // no colour.
    const auto ior = makeUniformResource(1.4f, 8);
    const auto smoothLayer = layerOf(smoothDescription, nullptr, ior);
    const auto& smoothCoat = *smoothLayer->getItem();
    // The same IOR resource must hang under both children, so that reflection and transmission
    // cannot disagree about it.
    EXPECT_EQ(resourceAt(*smoothCoat.findChild(5), TransmissionIOR), ior);
    EXPECT_EQ(resourceAt(*smoothCoat.findChild(4), SpecularIOR), ior);
    EXPECT_FLOAT_EQ(smoothLayer->getMeanIor(), 1.4f);
    for (const int key : { TransmissionLobes, TransmissionColor })
        EXPECT_FALSE(resourceAt(*smoothCoat.findChild(5), key)) << key;
    EXPECT_FALSE(resourceAt(*smoothCoat.findChild(4), SpecularLobes));

    // A refracting rough coat takes the internal reflection amount.
    const auto amount = makeUniformResource(0.3f, 0);
    auto layer = MIRAVEL::brdf::makeCoatingLayer();
    const auto lobe = makeUniformResource(0.2f, 2);
    // The lobe is handed over as the specular one. Over RefractiveDirac it goes to the reflection
    // child and is not repeated under the transmission.
    ASSERT_TRUE(layer->initFromModels(
        roughDescription, nullptr, nullptr, nullptr, lobe, nullptr, amount, ColorSpec::sRGB_E()));
    const auto& roughCoat = *layer->getItem();
    EXPECT_EQ(resourceAt(*roughCoat.findChild(5), TransmissionInternalReflectionAmount), amount);
    EXPECT_EQ(resourceAt(*roughCoat.findChild(4), SpecularLobes), lobe);
    EXPECT_FALSE(resourceAt(*roughCoat.findChild(5), TransmissionLobes));
    EXPECT_EQ(layer->getSpecularLobeTexture(false), lobe);
}

TEST(CoatingLayers, AnswerAsALayerOfAnyKind)
{
    // The layer is held through its base class, so these calls go through the interface that other
    // kinds of layer share.
    const std::shared_ptr<MIRAVEL::brdf::BSDFLayer> layer = layerOf(roughSimple);
    EXPECT_TRUE(layer->isCoating());
    EXPECT_TRUE(layer->getTransmissionModel() == TransmissionVariantBase::NonRefractiveDirac);
    EXPECT_TRUE(layer->getTransmissionVariant() == ClearcoatRefractionVariantBase::DSPBR2020x);
    EXPECT_TRUE(layer->getSpecularModel() == SpecularVariantBase::GGX);
    EXPECT_TRUE(layer->getSpecularVariant() == BrdfModelVariantBase::Ross2005);
    EXPECT_FALSE(layer->getFresnelVariant().isSet());
    // Uniform resources have one texel, which makes the whole layer 1 x 1.
    EXPECT_EQ(layer->getSizePixels(), (PixelExtent { 1, 1 }));
    // Resetting clears the description and the size along with the item, unlike releaseItem, which
    // keeps the description.
    layer->reset();
    EXPECT_FALSE(layer->getSpecularModel().isSet());
    EXPECT_EQ(layer->getSizeMM(), (SizeMM { 0.0, 0.0 }));
    EXPECT_FALSE(std::static_pointer_cast<CoatingLayer>(layer)->getItem());
    // A layer that was reset can be filled again, here from a clear coat filter that names a
    // transmission model and carries no resources.
    const auto filter = std::make_shared<LumfRepresentationItem>(8);
    filter->setStringParameter("TransmissionModel", std::string("NonRefractiveDirac"));
    EXPECT_TRUE(layer->initFromRepresentationItem(filter, ColorSpec::sRGB_E()));
}

// The writer tests below show what the forms mean. The rough coat on SVBRDF, form 0, is written
// under a layering operator and refused by the filter. The smooth coat on Volumetric, form 1, goes
// into a clear coat filter. The rough coat on CarPaint, form 2, is refused by the layering
// operator.
TEST(CoatingLayerStorage, FormsByDescriptionAndBase)
{
    using Base = RepresentationClassBase;
    struct Case {
        const char* what;
        CoatingDescription description;
        Base::value_type base; // -1: unset
        int form;
    };
    // The value -1 stands for a layered material whose base class is not set.
    const auto unset = static_cast<Base::value_type>(-1);
    // The base matters as much as the coat. The compressed smooth coat fits the filter on CarPaint
    // and Volumetric but not on SVBRDF, where the uncompressed one does. The rough refracting coat
    // needs an SVBRDF kind of base, while the one with GGX transmission needs Volumetric.
    const Case cases[] = {
        { "smooth on SVBRDF", smoothDescription, Base::SVBRDF, 2 },
        { "smooth, no compression, on SVBRDF", smoothUncompressed, Base::SVBRDF, 1 },
        { "rough on SVBRDF", roughDescription, Base::SVBRDF, 0 },
        { "rough on energy-preserving SVBRDF", roughDescription, Base::EnergyPreservingSVBRDF, 0 },
        { "rough on CarPaint", roughDescription, Base::CarPaint, 2 },
        { "rough without base", roughDescription, unset, 2 },
        { "rough, DSPBR2020x, on SVBRDF", roughSimple, Base::SVBRDF, 0 },
        { "rough GGX transmission on Volumetric", roughGgx, Base::Volumetric, 0 },
        { "rough GGX transmission on SVBRDF", roughGgx, Base::SVBRDF, 2 },
        { "smooth on CarPaint", smoothDescription, Base::CarPaint, 1 },
        { "smooth on Volumetric", smoothDescription, Base::Volumetric, 1 },
        { "smooth, no compression, without base", smoothUncompressed, unset, 1 },
        { "non-refracting without base", describe(L"NonRefractiveDirac", L"", L"", L"", L""), unset,
            1 },
        { "smooth with Schlick Fresnel on CarPaint",
            describe(L"RefractiveDirac", L"", L"", L"", L"Schlick1994"), Base::CarPaint, 2 },
        { "unknown transmission", describe(L"Refractive", L"", L"GGX", L"Ross2005", L""),
            Base::SVBRDF, 2 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(layerOf(c.description)->getStorageForm(RepresentationClass(c.base)), c.form)
            << c.what;
}

TEST(CoatingLayerStorage, VolumesAndSecondCarPaintsNeedAPlainCoat)
{
    using Base = RepresentationClassBase;
    const RepresentationClass volume(Base::Volumetric);
    // A filter over a volume stores no normal, so a tilted one would be lost and the form becomes
    // 2. CarPaint takes the same coat as form 1.
    const auto tilted
        = layerOf(smoothDescription, makeUniformResourceFromValues({ 0.0f, 0.1f, 0.995f }, 1));
    EXPECT_EQ(tilted->getStorageForm(volume), 2);
    EXPECT_EQ(tilted->getStorageForm(RepresentationClass(Base::CarPaint)), 1);

    // An IOR that changes from 1.4 to 1.6 across the texels is likewise too much for a volume, but
    // not for CarPaint.
    const auto varying = layerOf(smoothDescription, nullptr, twoTexels(1.4f, 1.6f, 8));
    EXPECT_EQ(varying->getStorageForm(volume), 2);
    EXPECT_EQ(varying->getStorageForm(RepresentationClass(Base::CarPaint)), 1);
    // CarPaint2 is as strict about a varying IOR as a volume is, although CarPaint is not. The
    // same layer on SVBRDF shows that the base makes the difference.
    const auto secondPaint = layerOf(smoothUncompressed, nullptr, twoTexels(1.4f, 1.6f, 8));
    EXPECT_EQ(secondPaint->getStorageForm(RepresentationClass(Base::CarPaint2)), 2);
    EXPECT_EQ(secondPaint->getStorageForm(RepresentationClass(Base::SVBRDF)), 1);
    // A texture of one value does not vary.
    const auto even = layerOf(smoothDescription, nullptr, twoTexels(1.5f, 1.5f, 8));
    EXPECT_EQ(even->getStorageForm(volume), 1);
}

TEST(CoatingLayerStorage, WritesAClearCoatFilter)
{
    using Base = RepresentationClassBase;
    const auto normal = makeUniformResourceFromValues({ 0.0f, 0.1f, 0.995f }, 1);
    const auto ior = makeUniformResource(1.45f, 8);
    const auto plain = layerOf(describe(L"NonRefractiveDirac", L"", L"", L"", L""), normal, ior);
    LumfRepresentationItem filter(8);
    // The filter receives the layer's own resources, not copies, and an unset variant is written
    // as an empty string.
    ASSERT_TRUE(plain->writeAsClearCoatFilter(filter, RepresentationClass(Base::SVBRDF)));
    EXPECT_EQ(filter.getNarrowStringParameter("TransmissionModel"), "NonRefractiveDirac");
    EXPECT_EQ(filter.getNarrowStringParameter("TransmissionVariant"), "");
    EXPECT_EQ(filter.getVersion(), getMinimumVersionForFeature(4));
    EXPECT_EQ(resourceAt(filter, ClearCoatNormal), normal);
    EXPECT_EQ(resourceAt(filter, ClearCoatIOR), ior);

    // Over a volume the coat keeps no normal of its own.
    const auto refracting = layerOf(smoothDescription, nullptr, ior);
    LumfRepresentationItem volumeFilter(8);
    // The version follows from what is written. This filter needs the one for feature 1, while the
    // non-refracting one above, with its normal, needs the one for feature 4.
    ASSERT_TRUE(
        refracting->writeAsClearCoatFilter(volumeFilter, RepresentationClass(Base::Volumetric)));
    EXPECT_EQ(volumeFilter.getNarrowStringParameter("TransmissionModel"), "RefractiveDirac");
    EXPECT_EQ(volumeFilter.getVersion(), getMinimumVersionForFeature(1));
    EXPECT_FALSE(volumeFilter.hasResource(ClearCoatNormal));
    EXPECT_EQ(resourceAt(volumeFilter, ClearCoatIOR), ior);

    // Another item kind, or a coat the filter cannot hold, is left alone.
    LumfRepresentationItem layering(15);
    EXPECT_FALSE(plain->writeAsClearCoatFilter(layering, RepresentationClass(Base::SVBRDF)));
    LumfRepresentationItem untouched(8);
    EXPECT_FALSE(layerOf(roughDescription)
                     ->writeAsClearCoatFilter(untouched, RepresentationClass(Base::SVBRDF)));
    // A refusal has to come before the first write: neither a parameter nor a resource may be left
    // in the item.
    EXPECT_FALSE(untouched.hasParameter("TransmissionModel"));
    EXPECT_EQ(untouched.getNumResources(), 0u);
}

TEST(CoatingLayerStorage, WritesUnderALayeringOperator)
{
    using Base = RepresentationClassBase;
    const RepresentationClass svbrdf(Base::SVBRDF);
    const auto layer = layerOf(roughDescription);
    LumfRepresentationItem layering(15);
    // Starts with a coat in front of the base, so that both replacing and order can be seen. The
    // operator takes ownership of its sub-items.
    auto oldCoat = std::make_unique<LumfRepresentationItem>(11);
    oldCoat->setRepresentationClass(RepresentationClass(Base::SVBSDF));
    layering.addSubItem(std::move(oldCoat));
    auto base = std::make_unique<LumfRepresentationItem>(11);
    base->setRepresentationClass(svbrdf);
    layering.addSubItem(std::move(base));

    // With false the old coat stays and the new one is added, making three sub-items.
    ASSERT_TRUE(layer->writeAsLayeringOperator(layering, svbrdf, false));
    EXPECT_EQ(layering.getNumSubItems(), 3u);
    // With true the coats already there go first, both the old one and the one just added, and one
    // new coat follows the base: 3 - 2 + 1 = 2.
    ASSERT_TRUE(layer->writeAsLayeringOperator(layering, svbrdf, true));
    ASSERT_EQ(layering.getNumSubItems(), 2u);
    EXPECT_TRUE(layering.getSubItem(0)->getRepresentationClass(false) == Base::SVBRDF);
    const auto& copy = *layering.getSubItem(1);
    // The operator gets an item of its own, so the layer keeps its item and can be written again,
    // as the two calls above do.
    EXPECT_NE(&copy, layer->getItem().get());
    // The copy shares the layer's resources.
    EXPECT_EQ(resourceAt(*copy.findChild(4), SpecularLobes),
        resourceAt(*layer->getItem()->findChild(4), SpecularLobes));
    EXPECT_EQ(copy.findChild(5)->getNarrowStringParameter("TransmissionModel"), "RefractiveDirac");

    LumfRepresentationItem filter(8);
    // A filter item is no layering operator and is refused.
    EXPECT_FALSE(layer->writeAsLayeringOperator(filter, svbrdf, true));
    EXPECT_FALSE(
        layer->writeAsLayeringOperator(layering, RepresentationClass(Base::CarPaint), true));
    // The refused call asked for replacement too. The count shows that the existing coat is not
    // removed unless the new one can be written.
    EXPECT_EQ(layering.getNumSubItems(), 2u);
}

} // namespace
} // namespace lumf::resource
