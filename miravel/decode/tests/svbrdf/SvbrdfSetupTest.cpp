/*
 * Checks how an svbrdf model takes in its descriptions: the BRDF and shadow model, the clear coat
 * and the target colour spec. Each setter stores the description and then has factories build the
 * matching model objects, so a factory error leaves the new description beside the old objects.
 * The tests rely on that order when they look at the model after an exception. Several checks
 * compare pointers, because whether an object was kept or replaced is the point.
 */
#include <miravel/decode/SvbrdfModel.h>

#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/RepresentationItemType.h>
#include <lumf/resource/SpectralReconstructionSpec.h>
#include <miravel/brdf/ClearCoatModels.h>
#include <miravel/brdf/CoatingLayer.h>
#include <miravel/brdf/LambertBasedBrdfModel.h>
#include <miravel/legacy/common/ShadowModels.h>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using lumf::resource::LumfRepresentationItem;
using lumf::resource::NonSpectralColorSpec;
using lumf::resource::Resource;
using MIRAVEL::brdf::BrdfModelInfo;
using MIRAVEL::brdf::svbrdf;
using ItemType = lumf::resource::RepresentationItemType;
namespace decode = MIRAVEL::decode;

namespace {

BrdfModelInfo ggxSchlick()
{
    BrdfModelInfo info;
    info.modelKind = decode::SpecularVariant(SpecularVariantBase::GGX);
    info.fresnel = true;
    info.fresnelVariant = decode::FresnelVariant(FresnelVariantBase::Schlick1994);
    return info;
}

// Setting an equal description again must not rebuild the BRDF model. A changed one, here only in
// its anisotropic flag, must.
TEST(SvbrdfSetup, AnEqualDescriptionKeepsTheBrdfModel)
{
    svbrdf model;
    model.setModelInfo(ggxSchlick(), 0);
    // Holding this pointer keeps the first model alive, so a later model cannot be created at the
    // same address and be mistaken for it.
    const auto first = model.brdfModel;
    ASSERT_TRUE(first);
    model.setModelInfo(ggxSchlick(), 0);
    EXPECT_EQ(model.brdfModel, first);
    BrdfModelInfo anisotropic = ggxSchlick();
    anisotropic.anisotropic = true;
    model.setModelInfo(anisotropic, 0);
    EXPECT_NE(model.brdfModel, first);
    EXPECT_TRUE(model.brdfModel->isAnisotropic());
}

TEST(SvbrdfSetup, ShadowModelByType)
{
    // Indexed by type: 1 to 4 have a shadow model with 6, 8, 25 and 75 parameters. Types 0, 5 and
    // 6 have none, and the type number is stored all the same.
    const int parameterCounts[] = { 0, 6, 8, 25, 75, 0, 0 };
    for (int type = 0; type <= 6; ++type) {
        svbrdf model;
        model.setModelInfo(ggxSchlick(), type);
        EXPECT_EQ(model.shadowModelType, type);
        const bool expected = parameterCounts[type] > 0;
        EXPECT_EQ(model.hasShadowModel, expected) << type;
        // An assertion and not an expectation, because the pointer is dereferenced just below.
        ASSERT_EQ(static_cast<bool>(model.shadowModel), expected) << type;
        if (expected) {
            EXPECT_EQ(model.shadowModel->numParameters(), parameterCounts[type]) << type;
        }
    }
}

// The model kind is left unset, which the factory refuses. The lobe count and shadow type are
// already stored by then, so after a catch the model carries the new description without a BRDF
// model.
TEST(SvbrdfSetup, FactoryErrorsPropagateAfterTheDescriptionIsStored)
{
    svbrdf model;
    BrdfModelInfo unset;
    unset.numLobes = 3;
    EXPECT_THROW(model.setModelInfo(unset, 2), std::runtime_error);
    EXPECT_EQ(model.modelInfo.numLobes, 3);
    EXPECT_EQ(model.shadowModelType, 2);
    EXPECT_FALSE(model.brdfModel);
}

// A filter of the wrong type is refused before anything changes, so hasCoating is still false
// afterwards.
TEST(SvbrdfSetup, ClearCoatFilterDescription)
{
    svbrdf model;
    LumfRepresentationItem notAFilter(ItemType::TransparencyFilter);
    try {
        model.readCoatingDescription(notAFilter);
        ADD_FAILURE() << "a transparency filter was read as a clear coat";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Invalid RepresentationItemType - expected FILTER_CLEARCOAT");
    }
    EXPECT_FALSE(model.hasCoating);

    LumfRepresentationItem filter(ItemType::ClearCoatFilter);
    // Only the two transmission names are given. The reflection then comes out smooth and the
    // Fresnel variant as SimpleFresnel.
    filter.setStringParameter("TransmissionModel", std::wstring(L"NonRefractiveDirac"));
    filter.setStringParameter("TransmissionVariant", std::wstring(L"DSPBR2020x"));
    model.readCoatingDescription(filter);
    EXPECT_TRUE(model.hasCoating);
    EXPECT_TRUE(model.hasClearcoat());
    EXPECT_EQ(model.coatTransmissionVariant, TransmissionVariantBase::NonRefractiveDirac);
    EXPECT_EQ(model.coatRefractionVariant, ClearcoatRefractionVariantBase::DSPBR2020x);
    EXPECT_EQ(model.coatTransmission->getTransmissionModel(),
        TransmissionVariantBase::NonRefractiveDirac);
    EXPECT_FALSE(model.coatReflection->isRough());
    EXPECT_EQ(model.coatFresnelVariant, FresnelVariantBase::SimpleFresnel);
}

// Absent names are not replaced by a default; they stay unset until the factory throws. By then
// the model already reports a clear coat, while the transmission object is still the earlier one.
TEST(SvbrdfSetup, FilterWithoutTransmissionNamesLeavesThemUnsetAndTheFactoryRefusesThem)
{
    svbrdf model;
    const LumfRepresentationItem filter(ItemType::ClearCoatFilter);
    try {
        model.readCoatingDescription(filter);
        ADD_FAILURE() << "an unset transmission model was accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Invalid transmission model specification for coating layer");
    }
    EXPECT_FALSE(model.coatTransmissionVariant.isSet());
    EXPECT_FALSE(model.coatRefractionVariant.isSet());
    EXPECT_TRUE(model.hasClearcoat());
    EXPECT_TRUE(model.coatTransmission) << "the previous model stays";
}

