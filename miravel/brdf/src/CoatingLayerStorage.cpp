/*
 * Decides which of two stored forms a coating can take over a given base, and writes it in that
 * form. The two predicates compare the description's models and variants with the base class, and
 * getStorageForm turns their answers into a code. Both writers ask the matching predicate again
 * before they touch the target, so a caller may try one without asking first. The forms exclude
 * each other: the layering operator needs a GGX specular model, the clear-coat filter needs that
 * field unset.
 */
#include <miravel/brdf/CoatingLayer.h>

#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/LumfResourceItem.h>

#include <miravel/utils/Texture.h>

#include <initializer_list>

#include "CoatItemKinds.h"
#include "SetEnumValue.h"

namespace MIRAVEL::brdf {

using detail::isSetTo;

namespace {

bool baseIsOneOf(const lumf::RepresentationClass& base,
    std::initializer_list<RepresentationClassBase::value_type> classes)
{
    for (const auto cls : classes)
        if (isSetTo(base, cls))
            return true;
    return false;
}

} // namespace

// Returns 0 for the layering operator, 1 for the clear-coat filter and 2 when neither form can
// hold the coating.
int CoatingLayer::getStorageForm(const lumf::RepresentationClass& base) const
{
    if (isSetTo(description.specularModel, SpecularVariantBase::GGX)
        && canStoreAsLayeringOperator(base))
        return 0;
    return canStoreAsClearCoatFilter(base) ? 1 : 2;
}

bool CoatingLayer::canStoreAsLayeringOperator(const lumf::RepresentationClass& base) const
{
    const auto& model = description.transmissionModel;
    const auto& variant = description.transmissionVariant;
    // An unset variant passes here, but a set and unknown one is refused, so the plain == tests
    // below meet known values.
    if (!isSetTo(description.specularModel, SpecularVariantBase::GGX)
        || !isSetTo(description.specularVariant, BrdfModelVariantBase::Ross2005) || !model.isSet()
        || model.isSetButUnknown() || variant.isSetButUnknown() || !base.isSet())
        return false;
    if (baseIsOneOf(base,
            { RepresentationClassBase::SVBRDF, RepresentationClassBase::EnergyPreservingSVBRDF })) {
        if (isSetTo(model, TransmissionVariantBase::RefractiveDirac))
            return !variant.isSet();
        if (isSetTo(model, TransmissionVariantBase::NonRefractiveDirac))
            return !variant.isSet() || variant == ClearcoatRefractionVariantBase::DSPBR2020x;
        return false;
    }
    // Over a volume the coat must transmit through a GGX model without a variant; the two Dirac
    // models are for the surface bases above.
    if (baseIsOneOf(base, { RepresentationClassBase::Volumetric }))
        return isSetTo(model, TransmissionVariantBase::GGX) && !variant.isSet();
    return false;
}

bool CoatingLayer::canStoreAsClearCoatFilter(const lumf::RepresentationClass& base) const
{
    const auto& model = description.transmissionModel;
    const auto& variant = description.transmissionVariant;
    // The filter has no place for a specular model, so a description that sets one is refused. The
    // Fresnel variant may be absent or SimpleFresnel.
    if (description.specularModel.isSet()
        || (description.fresnelVariant.isSet()
            && !isSetTo(description.fresnelVariant, FresnelVariantBase::SimpleFresnel)))
        return false;
    const bool volumetric = baseIsOneOf(base, { RepresentationClassBase::Volumetric });
    bool transmissionFits = false;
    // These bases accept a refractive coat with no variant. Elsewhere a refractive coat must name
    // NoSolidAngleCompression, while a non-refractive one may leave its variant out.
    if (volumetric || baseIsOneOf(base, { RepresentationClassBase::CarPaint })) {
        transmissionFits = isSetTo(model, TransmissionVariantBase::RefractiveDirac)
            && (!variant.isSet()
                || variant == ClearcoatRefractionVariantBase::NoSolidAngleCompression);
    } else if (isSetTo(model, TransmissionVariantBase::RefractiveDirac)) {
        transmissionFits
            = isSetTo(variant, ClearcoatRefractionVariantBase::NoSolidAngleCompression);
    } else if (isSetTo(model, TransmissionVariantBase::NonRefractiveDirac)) {
        transmissionFits
            = !variant.isSet() || variant == ClearcoatRefractionVariantBase::DSPBR2020x;
    }
    if (!transmissionFits || (volumetric && hasPerturbedNormal()))
        return false;
    // CarPaint is not held to a uniform index of refraction, but CarPaint2 and volumes are.
    if (volumetric || baseIsOneOf(base, { RepresentationClassBase::CarPaint2 }))
        return !iorVariesOverTheSurface();
    return true;
}

// Compares the texture with its own first value, so a texture filled with one constant counts as
// uniform. A missing or empty texture does too.
bool CoatingLayer::iorVariesOverTheSurface() const
{
    const auto ior = getIorTexture(false);
    if (!ior || !ior->isTexture || ior->components.empty() || ior->components.front()->empty())
        return false;
    const auto& level = ior->components.front()->front();
    return level.getElementCount() > 0 && ior->differsFrom(level.getData()[0], 0);
}

bool CoatingLayer::writeAsClearCoatFilter(
    lumf::resource::LumfRepresentationItem& target, const lumf::RepresentationClass& base) const
{
    // Nothing has been written when this test fails. A later false means that a resource was
    // refused, and by then the parameters are already in the target.
    if (target.getItemType() != clearCoatFilterKind || !canStoreAsClearCoatFilter(base))
        return false;
    writeClearCoatFilterParameters(target);
    bool accepted = true;
    // A volume under the coat takes no coat normal.
    if (!isSetTo(base, RepresentationClassBase::Volumetric))
        if (const auto* normal = getNormalResourceItem())
            accepted
                = target.setResourceItem(lumf::ClearCoatNormal, normal->clone(false)) != nullptr;
    // The call stands left of &&, so the index item is still handed over after a refused normal,
    // while the result stays false.
    if (const auto* ior = getIorResourceItem())
        accepted
            = target.setResourceItem(lumf::ClearCoatIOR, ior->clone(false)) != nullptr && accepted;
    return accepted;
}

bool CoatingLayer::writeAsLayeringOperator(lumf::resource::LumfRepresentationItem& target,
    const lumf::RepresentationClass& base, bool removeExisting) const
{
    if (target.getItemType() != layeringOperatorKind || !canStoreAsLayeringOperator(base) || !item)
        return false;
    // Runs from the last child down, because removing one shifts those behind it: with children 0,
    // 1 and 2, removing 1 leaves index 0 valid. It comes before the add, so the new copy is not a
    // candidate.
    if (removeExisting)
        for (std::size_t i = target.getNumSubItems(); i-- > 0;)
            if (isSetTo(target.getSubItem(i)->getRepresentationClass(false),
                    RepresentationClassBase::SVBSDF))
                target.removeChild(i);
    // The parameters are rewritten in the copy, which leaves the layer's own item as it was.
    auto copy = item->clone(0);
    if (auto* transmission = copy->findChild(transmissionModelKind))
        writeTransmissionModelParameters(*transmission);
    return target.addSubItem(std::move(copy)) != nullptr;
}

} // namespace MIRAVEL::brdf
