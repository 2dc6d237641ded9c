/*
 * Gives profiles their display texts and reduces the properties of a clear coat to one of the coat
 * kinds. Unset or unmatched input leads to an empty text or an unset kind, never to an error, so
 * callers have to check for these. getDefaultCoatTransmissionVariant derives a variant from two
 * flags of a clear coat node, in the terms that getClearCoatKind takes.
 */
#include <lumf/resource/RepresentationAttributes.h>
#include <lumf/resource/RepresentationProfile.h>

// These explicit instantiations place the members of both enum templates in this translation unit;
// a program may hold only one such definition for each.
template class ov::SmartEnum<RepresentationProfileKindBase>;
template class ov::SmartEnum<ClearCoatKindBase>;

// The texts shown for profiles and the clear-coat kinds that profiles allow.

namespace lumf::resource {

namespace {

std::wstring carPaint2Text()
{
    return RepresentationClass(RepresentationClass::CarPaint2).wstring();
}

} // namespace

std::wstring getProfileDisplayText(const RepresentationProfileKind& profile)
{
    using Kind = RepresentationProfileKind;
    if (!profile.isKnownValue())
        return {};
    switch (profile.value()) {
    case Kind::LumfSvbrdfWard:
        return L"Svbrdf [Ward]";
    case Kind::LumfSvbrdfGGX:
        return L"Svbrdf [GGX]";
    case Kind::LumfEPSvbrdfGGX:
        return L"EP-Svbrdf [GGX]";
    case Kind::LumfCarPaint2:
        return carPaint2Text();
    case Kind::LumfBtf:
        return L"BTF";
    case Kind::LumfVolumetric:
        return L"Translucent";
    // Four transmissive kinds share one text, so the text cannot be mapped back to a kind.
    case Kind::LumfSvbsdfGGX:
    case Kind::LumfSvbsdfGGXDirac:
    case Kind::LumfSvbsdfGGXDiracNoRefract:
    case Kind::LumfSvbsdfGGXDiracSimpleNoRefract:
        return L"Svbsdf [GGX]";
    case Kind::LumfLayering:
        return L"Layered";
    }
    return {};
}

std::wstring RepresentationProfile::getDisplayName() const
{
    std::wstring text = getProfileDisplayText(profile);
    // With an Svbsdf GGX Dirac layer first and a Ward layer second, the text is "Layered (Svbsdf
    // [GGX] | Svbrdf [Ward])".
    if (profile == RepresentationProfileKind::LumfLayering && layers.size() == 2)
        text += L" (" + getProfileDisplayText(layers[0].first) + L" | "
            + getProfileDisplayText(layers[1].first) + L")";
    return text;
}

ClearCoatKind getClearCoatKind(const RepresentationClass& representationClass, bool nonRefractive,
    const TransmissionVariant& variant)
{
    const bool solidAngleKept = variant == TransmissionVariant::NoSolidAngleCompression;
    const bool coatsOwnClass = representationClass.isSet()
        && (representationClass == RepresentationClass::CarPaint
            || representationClass == RepresentationClass::Volumetric);
    if (coatsOwnClass) {
        // These classes model the coat themselves and only know a coat that
        // refracts without compressing solid angles.
        if (variant.isSet() && !solidAngleKept)
            return {};
        return ClearCoatKind(nonRefractive ? ClearCoatKind::CCNoRefract : ClearCoatKind::CCRefract);
    }
    // Outside those two classes a refracting coat needs the variant without compression stated
    // explicitly; an unset variant yields an unset kind, whereas a non-refracting coat accepts it.
    if (!nonRefractive)
        return solidAngleKept ? ClearCoatKind(ClearCoatKind::CCRefract) : ClearCoatKind();
    if (!variant.isSet())
        return ClearCoatKind(ClearCoatKind::CCNoRefract);
    return variant == TransmissionVariant::DSPBR2020x
        ? ClearCoatKind(ClearCoatKind::CCSimpleNoRefract)
        : ClearCoatKind();
}

} // namespace lumf::resource

namespace lumf {

resource::TransmissionVariant getDefaultCoatTransmissionVariant(const LumfBaseNode& clearCoatNode)
{
    using resource::readBooleanDataset;
    // Either flag leaves the variant unset; only a refracting coat without compression gets a
    // named one.
    if (readBooleanDataset(clearCoatNode, "NoRefraction")
        || readBooleanDataset(clearCoatNode, "UseSolidAngleCompression"))
        return {};
    return resource::TransmissionVariant(resource::TransmissionVariant::NoSolidAngleCompression);
}

} // namespace lumf
