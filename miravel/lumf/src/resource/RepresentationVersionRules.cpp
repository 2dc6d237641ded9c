/*
 * Works out the lowest format version that can express a material representation, given its
 * specular, transmission, coat or tabulated model. The specular and tabulated queries start from
 * plainVersion and raise it for the features they find. The two transmission queries start from an
 * invalid version instead, change it for the combinations they recognise, and pass the result
 * through validOrUnsupported, so an unrecognised combination ends as the version of
 * unsupportedFeature.
 */
#include <lumf/resource/RepresentationVersions.h>

#include "RepresentationFeatures.h"

namespace lumf {

namespace {

using namespace lumf::detail;

// Starting point of the transmission queries. It has to compare below lowestValidVersion, since
// that is how validOrUnsupported notices that no branch has accepted the input.
constexpr LumfVersion noVersion { -1, -1, -1 };

bool isCarPaintClass(const RepresentationClass& representationClass)
{
    return representationClass == RepresentationClass::CarPaint
        || representationClass == RepresentationClass::CarPaint2;
}

// Replaces a version below lowestValidVersion by the one for unsupportedFeature; other versions
// pass through unchanged.
LumfVersion validOrUnsupported(const LumfVersion& version)
{
    return version < lowestValidVersion ? featureVersion(unsupportedFeature) : version;
}

// The feature a Fresnel term of `fresnelVariant` needs; Schlick's own
// approximation is decided by the caller.
unsigned int fresnelFeature(const resource::FresnelVariant& fresnelVariant)
{
    // An unset variant counts as simple Fresnel, the same reading as in isNoneOrSimpleFresnel.
    if (!fresnelVariant.isSet())
        return simpleFresnelFeature;
    switch (fresnelVariant.value()) {
    case resource::FresnelVariant::Schlick1994:
        return schlickFresnelFeature;
    case resource::FresnelVariant::Schlick1994Colored:
        return coloredSchlickFresnelFeature;
    case resource::FresnelVariant::SimpleFresnel:
        return simpleFresnelFeature;
    case resource::FresnelVariant::Schlick1994Normalized:
        return normalizedSchlickFresnelFeature;
    // Values without a case of their own are reported as unsupported rather than mapped to a near
    // match.
    default:
        return unsupportedFeature;
    }
}

bool isNoneOrSimpleFresnel(const resource::FresnelVariant& fresnelVariant)
{
    return !fresnelVariant.isSet() || fresnelVariant == resource::FresnelVariant::SimpleFresnel;
}

} // namespace

// Requirements add up independently. Two GGX lobes outside the car paint classes raise the version
// for both ggxSpecularFeature and multipleGgxLobesFeature; the same input for car paint raises it
// for the first alone.
LumfVersion getMinimumVersionForSpecular(const RepresentationClass& representationClass,
    const resource::SpecularModel& model, const resource::BrdfVariant& variant, bool fresnel,
    const resource::FresnelVariant& fresnelVariant, unsigned lobes)
{
    LumfVersion version = plainVersion;
    const bool carPaint = isCarPaintClass(representationClass);
    const bool ggx = model == resource::SpecularModel::GGX;
    if (ggx)
        version.raiseToFeature(ggxSpecularFeature);
    else if (model.isSetButUnknown())
        version.raiseToFeature(unsupportedFeature);
    if (variant == resource::BrdfVariant::Ross2005)
        version.raiseToFeature(ross2005VariantFeature);
    else if (variant.isSetButUnknown())
        version.raiseToFeature(unsupportedFeature);
    if (fresnel) {
        const bool plainSchlick = fresnelVariant == resource::FresnelVariant::Schlick1994;
        // Schlick1994 adds no requirement for car paint. Other variants go through fresnelFeature
        // even there, and an unset one asks for simpleFresnelFeature.
        if (!(plainSchlick && carPaint))
            version.raiseToFeature(fresnelFeature(fresnelVariant));
    }
    // Car paint may have several lobes at no extra cost. Elsewhere two or more lobes need GGX, and
    // with another model they end as unsupported.
    if (lobes >= 2 && !carPaint)
        version.raiseToFeature(ggx ? multipleGgxLobesFeature : unsupportedFeature);
    return version;
}

LumfVersion getMinimumVersionForTransmission(const resource::TransmissionModel& model,
    const resource::TransmissionVariant& variant, const resource::FresnelVariant& fresnelVariant,
    const resource::BrdfVariant& geometryTerm)
{
    LumfVersion version = noVersion;
    if (!model.isSet())
        return validOrUnsupported(version);
    switch (model.value()) {
    case resource::TransmissionModel::NonRefractiveDirac:
        // Another variant leaves the version at noVersion, which turns into unsupported on return.
        if (!variant.isSet() || variant == resource::TransmissionVariant::DSPBR2020x) {
            version.raiseToFeature(transmissionModelsFeature);
            // Here the Fresnel variant is a further requirement and not a condition, unlike in the
            // two cases below, where anything but none or simple Fresnel is refused.
            version.raiseToFeature(fresnelFeature(fresnelVariant));
        }
        break;
    // The one model for which geometryTerm matters: it must be unset or Ross2005.
    case resource::TransmissionModel::GGX:
        if (!variant.isSet() && isNoneOrSimpleFresnel(fresnelVariant)
            && (!geometryTerm.isSet() || geometryTerm == resource::BrdfVariant::Ross2005))
            version.raiseToFeature(transmissionModelsFeature);
        break;
    case resource::TransmissionModel::RefractiveDirac:
        if (!variant.isSet() && isNoneOrSimpleFresnel(fresnelVariant))
            version.raiseToFeature(transmissionModelsFeature);
        break;
    default:
        break;
    }
    return validOrUnsupported(version);
}

LumfVersion getMinimumVersionForCoatTransmission(const resource::TransmissionModel& model,
    const resource::TransmissionVariant& variant, const RepresentationClass& representationClass)
{
    using resource::TransmissionModel;
    using resource::TransmissionVariant;
    LumfVersion version = noVersion;
    const bool noSolidAngleCompression = variant == TransmissionVariant::NoSolidAngleCompression;
    const bool plain = model == TransmissionModel::RefractiveDirac
        && (!variant.isSet() || noSolidAngleCompression);
    // CarPaint2 does not match this test, so it is handled by the general branches further down.
    if (representationClass == RepresentationClass::CarPaint) {
        if (plain)
            version = plainVersion;
    } else if (representationClass == RepresentationClass::Volumetric) {
        if (plain)
            version.raiseToFeature(refractingCoatFeature);
    } else if (model == TransmissionModel::RefractiveDirac && noSolidAngleCompression) {
        // Outside CarPaint and Volumetric an unset variant is not enough for RefractiveDirac;
        // NoSolidAngleCompression has to be stated.
        version.raiseToFeature(refractingCoatFeature);
    } else if (model == TransmissionModel::NonRefractiveDirac && !variant.isSet()) {
        version.raiseToFeature(nonRefractingCoatFeature);
    } else if (model == TransmissionModel::NonRefractiveDirac
        && variant == TransmissionVariant::DSPBR2020x) {
        version.raiseToFeature(dspbrCoatFeature);
    }
    return validOrUnsupported(version);
}

LumfVersion getMinimumVersionForTabulatedType(const resource::TabulatedBrdfType& type)
{
    LumfVersion version = plainVersion;
    // Any type other than ThetaFI, an unset one included, stays at plainVersion.
    if (type == resource::TabulatedBrdfType::ThetaFI)
        version.raiseToFeature(thetaFiTableFeature);
    return version;
}

} // namespace lumf
