/*
 * Answers what a filled model contains, which format version its parts need, and how its
 * evaluation record is laid out in memory. The coat queries combine the coat model objects with
 * the presence of resources, since a model may support a feature for which no data was supplied.
 * The layout is computed once as offsets by makeSvbrdfRecordLayout and then turned into pointers
 * by SvbrdfRecordLayout::at, so sizing a record and filling it rest on the same arithmetic.
 */
#include <miravel/decode/SvbrdfModel.h>

#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/RepresentationItemType.h>
#include <miravel/brdf/ClearCoatModels.h>
#include <miravel/brdf/LambertBasedBrdfModel.h>

#include "KnownVariant.h"
#include "SvbrdfRecordLayout.h"

namespace MIRAVEL::brdf {

namespace {

using ItemType = lumf::resource::RepresentationItemType;

// A missing resource gives false, so callers that treat absence as a match have to test for it
// themselves.
bool allLevelZeroValuesEqual(const lumf::resource::ResourcePtr& resource, float value)
{
    return resource && !resource->differsFrom(value, 0);
}

// The Fresnel and lobe requirements are applied one after the other to the same version.
// Schlick1994Colored with a single GGX lobe asks for feature 12 and then 7; with two lobes it asks
// for 12 and then 27. Schlick1994Normalized needs 26 only if the compatible form is stored, and
// otherwise falls through to 2.
lumf::LumfVersion specularModelVersion(const BrdfModelInfo& info, bool storeCompatibleFresnel)
{
    lumf::LumfVersion version { 1, 0, 0 };
    if (info.fresnel) {
        if (is(info.fresnelVariant, FresnelVariantBase::Schlick1994Normalized)
            && storeCompatibleFresnel)
            version.raiseToFeature(26);
        else if (is(info.fresnelVariant, FresnelVariantBase::Schlick1994Colored))
            version.raiseToFeature(12);
        else
            version.raiseToFeature(2);
    }
    if (is(info.modelKind, SpecularVariantBase::GGX)) {
        version.raiseToFeature(info.numLobes == 1 ? 7 : 27);
        if (is(info.variant, BrdfModelVariantBase::Ross2005))
            version.raiseToFeature(13);
    }
    return version;
}

} // namespace

bool svbrdf::hasClearcoat() const
{
    if (hasCoating)
        return true;
    // Without the explicit flag, one filled slot is enough to imply a coat, even if it holds only
    // a normal or a colour.
    const ResourcePtr* slots[] = { &parameters[lumf::ClearCoatIOR],
        &coatParameters[lumf::TransmissionIOR], &coatParameters[lumf::SpecularIOR],
        &parameters[lumf::ClearCoatNormal], &coatParameters[lumf::TransmissionNormal],
        &coatParameters[lumf::SpecularNormal], &coatParameters[lumf::TransmissionColor],
        &coatParameters[lumf::TransmissionInternalReflectionAmount],
        &coatParameters[lumf::SpecularLobes] };
    for (const auto* slot : slots)
        if (*slot)
            return true;
    return false;
}

bool svbrdf::hasClearcoatColor() const
{
    return coatTransmission && coatTransmission->hasTransmissionColor()
        && coatParameters[lumf::TransmissionColor];
}

bool svbrdf::hasRoughClearcoat() const
{
    return coatReflection && coatReflection->isRough() && coatParameters[lumf::SpecularLobes];
}

// A coat is left out only when its reflection model is rough and a lobe resource holds something
// other than zero. A rough model whose lobe is 0.0 throughout level zero still returns true, as
// does one with no lobe resource; a lobe of 0.2 returns false.
bool svbrdf::hasClearcoatForEvaluation() const
{
    if (!hasClearcoat())
        return false;
    const ResourcePtr& lobe = coatParameters[lumf::SpecularLobes];
    return !(coatReflection && coatReflection->isRough()) || !lobe
        || allLevelZeroValuesEqual(lobe, 0.0f);
}

// Only the first filled slot decides, in the same priority as getClearcoatIORResource. If that
// slot holds 1.5, a later slot holding 1.0 is not looked at. With no IOR resource the answer is
// false.
bool svbrdf::isClearcoatIorOne() const
{
    for (const ResourcePtr* slot : { &parameters[lumf::ClearCoatIOR],
             &coatParameters[lumf::TransmissionIOR], &coatParameters[lumf::SpecularIOR] })
        if (*slot)
            return allLevelZeroValuesEqual(*slot, 1.0f);
    return false;
}

// The record fill asks this before it reads the internal reflection amount; when it is false, that
// amount stays at its default of 0.
bool svbrdf::usesCoatInternalReflection() const
{
    return coatReflectionModel.isSet()
        && !is(coatRefractionVariant, ClearcoatRefractionVariantBase::DSPBR2020x)
        && !is(coatTransmissionVariant, TransmissionVariantBase::GGX);
}

lumf::LumfVersion svbrdf::requiredVersionForItem(int itemType, const BrdfModelInfo& info) const
{
    lumf::LumfVersion version { 1, 0, 0 };
    switch (itemType) {
    case ItemType::SpecularModel:
        return specularModelVersion(info, storeCompatibleFresnel);
    case ItemType::TransmissionModel:
        // Feature 18 covers the non-refractive Dirac model without a variant; any other model, or
        // a variant being set, needs 28.
        return lumf::getMinimumVersionForFeature(
            is(transmissionModel, TransmissionVariantBase::NonRefractiveDirac)
                    && !transmissionVariant.isSet()
                ? 18
                : 28);
    case ItemType::ClearCoatFilter:
        // In this branch an unset refraction variant adds nothing to feature 4. In the other
        // branch an unset variant differs from NoSolidAngleCompression and asks for 20 on top of
        // feature 1.
        if (is(coatTransmissionVariant, TransmissionVariantBase::NonRefractiveDirac)) {
            version.raiseToFeature(4);
            if (coatRefractionVariant.isSet())
                version.raiseToFeature(
                    is(coatRefractionVariant, ClearcoatRefractionVariantBase::DSPBR2020x) ? 14
                                                                                          : 28);
        } else {
            version.raiseToFeature(1);
            if (!is(coatRefractionVariant, ClearcoatRefractionVariantBase::NoSolidAngleCompression))
                version.raiseToFeature(coatRefractionVariant.isSet() ? 28 : 20);
        }
        // Roughness and colour count only if the coat model supports them and the resource is
        // present, so an unused resource does not raise the version.
        if (hasRoughClearcoat() || hasClearcoatColor())
            version.raiseToFeature(20);
        return version;
    case ItemType::TransparencyFilter:
        return lumf::getMinimumVersionForFeature(6);
    case ItemType::DisplacementFilter:
        return lumf::getMinimumVersionForFeature(5);
    case ItemType::DiffuseCompensationModel:
    case ItemType::SpecularCompensationModel:
        return lumf::getMinimumVersionForFeature(11);
    case ItemType::SheenCompensationModel:
    case ItemType::CharlieSheenModel:
        return lumf::getMinimumVersionForFeature(23);
    default:
        return version;
    }
}

// Assigns each block its offset in floats. With 3 channels, 2 specular lobe values, 1 Fresnel
// value, no sheen and a smooth, colourless coat, the lobe starts at 11, Fresnel at 13, diffuse at
// 14, specular at 17 and transmission at 20. The record then has 11 + 2 + 1 + 9 = 23 floats.
SvbrdfRecordLayout makeSvbrdfRecordLayout(const LambertBasedBrdfModel<float>* model,
    const ClearCoatTransmissionModel* coatTransmissionModel,
    const ClearCoatReflectionModel* coatReflectionModel, int channels)
{
    // Eleven fixed floats lead: alpha, normal, anisotropy rotation, specular
    // amount, clear-coat normal, clear-coat IOR, internal reflection amount.
    constexpr int fixedFloats = 11;
    SvbrdfRecordLayout layout;
    const bool sheen = model && model->hasSheen();
    if (model) {
        layout.specularLobeCount = model->getNumSpecularLobeParameters();
        layout.gaussianLobeCount = model->getNumGaussianLobeParameters();
        layout.fresnelCount = model->getNumFresnelParameters();
        layout.sheenLobeCount = model->getNumSheenLobeParameters();
    }
    int next = fixedFloats;
    // Returns the current end and moves it on, so the order of the calls is the order in memory. A
    // block added here must also enter the sum for layout.floats, or a buffer sized by it would be
    // too short.
    const auto take = [&next](int count) {
        const int part = next;
        next += count;
        return part;
    };
    layout.specularLobe = take(layout.specularLobeCount + layout.gaussianLobeCount);
    layout.fresnel = take(layout.fresnelCount);
    layout.diffuseColor = take(channels);
    layout.specularColor = take(channels);
    if (sheen) {
        layout.sheenLobe = take(layout.sheenLobeCount);
        layout.sheenColor = take(channels);
    }
    layout.transmissionColor = take(channels);
    const bool coatColor = coatTransmissionModel && coatTransmissionModel->hasTransmissionColor();
    if (coatColor)
        layout.clearcoatColor = take(channels);
    const bool roughCoat = coatReflectionModel && coatReflectionModel->isRough();
    if (roughCoat)
        layout.clearcoatLobe = take(1);
    // The size counts the sheen lobe whether or not the model has sheen.
    if (model)
        layout.floats = std::size_t(fixedFloats + layout.specularLobeCount
            + layout.gaussianLobeCount + layout.fresnelCount + layout.sheenLobeCount
            + (sheen ? 4 : 3) * channels + (coatColor ? channels : 0) + (roughCoat ? 1 : 0));
    return layout;
}

svbrdf::ParameterRecordView SvbrdfRecordLayout::at(float* record) const
{
    // Optional blocks that were not laid out become null, which the fill tests before writing. A
    // block with a count of zero still gets a pointer, namely to the start of the block behind it,
    // so its count has to be respected.
    const auto part = [record](int offset) { return offset == absent ? nullptr : record + offset; };
    svbrdf::ParameterRecordView view;
    view.specularLobe = part(specularLobe);
    view.fresnel = part(fresnel);
    view.diffuseColor = part(diffuseColor);
    view.specularColor = part(specularColor);
    view.sheenColor = part(sheenColor);
    view.sheenLobe = part(sheenLobe);
    view.transmissionColor = part(transmissionColor);
    view.clearcoatColor = part(clearcoatColor);
    view.clearcoatLobe = part(clearcoatLobe);
    view.specularLobeCount = specularLobeCount;
    view.gaussianLobeCount = gaussianLobeCount;
    view.fresnelCount = fresnelCount;
    view.sheenLobeCount = sheenLobeCount;
    return view;
}

svbrdf::ParameterRecordView svbrdf::makeParameterRecordView(float* record,
    const LambertBasedBrdfModel<float>* model,
    const ClearCoatTransmissionModel* coatTransmissionModel,
    const ClearCoatReflectionModel* coatReflectionModel, int channels)
{
    return makeSvbrdfRecordLayout(model, coatTransmissionModel, coatReflectionModel, channels)
        .at(record);
}

} // namespace MIRAVEL::brdf
