/*
 * Works out the lowest format version that can hold the model, and the model info to write.
 * getMinimumFormatVersion() starts at 1.0.0 and raises the version for the properties in use, so
 * the most demanding one decides. Fresnel variants, model kinds and set refraction variants that
 * are not among the tested ones ask for feature 28.
 */
#include <miravel/decode/SvbrdfModel.h>

#include <lumf/node/ResourceSemantics.h>

#include "KnownVariant.h"

namespace MIRAVEL::brdf {

namespace {

unsigned fresnelFeature(const decode::FresnelVariant& variant)
{
    if (is(variant, FresnelVariantBase::Schlick1994))
        return 2;
    if (is(variant, FresnelVariantBase::Schlick1994Colored))
        return 12;
    if (is(variant, FresnelVariantBase::Schlick1994Normalized))
        return 26;
    // Also reached when the variant is unset or unknown, since is() is false for both.
    return 28;
}

void raiseToColorSpec(lumf::LumfVersion& version, const lumf::resource::ResourcePtr& resource)
{
    lumf::LumfVersion needed;
    if (resource && resource->getColorSpec() && resource->getColorSpec()->getMinimumVersion(needed)
        && version < needed)
        version = needed;
}

} // namespace

// A given description replaces only the stored model info; alpha, transmission, height, coat and
// colour resources are still taken from this object.
lumf::LumfVersion svbrdf::getMinimumFormatVersion(const BrdfModelInfo* description) const
{
    const BrdfModelInfo& info = description ? *description : modelInfo;
    lumf::LumfVersion version { 1, 0, 0 };
    if (hasAlpha())
        version.raiseToFeature(6);
    if (hasTransmissionColor())
        version.raiseToFeature(is(transmissionModel, TransmissionVariantBase::NonRefractiveDirac)
                    && !transmissionVariant.isSet()
                ? 18
                : 28);
    if (hasHeight())
        version.raiseToFeature(5);
    if (hasClearcoat()) {
        if (is(coatTransmissionVariant, TransmissionVariantBase::NonRefractiveDirac)) {
            version.raiseToFeature(4);
            // An unset refraction variant needs nothing beyond feature 4 here, but feature 20 in
            // the other branch.
            if (is(coatRefractionVariant, ClearcoatRefractionVariantBase::DSPBR2020x))
                version.raiseToFeature(14);
            else if (coatRefractionVariant.isSet())
                version.raiseToFeature(28);
        } else {
            version.raiseToFeature(1);
            if (!coatRefractionVariant.isSet())
                version.raiseToFeature(20);
            else if (!is(coatRefractionVariant,
                         ClearcoatRefractionVariantBase::NoSolidAngleCompression))
                version.raiseToFeature(28);
        }
        if (hasRoughClearcoat() || hasClearcoatColor())
            version.raiseToFeature(20);
    }
    if (info.fresnel)
        version.raiseToFeature(fresnelFeature(info.fresnelVariant));
    if (is(info.modelKind, SpecularVariantBase::GGX)) {
        version.raiseToFeature(info.numLobes == 1 ? 7 : 27);
        if (info.energyPreserving)
            version.raiseToFeature(11);
        if (is(info.variant, BrdfModelVariantBase::Ross2005))
            version.raiseToFeature(13);
    } else if (!is(info.modelKind, SpecularVariantBase::Ward)) {
        // Ward needs nothing extra; a kind that is unset or is neither Ward nor GGX lands here.
        version.raiseToFeature(28);
    }
    if (info.hasSheenModel)
        version.raiseToFeature(23);
    for (const auto* table : { &parameters, &coatParameters })
        for (const ResourcePtr& resource : *table)
            raiseToColorSpec(version, resource);
    raiseToColorSpec(version, diffuseFactor);
    raiseToColorSpec(version, specularFactor);
    return version;
}

// Returns a copy in which the normalized Fresnel variant becomes plain Schlick1994 if
// storeCompatibleFresnel is set and the current version is too old for feature 26. For that copy
// fresnelFeature() gives 2 instead of 26; modelInfo itself stays as it is.
BrdfModelInfo svbrdf::getModelInfoForStorage() const
{
    BrdfModelInfo stored = modelInfo;
    const bool normalizedStorable
        = !(lumf::getCurrentVersion() < lumf::getMinimumVersionForFeature(26));
    if (storeCompatibleFresnel
        && is(stored.fresnelVariant, FresnelVariantBase::Schlick1994Normalized)
        && !normalizedStorable)
        stored.fresnelVariant = decode::FresnelVariant(FresnelVariantBase::Schlick1994);
    return stored;
}

} // namespace MIRAVEL::brdf
