/*
 * Checks what the svbrdf model derives from its state: whether it has a coat and how that coat
 * behaves, which LUMF version an item or the whole model needs, and where the parts of a flat
 * parameter record start. Small helpers set the coat's descriptive fields and then rebuild the
 * layer object from them, so that both agree. The version tests go from single items to the whole
 * model, whose result must cover the most demanding part it would write. The record tests compare
 * pointers with offsets worked out by hand.
 */
#include <miravel/decode/SvbrdfModel.h>

#include "SvbrdfTestModels.h"

#include <lumf/resource/RepresentationItemType.h>
#include <miravel/brdf/ClearCoatModels.h>
#include <miravel/brdf/CoatingLayer.h>
#include <miravel/brdf/LambertBasedBrdfModel.h>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using lumf::LumfVersion;
using lumf::resource::Resource;
using lumf::resource::ResourcePtr;
using MIRAVEL::brdf::BrdfModelInfo;
using MIRAVEL::brdf::svbrdf;
using MIRAVEL::brdf::test::uniformResource;
using ItemType = lumf::resource::RepresentationItemType;
namespace decode = MIRAVEL::decode;

namespace {

// Turns the reflection layer into a rough one without filling a slot or setting hasCoating. The
// model therefore does not yet count as having a rough coat; tests add the lobe resource
// themselves.
void makeRoughCoat(svbrdf& model)
{
    model.coatReflectionModel = decode::SpecularVariant(SpecularVariantBase::GGX);
    model.coatReflectionVariant = decode::BrdfModelVariant(BrdfModelVariantBase::Ross2005);
    // The factory takes the fields as arguments, so they have to be assigned first; otherwise the
    // layer would be built from the old description.
    model.coatReflection = MIRAVEL::brdf::CoatingLayer::createReflectionModel(
        model.coatReflectionModel, model.coatReflectionVariant, model.coatFresnelVariant);
}

// An empty variant means that none is set, which is a case of its own: the version test expects
// different results for it and for NoSolidAngleCompression.
void setCoatTransmission(svbrdf& model, TransmissionVariantBase::value_type kind,
    const decode::ClearcoatRefractionVariant& variant)
{
    model.coatTransmissionVariant = decode::TransmissionVariant(kind);
    model.coatRefractionVariant = variant;
    model.coatTransmission = MIRAVEL::brdf::CoatingLayer::createTransmissionModel(
        model.coatTransmissionVariant, model.coatRefractionVariant);
}

// Describes a GGX model with Fresnel switched on. Sheen, anisotropy and the BRDF variant keep
// their defaults, so a test can change one of them alone.
BrdfModelInfo ggx(FresnelVariantBase::value_type fresnel, int lobes)
{
    BrdfModelInfo info;
    info.modelKind = decode::SpecularVariant(SpecularVariantBase::GGX);
    info.fresnel = true;
    info.fresnelVariant = decode::FresnelVariant(fresnel);
    info.numLobes = lobes;
    return info;
}

TEST(SvbrdfClearcoatQueries, AnyCoatResourceOrTheFlagMakesACoat)
{
    // The flag selects the table: true for the coat, false for the base. The key alone is not
    // enough, as key 13 makes a coat only in the coat table.
    const std::pair<bool, int> slots[] = { { false, 24 }, { true, 19 }, { true, 9 }, { false, 23 },
        { true, 14 }, { true, 4 }, { true, 13 }, { true, 20 }, { true, 5 } };
    for (const auto& [inCoat, key] : slots) {
        // A fresh model for each slot, so that a slot filled earlier cannot answer for a later
        // one.
        svbrdf model;
        (inCoat ? model.coatParameter(key) : model.parameter(key))
            = uniformResource({ 0.5f }, RepresentationParameterTypeBase::Lobe);
        EXPECT_TRUE(model.hasClearcoat()) << (inCoat ? "coat " : "base ") << key;
    }
    svbrdf flagged;
    flagged.hasCoating = true;
    EXPECT_TRUE(flagged.hasClearcoat());
    svbrdf other;
    other.parameter(13)
        = uniformResource({ 1.0f, 1.0f, 1.0f }, RepresentationParameterTypeBase::Color);
    other.coatParameter(0)
        = uniformResource({ 1.0f, 1.0f, 1.0f }, RepresentationParameterTypeBase::Color);
    EXPECT_FALSE(other.hasClearcoat()) << "neither the base's transmission nor coat key 0";
}

// Evaluation can treat the coat only as a mirror. That holds if the reflection layer is smooth, if
// no lobe resource is present, or if the lobe is zero.
TEST(SvbrdfClearcoatQueries, RoughCoatIsAMirrorForEvaluationOnlyWithALobeOfZero)
{
    svbrdf model;
    makeRoughCoat(model);
    model.hasCoating = true;
    EXPECT_FALSE(model.hasRoughClearcoat()) << "no lobe resource";
    EXPECT_TRUE(model.hasClearcoatForEvaluation());

    // The zero lobe makes the coat rough by kind, yet it still reflects like a mirror, so both
    // queries say yes.
    model.coatParameter(5) = uniformResource({ 0.0f }, RepresentationParameterTypeBase::Lobe);
    EXPECT_TRUE(model.hasRoughClearcoat());
    EXPECT_TRUE(model.hasClearcoatForEvaluation());

    // With a lobe of 0.25 the coat still exists, but evaluation no longer accepts it. Code that
    // evaluates must therefore not rely on hasClearcoat() alone.
    model.coatParameter(5) = uniformResource({ 0.25f }, RepresentationParameterTypeBase::Lobe);
    EXPECT_TRUE(model.hasClearcoat());
    EXPECT_FALSE(model.hasClearcoatForEvaluation());

    // A smooth reflection layer ignores the lobe resource, so the same 0.25 changes nothing here.
    svbrdf smooth;
    smooth.coatParameter(5) = uniformResource({ 0.25f }, RepresentationParameterTypeBase::Lobe);
    EXPECT_FALSE(smooth.hasRoughClearcoat());
    EXPECT_TRUE(smooth.hasClearcoatForEvaluation());
    EXPECT_FALSE(svbrdf().hasClearcoatForEvaluation());
}

// The colour resource stays in coat slot 13 throughout; only the transmission layer changes, and
// with it the answer.
TEST(SvbrdfClearcoatQueries, ColourNeedsAColouringTransmissionModel)
{
    svbrdf model;
    model.coatParameter(13)
        = uniformResource({ 0.9f, 0.8f, 0.7f }, RepresentationParameterTypeBase::Color);
    EXPECT_TRUE(model.hasClearcoatColor()) << "the default refracting coat carries a colour";
    setCoatTransmission(model, TransmissionVariantBase::NonRefractiveDirac,
        decode::ClearcoatRefractionVariant(ClearcoatRefractionVariantBase::DSPBR2020x));
    EXPECT_FALSE(model.hasClearcoatColor()) << "the simple non-refracting coat has none";
}

// The first filled slot in the order base 24, coat 19, coat 9 decides alone. An empty model
// answers no, although getClearcoatIORResource() would hand out a default of 1.0 for it.
TEST(SvbrdfClearcoatQueries, IorOneOnlyWhenTheFirstIorResourceIsOneEverywhere)
{
    svbrdf model;
    EXPECT_FALSE(model.isClearcoatIorOne()) << "no resource";
    model.coatParameter(9) = uniformResource({ 1.0f }, RepresentationParameterTypeBase::IOR);
    EXPECT_TRUE(model.isClearcoatIorOne());
    model.coatParameter(19) = uniformResource({ 1.5f }, RepresentationParameterTypeBase::IOR);
    EXPECT_FALSE(model.isClearcoatIorOne()) << "slot 19 comes before slot 9";
    model.parameter(24) = uniformResource({ 1.0f }, RepresentationParameterTypeBase::IOR);
    EXPECT_TRUE(model.isClearcoatIorOne()) << "ClearcoatIOR comes first";
}

// Only the descriptive fields are changed here and the layer objects are not rebuilt. The answer
// still switches, so this query follows the fields.
TEST(SvbrdfClearcoatQueries, InternalReflectionNeedsARoughCoatWithoutDspbrOrGgx)
{
    svbrdf model;
    EXPECT_FALSE(model.usesCoatInternalReflection());
    model.coatReflectionModel = decode::SpecularVariant(SpecularVariantBase::GGX);
    EXPECT_TRUE(model.usesCoatInternalReflection());
    model.coatRefractionVariant.reset();
    EXPECT_TRUE(model.usesCoatInternalReflection());
    model.coatRefractionVariant
        = decode::ClearcoatRefractionVariant(ClearcoatRefractionVariantBase::DSPBR2020x);
    EXPECT_FALSE(model.usesCoatInternalReflection());
    // Clears the DSPBR variant first, so that the GGX transmission alone is what turns the answer
    // to no.
    model.coatRefractionVariant.reset();
    model.coatTransmissionVariant = decode::TransmissionVariant(TransmissionVariantBase::GGX);
    EXPECT_FALSE(model.usesCoatInternalReflection());
}

// A row of the item table below; the title only identifies the row in a failure message.
struct VersionCase {
    const char* title;
    int itemType;
    LumfVersion expected;
};

TEST(SvbrdfRequiredVersion, SpecularModelItems)
{
    const svbrdf model;
    // Both the second lobe and the coloured Schlick term go beyond plain GGX here. The format
    // version test shows that two lobes alone already lead to 1.100.0.
    EXPECT_EQ(model.requiredVersionForItem(
                  ItemType::SpecularModel, ggx(FresnelVariantBase::Schlick1994Colored, 2)),
        LumfVersion({ 1, 100, 0 }));
    EXPECT_EQ(model.requiredVersionForItem(
                  ItemType::SpecularModel, ggx(FresnelVariantBase::Schlick1994, 1)),
        LumfVersion({ 1, 5, 0 }));
    // The expected value comes from the library's own feature table, so the test follows that
    // table instead of repeating a number.
    BrdfModelInfo ross = ggx(FresnelVariantBase::Schlick1994, 1);
    ross.variant = decode::BrdfModelVariant(BrdfModelVariantBase::Ross2005);
    EXPECT_EQ(model.requiredVersionForItem(ItemType::SpecularModel, ross),
        lumf::getMinimumVersionForFeature(13));
    EXPECT_EQ(model.requiredVersionForItem(
                  ItemType::SpecularModel, ggx(FresnelVariantBase::Schlick1994Normalized, 1)),
        LumfVersion({ 1, 100, 0 }))
        << "normalised Schlick stored compatibly";
    svbrdf plainStore;
    plainStore.storeCompatibleFresnel = false;
    BrdfModelInfo ward;
    ward.modelKind = decode::SpecularVariant(SpecularVariantBase::Ward);
    ward.fresnel = true;
    ward.fresnelVariant = decode::FresnelVariant(FresnelVariantBase::Schlick1994Normalized);
    EXPECT_EQ(
        plainStore.requiredVersionForItem(ItemType::SpecularModel, ward), LumfVersion({ 1, 1, 0 }));
    // The Fresnel variant is still set, but with the flag off it no longer counts and the version
    // drops from 1.1.0 to 1.0.0.
    ward.fresnel = false;
    EXPECT_EQ(
        plainStore.requiredVersionForItem(ItemType::SpecularModel, ward), LumfVersion({ 1, 0, 0 }));
}

// The model info keeps its defaults throughout, so the differing versions come from the coat's
// colour and transmission settings alone.
TEST(SvbrdfRequiredVersion, ClearCoatFilterItems)
{
    const BrdfModelInfo info;
    svbrdf model;
    const decode::ClearcoatRefractionVariant dspbr(ClearcoatRefractionVariantBase::DSPBR2020x);
    const decode::ClearcoatRefractionVariant plain(
        ClearcoatRefractionVariantBase::NoSolidAngleCompression);

    EXPECT_EQ(
        model.requiredVersionForItem(ItemType::ClearCoatFilter, info), LumfVersion({ 1, 1, 0 }))
        << "the default refracting coat";
    model.coatParameter(13)
        = uniformResource({ 0.9f, 0.9f, 0.9f }, RepresentationParameterTypeBase::Color);
    EXPECT_EQ(
        model.requiredVersionForItem(ItemType::ClearCoatFilter, info), LumfVersion({ 1, 8, 0 }))
        << "coloured";
    // Empties the slot again, because a colour left behind could raise the versions expected
    // below.
    model.coatParameter(13) = nullptr;

    // The next three cases share the non-refracting kind and differ only in the variant: DSPBR,
    // none, and no solid angle compression.
    setCoatTransmission(model, TransmissionVariantBase::NonRefractiveDirac, dspbr);
    EXPECT_EQ(
        model.requiredVersionForItem(ItemType::ClearCoatFilter, info), LumfVersion({ 1, 7, 1 }));
    setCoatTransmission(model, TransmissionVariantBase::NonRefractiveDirac, {});
    EXPECT_EQ(model.requiredVersionForItem(ItemType::ClearCoatFilter, info),
        lumf::getMinimumVersionForFeature(4));
    setCoatTransmission(model, TransmissionVariantBase::NonRefractiveDirac, plain);
    EXPECT_EQ(
        model.requiredVersionForItem(ItemType::ClearCoatFilter, info), LumfVersion({ 1, 100, 0 }));
    // Refracting with no variant set is not the same as the untouched default coat, which also
    // refracts but needs only 1.1.0.
    setCoatTransmission(model, TransmissionVariantBase::RefractiveDirac, {});
    EXPECT_EQ(
        model.requiredVersionForItem(ItemType::ClearCoatFilter, info), LumfVersion({ 1, 8, 0 }));
    // The variant that needs 1.7.1 on a non-refracting coat needs 1.100.0 on a refracting one, so
    // kind and variant must be judged together.
    setCoatTransmission(model, TransmissionVariantBase::RefractiveDirac, dspbr);
    EXPECT_EQ(
        model.requiredVersionForItem(ItemType::ClearCoatFilter, info), LumfVersion({ 1, 100, 0 }));
}

TEST(SvbrdfRequiredVersion, FilterAndModelItemsByFeature)
{
    const BrdfModelInfo info;
    svbrdf model;
    const VersionCase cases[] = {
        { "transmission model", ItemType::TransmissionModel, { 1, 8, 0 } },
        { "transparency filter", ItemType::TransparencyFilter, { 1, 4, 0 } },
        { "displacement filter", ItemType::DisplacementFilter, { 1, 4, 0 } },
        { "diffuse compensation", ItemType::DiffuseCompensationModel, { 1, 7, 0 } },
        { "specular compensation", ItemType::SpecularCompensationModel, { 1, 7, 0 } },
        { "sheen compensation", ItemType::SheenCompensationModel, { 1, 9, 0 } },
        { "sheen model", ItemType::CharlieSheenModel, { 1, 9, 0 } },
        { "layering operator", ItemType::LayeringOperator, { 1, 0, 0 } },
        { "SVBRDF", ItemType::Svbrdf, { 1, 0, 0 } },
    };
    for (const VersionCase& c : cases)
        EXPECT_EQ(model.requiredVersionForItem(c.itemType, info), c.expected) << c.title;
    // Set only after the loop, since it raises the transmission model from the 1.8.0 expected in
    // the table to 1.100.0.
    model.transmissionVariant
        = decode::ClearcoatRefractionVariant(ClearcoatRefractionVariantBase::DSPBR2020x);
    EXPECT_EQ(model.requiredVersionForItem(ItemType::TransmissionModel, info),
        LumfVersion({ 1, 100, 0 }));
}

// The record starts with 11 fixed floats, followed by the variable parts back to back. With 2 lobe
// values, 1 Fresnel value and 3 channels, the lobe starts at 11, Fresnel at 13, diffuse at 14,
// specular at 17 and transmission at 20.
TEST(SvbrdfRecordView, PartsFollowEachOtherWithoutGaps)
{
    BrdfModelInfo info = ggx(FresnelVariantBase::Schlick1994, 1);
    info.anisotropic = true;
    const auto model = info.createModel();
    // These sizes determine the offsets below. A fatal check here points at a changed model
    // instead of at a row of wrong pointers.
    ASSERT_EQ(model->getNumSpecularLobeParameters(), 2);
    ASSERT_EQ(model->getNumGaussianLobeParameters(), 0);
    ASSERT_EQ(model->getNumFresnelParameters(), 1);
    ASSERT_FALSE(model->hasSheen());

    const MIRAVEL::brdf::SmoothClearCoat smooth;
    const MIRAVEL::brdf::RoughClearCoatReflectionLumf18 rough;
    const MIRAVEL::brdf::SimpleNonRefractiveCCTModel colourless;
    // The view holds pointers into this array and no copy, so the array must outlive it.
    float record[64] = {};
    const auto view = svbrdf::makeParameterRecordView(record, model.get(), &colourless, &smooth, 3);
    EXPECT_EQ(view.specularLobe, record + 11);
    EXPECT_EQ(view.fresnel, record + 13);
    EXPECT_EQ(view.diffuseColor, record + 14);
    EXPECT_EQ(view.specularColor, record + 17);
    EXPECT_EQ(view.transmissionColor, record + 20);
    // Parts that the model or coat does not have are null and take up no room.
    EXPECT_FALSE(view.sheenColor || view.sheenLobe || view.clearcoatColor || view.clearcoatLobe);
    // Transmission ends after 20 + 3 = 23 floats, which is 92 bytes.
    EXPECT_EQ(sizeof(float) * std::size_t(view.transmissionColor + 3 - record), 92u);
    EXPECT_EQ(view.specularLobeCount, 2);
    EXPECT_EQ(view.fresnelCount, 1);

    const auto roughView
        = svbrdf::makeParameterRecordView(record, model.get(), &colourless, &rough, 3);
    ASSERT_TRUE(roughView.clearcoatLobe);
    // The rough coat adds one lobe float at offset 23, so the record grows to 24 floats or 96
    // bytes.
    EXPECT_EQ(sizeof(float) * std::size_t(roughView.clearcoatLobe + 1 - record), 96u);
}

TEST(SvbrdfRecordView, SheenAndAColouredRoughCoatFollowTheSpecularColour)
{
    BrdfModelInfo info = ggx(FresnelVariantBase::Schlick1994, 1);
    info.hasSheenModel = true;
    info.sheenModel = decode::SheenVariant(SheenVariantBase::Charlie);
    info.sheenVariant = decode::SheenBrdfModelVariant(SheenBrdfModelVariantBase::Estevez2017);
    const auto model = info.createModel();
    ASSERT_TRUE(model->hasSheen());
    // Takes the part sizes from the model, so the test checks order and adjacency without fixing
    // how many values a lobe or Fresnel term has.
    const int y = model->getNumSpecularLobeParameters() + model->getNumGaussianLobeParameters();
    const int f = model->getNumFresnelParameters();
    const int s = model->getNumSheenLobeParameters();
    ASSERT_GT(s, 0);

    const MIRAVEL::brdf::RoughClearCoatReflectionLumf18 rough;
    const MIRAVEL::brdf::RefractiveCCTModel coloured;
    const int channels = 4;
    std::vector<float> record(128);
    const auto view
        = svbrdf::makeParameterRecordView(record.data(), model.get(), &coloured, &rough, channels);
    // Starts at the specular colour: past the fixed part, the lobe and Fresnel values and one
    // diffuse colour.
    float* expected = record.data() + 11 + y + f + channels;
    EXPECT_EQ(view.specularColor, expected);
    // Each check advances the pointer by the size of the part before it. The macro evaluates its
    // arguments once, so the increment is applied once. The sheen lobe comes before the sheen
    // colour.
    EXPECT_EQ(view.sheenLobe, expected += channels);
    EXPECT_EQ(view.sheenColor, expected += s);
    EXPECT_EQ(view.transmissionColor, expected += channels);
    EXPECT_EQ(view.clearcoatColor, expected += channels);
    EXPECT_EQ(view.clearcoatLobe, expected += channels);
    EXPECT_EQ(view.sheenLobeCount, s);
}

// Null layers are allowed. With one channel and no lobe or Fresnel values, diffuse is at 11,
// specular takes 12 and transmission is at 13.
TEST(SvbrdfRecordView, WithoutAModelOnlyTheColoursFollowTheFixedPart)
{
    float record[32] = {};
    const auto view = svbrdf::makeParameterRecordView(record, nullptr, nullptr, nullptr, 1);
    EXPECT_EQ(view.diffuseColor, record + 11);
    EXPECT_EQ(view.transmissionColor, record + 13);
    EXPECT_FALSE(view.clearcoatColor || view.clearcoatLobe);
}

} // namespace

