#include <lumf/resource/RepresentationVersions.h>

namespace lumf {

namespace {

// Feature codes of the version table that these rules use.
enum Feature : unsigned int {
    arithmeticOperators = 0,
    refractingCoat = 1,
    schlickFresnel = 2,
    thetaFiTables = 3,
    nonRefractingCoat = 4,
    ggxSpecular = 7,
    coloredSchlickFresnel = 12,
    ross2005Variant = 13,
    dspbrCoat = 14,
    simpleFresnel = 19,
    transmissionModels = 20,
    normalizedSchlickFresnel = 26,
    multipleGgxLobes = 27,
    unsupported = 28,
};

constexpr LumfVersion noVersion { -1, -1, -1 };
constexpr LumfVersion plainVersion { 1, 0, 0 };

bool isCarPaintClass(const RepresentationClass& representationClass)
{
    return representationClass == RepresentationClass::CarPaint
        || representationClass == RepresentationClass::CarPaint2;
}

LumfVersion validOrUnsupported(const LumfVersion& version)
{
    return version < LumfVersion { 0, 1, 0 } ? getMinimumVersionForFeature(unsupported) : version;
}

// The feature a Fresnel term of `fresnelVariant` needs; Schlick's own
// approximation is decided by the caller.
unsigned int fresnelFeature(const resource::FresnelVariant& fresnelVariant)
{
    if (!fresnelVariant.isSet())
        return simpleFresnel;
    switch (fresnelVariant.value()) {
    case resource::FresnelVariant::Schlick1994:
        return schlickFresnel;
    case resource::FresnelVariant::Schlick1994Colored:
        return coloredSchlickFresnel;
    case resource::FresnelVariant::SimpleFresnel:
        return simpleFresnel;
    case resource::FresnelVariant::Schlick1994Normalized:
        return normalizedSchlickFresnel;
    default:
        return unsupported;
    }
}

bool isNoneOrSimpleFresnel(const resource::FresnelVariant& fresnelVariant)
{
    return !fresnelVariant.isSet() || fresnelVariant == resource::FresnelVariant::SimpleFresnel;
}

} // namespace

LumfVersion getMinimumVersionForSpecular(const RepresentationClass& representationClass,
    const resource::SpecularModel& model, const resource::BrdfVariant& variant, bool fresnel,
    const resource::FresnelVariant& fresnelVariant, unsigned lobes)
{
    LumfVersion version = plainVersion;
    const bool carPaint = isCarPaintClass(representationClass);
    const bool ggx = model == resource::SpecularModel::GGX;
    if (ggx)
        version.raiseToFeature(ggxSpecular);
    else if (model.isSetButUnknown())
        version.raiseToFeature(unsupported);
    if (variant == resource::BrdfVariant::Ross2005)
        version.raiseToFeature(ross2005Variant);
    else if (variant.isSetButUnknown())
        version.raiseToFeature(unsupported);
    if (fresnel) {
        const bool plainSchlick = fresnelVariant == resource::FresnelVariant::Schlick1994;
        if (!(plainSchlick && carPaint))
            version.raiseToFeature(fresnelFeature(fresnelVariant));
    }
    if (lobes >= 2 && !carPaint)
        version.raiseToFeature(ggx ? multipleGgxLobes : unsupported);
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
        if (!variant.isSet() || variant == resource::TransmissionVariant::DSPBR2020x) {
            version.raiseToFeature(transmissionModels);
            version.raiseToFeature(fresnelFeature(fresnelVariant));
        }
        break;
    case resource::TransmissionModel::GGX:
        if (!variant.isSet() && isNoneOrSimpleFresnel(fresnelVariant)
            && (!geometryTerm.isSet() || geometryTerm == resource::BrdfVariant::Ross2005))
            version.raiseToFeature(transmissionModels);
        break;
    case resource::TransmissionModel::RefractiveDirac:
        if (!variant.isSet() && isNoneOrSimpleFresnel(fresnelVariant))
            version.raiseToFeature(transmissionModels);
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
    if (representationClass == RepresentationClass::CarPaint) {
        if (plain)
            version = plainVersion;
    } else if (representationClass == RepresentationClass::Volumetric) {
        if (plain)
            version.raiseToFeature(refractingCoat);
    } else if (model == TransmissionModel::RefractiveDirac && noSolidAngleCompression) {
        version.raiseToFeature(refractingCoat);
    } else if (model == TransmissionModel::NonRefractiveDirac && !variant.isSet()) {
        version.raiseToFeature(nonRefractingCoat);
    } else if (model == TransmissionModel::NonRefractiveDirac
        && variant == TransmissionVariant::DSPBR2020x) {
        version.raiseToFeature(dspbrCoat);
    }
    return validOrUnsupported(version);
}

LumfVersion getMinimumVersionForTabulatedType(const resource::TabulatedBrdfType& type)
{
    LumfVersion version = plainVersion;
    if (type == resource::TabulatedBrdfType::ThetaFI)
        version.raiseToFeature(thetaFiTables);
    return version;
}

} // namespace lumf
