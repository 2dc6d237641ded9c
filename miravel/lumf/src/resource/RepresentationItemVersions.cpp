/*
 * Works out the lowest format version that can hold a representation item. The item type selects a
 * rule that looks at named parameters, the class of a top layer or the presence of a resource, and
 * items with operands or layers are raised by the versions of those, which recurses through the
 * tree. Spectral resources may then raise the result once more. Storing an item relies on this
 * when the item's own version is below 0.1.0.
 */
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/LumfResourceItem.h>
#include <lumf/resource/RepresentationItemType.h>
#include <lumf/resource/RepresentationVersions.h>

#include "RepresentationFeatures.h"

#include <boost/variant/get.hpp>

#include <algorithm>
#include <cstdint>
#include <string>

namespace lumf::resource {

namespace {

using namespace lumf::detail;

using ItemType = RepresentationItemType;

/// The resource key of the index of refraction of volumetric items.
constexpr int iorResourceKey = 30;

template <class Entry> Entry readName(const LumfRepresentationItem& item, const std::string& name)
{
    // The parameter must be held as a wide string; another alternative throws instead of counting
    // as unset.
    return Entry(item.getStringParameter(name));
}

template <class Value>
Value readParameter(const LumfRepresentationItem& item, const std::string& name, Value fallback)
{
    // The fallback covers an absent parameter only. NumLobes, for instance, must be held as a
    // 32-bit integer, because boost::get throws on a float.
    const auto found = item.getParameters().find(name);
    return found == item.getParameters().end() ? fallback : boost::get<Value>(found->second);
}

/// True for an entry other than the table's first name; an absent name
/// stands for the first.
template <class Entry> bool isOtherThanFirstName(const Entry& entry)
{
    // The set test comes first, so an absent or unknown name is not compared by value.
    return entry.isSet() && entry.value() != 0;
}

/// The inherited class of the top layer of `item`; unset when there is none.
RepresentationClass topLayerClass(const LumfRepresentationItem* item)
{
    const LumfRepresentationItem* top = item ? item->selectLayer(0) : nullptr;
    return top ? top->getRepresentationClass(true) : RepresentationClass();
}

LumfVersion specularVersion(const LumfRepresentationItem& item)
{
    // The external name takes precedence; the plain one is read only when the external one gives
    // no set entry.
    FresnelVariant fresnelVariant = readName<FresnelVariant>(item, "FresnelVariantExternal");
    if (!fresnelVariant.isSet())
        fresnelVariant = readName<FresnelVariant>(item, "FresnelVariant");
    // An absent count means one lobe. A negative count is raised to 0 before the cast below, since
    // -1 would otherwise become a huge unsigned number.
    const std::int32_t lobes = readParameter<std::int32_t>(item, "NumLobes", 1);
    return getMinimumVersionForSpecular(item.getRepresentationClass(true),
        readName<SpecularModel>(item, "Model"), readName<BrdfVariant>(item, "Variant"),
        readParameter<bool>(item, "Fresnel", false), fresnelVariant,
        static_cast<unsigned>(std::max<std::int32_t>(lobes, 0)));
}

LumfVersion clearCoatVersion(const LumfRepresentationItem& item)
{
    // The const is cast away only to call getRootRepresentation. The class that matters is that of
    // the root's top layer, not one stored at the coat.
    auto* self = const_cast<LumfRepresentationItem*>(&item);
    return getMinimumVersionForCoatTransmission(
        readName<TransmissionModel>(item, "TransmissionModel"),
        readName<TransmissionVariant>(item, "TransmissionVariant"),
        topLayerClass(getRootRepresentation(self)));
}

LumfVersion volumetricVersion(const LumfRepresentationItem& item)
{
    // The phase function is tested first, so an unsupported one decides the result whether or not
    // an index of refraction is present.
    if (isOtherThanFirstName(readName<PhaseFunction>(item, "PhaseFunction")))
        return featureVersion(unsupportedFeature);
    return featureVersion(item.hasResource(iorResourceKey) ? volumeIorFeature : volumetricFeature);
}

LumfVersion charlieSheenVersion(const LumfRepresentationItem& item)
{
    // Model and variant must both match; a Charlie model with another variant is unsupported.
    const bool charlie = readName<SheenModel>(item, "Model") == SheenModel::Charlie
        && readName<SheenVariant>(item, "Variant") == SheenVariant::Estevez2017;
    return featureVersion(charlie ? charlieSheenFeature : unsupportedFeature);
}

void raiseBySubItems(LumfVersion& version, const LumfRepresentationItem& item)
{
    // Each sub-item is rated with its whole subtree, so a feature used deep down raises every
    // operator above it.
    for (std::size_t position = 0; position < item.getNumSubItems(); ++position)
        raiseTo(version, getMinimumVersionForItem(item.getSubItem(position)));
}

void raiseByLayers(LumfVersion& version, const LumfRepresentationItem& item)
{
    // A missing layer is skipped here, whereas raiseBySubItems would rate it as unsupported.
    for (std::size_t position = 0; position < item.getNumSubItems(); ++position) {
        const LumfRepresentationItem* layer = item.getSubItem(position);
        if (!layer)
            continue;
        // A layer read without content of its own keeps the version its node had.
        const bool hasContent = layer->getNumSubItems() > 0 || layer->getNumResources() > 0;
        raiseTo(version, hasContent ? getMinimumVersionForItem(layer) : layer->getVersion());
    }
}

LumfVersion ownVersion(const LumfRepresentationItem& item)
{
    // The start value lies below every real version; each case that uses the variable assigns it
    // before reading or raising it.
    LumfVersion version { -1, -1, -1 };
    switch (item.getItemType()) {
    case ItemType::CarPaint:
    case ItemType::Svbrdf:
        version = plainVersion;
        raiseBySubItems(version, item);
        return version;
    case ItemType::Layered:
        version = plainVersion;
        raiseByLayers(version, item);
        return version;
    case ItemType::LambertDiffuseModel:
        return isOtherThanFirstName(readName<DiffuseModel>(item, "Model"))
            ? featureVersion(unsupportedFeature)
            : plainVersion;
    case ItemType::SpecularModel:
        return specularVersion(item);
    case ItemType::TransmissionModel:
        return getMinimumVersionForTransmission(
            readName<TransmissionModel>(item, "TransmissionModel"),
            readName<TransmissionVariant>(item, "TransmissionVariant"),
            readName<FresnelVariant>(item, "FresnelVariant"),
            readName<BrdfVariant>(item, "GeometryTerm"));
    case ItemType::TabulatedBrdf:
        return getMinimumVersionForTabulatedType(readName<TabulatedBrdfType>(item, "Type"));
    case ItemType::FlakesBtf:
        return featureVersion(flakeBtfFeature);
    case ItemType::ClearCoatFilter:
    case ItemType::TransparencyFilter:
    case ItemType::DisplacementFilter: {
        if (item.getItemType() == ItemType::ClearCoatFilter)
            version = clearCoatVersion(item);
        else
            version = featureVersion(item.getItemType() == ItemType::TransparencyFilter
                    ? transparencyFilterFeature
                    : displacementFilterFeature);
        // The filtered item counts only once the filter's own version has reached 0.1.0; a lower
        // one is returned unraised. Only sub-item 0 is looked at, as a filter is written with a
        // single input.
        if (!(version < LumfVersion { 0, 1, 0 }) && item.getNumSubItems() > 0)
            raiseTo(version, getMinimumVersionForItem(item.getSubItem(0)));
        return version;
    }
    case ItemType::SummationOperator:
    case ItemType::MultiplicationOperator:
        // Sums and products below a car paint top layer need no arithmetic feature and start from
        // the plain version. Their operands can still raise it.
        version = topLayerClass(&item) == RepresentationClass::CarPaint
            ? plainVersion
            : featureVersion(arithmeticOperatorsFeature);
        raiseBySubItems(version, item);
        return version;
    case ItemType::SubtractionOperator:
    // Unlike sums and products, these need the arithmetic feature whatever the class is.
    case ItemType::DivisionOperator:
        version = featureVersion(arithmeticOperatorsFeature);
        raiseBySubItems(version, item);
        return version;
    case ItemType::LayeringOperator:
        version = featureVersion(layeringFeature);
        raiseBySubItems(version, item);
        return version;
    case ItemType::Volumetric:
        return volumetricVersion(item);
    case ItemType::Dfmf:
    case ItemType::Dpvf:
        return plainVersion;
    case ItemType::DiffuseCompensationModel:
    case ItemType::SpecularCompensationModel:
        return featureVersion(compensationModelsFeature);
    case ItemType::SheenCompensationModel:
        return featureVersion(charlieSheenFeature);
    case ItemType::CharlieSheenModel:
        return charlieSheenVersion(item);
    default:
        // 23 and anything outside 0 to 22 name no representation a format knows.
        return featureVersion(unsupportedFeature);
    }
}

LumfVersion resourceItemVersion(const LumfResourceItem& resourceItem)
{
    // Only spectral data asks for more than the plain version. Which feature it needs depends on
    // the top layer of the enclosing root, as the second car paint class has a spectral feature of
    // its own.
    if (!resourceItem.isSpectral())
        return plainVersion;
    auto* self = const_cast<LumfResourceItem*>(&resourceItem);
    const bool carPaint2
        = topLayerClass(getEnclosingRootRepresentation(self)) == RepresentationClass::CarPaint2;
    return featureVersion(carPaint2 ? spectralCarPaint2DataFeature : spectralDataFeature);
}

} // namespace

LumfVersion getMinimumVersionForItem(const LumfRepresentationItem* item)
{
    if (!item)
        return featureVersion(unsupportedFeature);
    LumfVersion version = ownVersion(*item);
    // Unsupported is final: raising it by a resource would turn it into an ordinary version and
    // hide that the item cannot be stored.
    if (version == featureVersion(unsupportedFeature))
        return version;
    // A Lambert item with the first model name starts at the plain version; one spectral resource
    // under any key raises it to the version of the spectral feature. Keys without an item are
    // skipped.
    for (const auto& [key, resourceItem] : item->getResources())
        if (resourceItem)
            raiseTo(version, resourceItemVersion(*resourceItem));
    return version;
}

} // namespace lumf::resource