namespace {

// The keys are slots of the base table that the test fills before it asks for the version.
struct FormatCase {
    const char* title;
    std::vector<int> keys;
    lumf::LumfVersion expected;
};

// The highest need wins: alpha and height filters ask for 1.4.0, which stays hidden behind the
// 1.5.0 of GGX with Schlick, while a transmission colour lifts the result to 1.8.0.
TEST(SvbrdfFormatVersion, FollowsFiltersTransmissionAndDescription)
{
    const FormatCase cases[] = {
        { "bare GGX with Schlick", {}, { 1, 5, 0 } },
        { "alpha and height", { 25, 26 }, { 1, 5, 0 } },
        { "alpha, height and transmission colour", { 25, 26, 13 }, { 1, 8, 0 } },
    };
    for (const FormatCase& c : cases) {
        svbrdf model;
        model.modelInfo = ggx(FresnelVariantBase::Schlick1994, 1);
        for (const int key : c.keys)
            model.parameter(std::size_t(key))
                = uniformResource({ 0.5f }, RepresentationParameterTypeBase::Alpha);
        EXPECT_EQ(model.getMinimumFormatVersion(), c.expected) << c.title;
    }

    svbrdf model;
    model.modelInfo = ggx(FresnelVariantBase::Schlick1994, 2);
    EXPECT_EQ(model.getMinimumFormatVersion(), LumfVersion({ 1, 100, 0 })) << "two lobes";
    // A description passed in replaces the stored one: the model still holds two GGX lobes, which
    // need 1.100.0, yet plain Ward gives 1.0.0.
    BrdfModelInfo ward;
    ward.modelKind = decode::SpecularVariant(SpecularVariantBase::Ward);
    EXPECT_EQ(model.getMinimumFormatVersion(&ward), LumfVersion({ 1, 0, 0 }));
    ward.hasSheenModel = true;
    EXPECT_EQ(model.getMinimumFormatVersion(&ward), LumfVersion({ 1, 9, 0 }));
    BrdfModelInfo phong;
    phong.modelKind = decode::SpecularVariant(SpecularVariantBase::Phong);
    EXPECT_EQ(model.getMinimumFormatVersion(&phong), LumfVersion({ 1, 100, 0 }));

    svbrdf coated;
    coated.modelInfo = ward;
    // The description copied from ward still has sheen switched on, whose 1.9.0 would hide the
    // coat's 1.7.1.
    coated.modelInfo.hasSheenModel = false;
    coated.hasCoating = true;
    setCoatTransmission(coated, TransmissionVariantBase::NonRefractiveDirac,
        decode::ClearcoatRefractionVariant(ClearcoatRefractionVariantBase::DSPBR2020x));
    EXPECT_EQ(coated.getMinimumFormatVersion(), LumfVersion({ 1, 7, 1 }));
}

// The replacement affects only the returned description. Once the option is off, the same model
// reports the normalised variant again, so its own modelInfo was not overwritten.
TEST(SvbrdfFormatVersion, NormalisedSchlickIsStoredAsPlainSchlickWhenCompatible)
{
    svbrdf model;
    model.modelInfo = ggx(FresnelVariantBase::Schlick1994Normalized, 1);
    EXPECT_EQ(model.getModelInfoForStorage().fresnelVariant, FresnelVariantBase::Schlick1994);
    model.storeCompatibleFresnel = false;
    EXPECT_EQ(
        model.getModelInfoForStorage().fresnelVariant, FresnelVariantBase::Schlick1994Normalized);
}

} // namespace