// Naming a specular model is what makes the coat rough. The refractive transmission is accepted
// here without a transmission variant.
TEST(SvbrdfSetup, RoughCoatDescription)
{
    svbrdf model;
    MIRAVEL::brdf::CoatingDescription description;
    description.transmissionModel
        = decode::TransmissionVariant(TransmissionVariantBase::RefractiveDirac);
    description.specularModel = decode::SpecularVariant(SpecularVariantBase::GGX);
    description.specularVariant = decode::BrdfModelVariant(BrdfModelVariantBase::Ross2005);
    description.fresnelVariant = decode::FresnelVariant(FresnelVariantBase::SimpleFresnel);
    model.setCoatingDescription(description);
    EXPECT_TRUE(model.coatReflection->isRough());
    EXPECT_TRUE(model.usesCoatInternalReflection());
    // reset() also puts back a smooth reflection object, so the pointer can still be dereferenced
    // after it.
    model.reset();
    EXPECT_FALSE(model.coatReflection->isRough());
    EXPECT_FALSE(model.hasCoating);
}

// The comparison is by pointer: the model must hold the very object it was given.
TEST(SvbrdfTargetColorSpec, ACanonicalTargetOrNoResolvingIsKept)
{
    svbrdf model;
    const auto xyz = lumf::resource::ColorSpec::XYZ_E();
    model.setTargetColorSpec(xyz, true);
    EXPECT_EQ(model.colorSpec, xyz);
}

// When resolving is asked for and the target is not canonical, the model looks for a canonical
// spec among its colour resources that equals the target, and takes that object instead.
TEST(SvbrdfTargetColorSpec, ANonCanonicalTargetTakesAnEqualCanonicalResourceSpec)
{
    const auto canonical = lumf::resource::ColorSpec::sharedSRGB_E()->canonicalize(1);
    const auto srgb = boost::dynamic_pointer_cast<const NonSpectralColorSpec>(canonical);
    ASSERT_TRUE(srgb && srgb->isCanonical(false));
    // Built from the same projection as the canonical sRGB spec but as a separate object under
    // another name. It compares as identical without being canonical.
    const auto bare = boost::make_shared<NonSpectralColorSpec>(
        "mine", srgb->projection, lumf::resource::SpectralReconstructionSpec::getEmpty());
    ASSERT_FALSE(bare->isCanonical(false));

    // Two cases that keep the target: resolving is switched off, or there is no resource to take a
    // spec from.
    svbrdf unresolved;
    unresolved.setTargetColorSpec(bare, false);
    EXPECT_EQ(unresolved.colorSpec, bare);
    svbrdf withoutColours;
    withoutColours.setTargetColorSpec(bare, true);
    EXPECT_EQ(withoutColours.colorSpec, bare);

    svbrdf model;
    auto colour = boost::make_shared<Resource>(std::vector<float> { 0.2f, 0.3f, 0.4f },
        lumf::RepresentationParameterType(RepresentationParameterTypeBase::Color));
    colour->setColorSpec(srgb);
    model.parameter(2) = colour;
    // The library counts the two as equal in every part, so the resource's
    // own spec object replaces the target.
    ASSERT_TRUE(canonical->isIdentical(*bare));
    model.setTargetColorSpec(bare, true);
    EXPECT_EQ(model.colorSpec, canonical);

    // Same values and same spec as before, but the resource is of type Lobe, so its spec is not
    // considered.
    svbrdf lobesOnly;
    auto lobe = boost::make_shared<Resource>(std::vector<float> { 0.2f, 0.3f, 0.4f },
        lumf::RepresentationParameterType(RepresentationParameterTypeBase::Lobe));
    lobe->setColorSpec(srgb);
    lobesOnly.parameter(5) = lobe;
    lobesOnly.setTargetColorSpec(bare, true);
    EXPECT_EQ(lobesOnly.colorSpec, bare) << "only colour resources count";
}

} // namespace
