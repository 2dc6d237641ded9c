/*
 * Classifies an item tree and returns a record with profile, variant, clear coat and, for a
 * layering, the two layers. The classification functions pass a pair of profile and variant
 * between them, and nullopt when nothing matches. Variant 0 also means no match, so a profile
 * counts only together with a non-zero variant. The record is filled only on a match and otherwise
 * stays default-constructed.
 */
#include "LayerSelectors.h"

#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/RepresentationItemType.h>
#include <lumf/resource/RepresentationProfile.h>

#include <optional>

// Which profile a representation item tree matches. The clear coat is
// decided once for the whole tree; the item is then classified by its
// representation class, a transmissive layering by the profiles of its two
// layers.

namespace lumf::resource {

namespace {

using ItemType = RepresentationItemType;

using Kind = RepresentationProfileKind;
using Layer = std::pair<Kind, std::int32_t>;

ClearCoatKind noCoat()
{
    return ClearCoatKind(ClearCoatKind::CCNone);
}

/// The clear coat of the whole tree; unset when its kind matches no profile
/// or the tree holds several coats.
ClearCoatKind determineClearCoat(const LumfRepresentationItem& item)
{
    auto* self = const_cast<LumfRepresentationItem*>(&item);
    // When the search returns no filter although the tree contains one, the kind stays unset and
    // no class-based profile can match. A tree without a filter gives CCNone, which is a set value
    // and lets classification go on.
    if (LumfRepresentationItem::findDescendant(self, ItemType::ClearCoatFilter)) {
        const bool nonRefractive = LumfRepresentationItem::readCoatTransmissionModel(&item)
            == TransmissionModel::NonRefractiveDirac;
        return getClearCoatKind(item.getRepresentationClass(true), nonRefractive,
            LumfRepresentationItem::readCoatTransmissionVariant(&item));
    }
    return item.containsItemType(ItemType::ClearCoatFilter) ? ClearCoatKind() : noCoat();
}

Kind classifySvbsdf(const LumfRepresentationItem& item)
{
    if (!LumfRepresentationItem::getTransmissionItem(&item, detail::wholeItem))
        return {};
    const TransmissionModel model
        = LumfRepresentationItem::readTransmissionModel(&item, detail::wholeItem);
    const TransmissionVariant variant
        = LumfRepresentationItem::getTransmissionVariant(&item, detail::wholeItem);
    // Without a variant the transmission model alone decides. With one, the only accepted pair is
    // NonRefractiveDirac with DSPBR2020x, and the rest fall through to an unset kind.
    if (!variant.isSet()) {
        if (model == TransmissionModel::GGX)
            return Kind(Kind::LumfSvbsdfGGX);
        if (model == TransmissionModel::RefractiveDirac)
            return Kind(Kind::LumfSvbsdfGGXDirac);
        if (model == TransmissionModel::NonRefractiveDirac)
            return Kind(Kind::LumfSvbsdfGGXDiracNoRefract);
        return {};
    }
    if (model == TransmissionModel::NonRefractiveDirac
        && variant == TransmissionVariant::DSPBR2020x)
        return Kind(Kind::LumfSvbsdfGGXDiracSimpleNoRefract);
    return {};
}

// Declared ahead because classifyLayering classifies each layer through it, while classify itself
// leads back to classifyLayering.
std::optional<Layer> classify(const LumfRepresentationItem& item, const ClearCoatKind& coat);

/// A transmissive layering matches when it has exactly two layers (filters
/// aside): a transmissive one under a reflective one, or a translucent one
/// under a GGX one.
std::optional<Layer> classifyLayering(
    const LumfRepresentationItem& item, const ClearCoatKind& coat, RepresentationProfile& record)
{
    if (coat != ClearCoatKind::CCNone)
        return std::nullopt;
    const LumfRepresentationItem* layering = LumfRepresentationItem::findDescendant(
        const_cast<LumfRepresentationItem*>(&item), ItemType::LayeringOperator);
    if (!layering)
        return std::nullopt;
    std::vector<Layer> layers;
    for (std::size_t i = 0; i < layering->getNumSubItems(); ++i) {
        const LumfRepresentationItem* layer = layering->getSubItem(i);
        // A null sub-item ends the collection, so layers after it are not considered.
        if (!layer)
            break;
        if (layer->containsItemType(ItemType::TransparencyFilter)
            || layer->containsItemType(ItemType::DisplacementFilter))
            continue;
        std::optional<Layer> classified;
        // The layers are classified as uncoated, because a coat anywhere in the tree has already
        // been ruled out above.
        if (layer->isValidRepresentation())
            classified = classify(*layer, noCoat());
        // A layer that does not match still takes its place with an unset kind, so positions and
        // count stay true. Two matching layers and an unmatched third make 3 entries and are
        // rejected, not taken for a valid pair.
        layers.push_back(classified.value_or(Layer { Kind(), 0 }));
    }
    if (layers.size() != 2)
        return std::nullopt;
    const Kind& lower = layers[0].first;
    const Kind& upper = layers[1].first;
    // The range tests rely on the order of the enumerators: the Dirac kinds must lie together
    // between the two bounds, and the kinds allowed on top must not come after LumfEPSvbrdfGGX. A
    // new kind inserted in between would be accepted here.
    const bool transmissiveUnderReflective = lower.isKnownValue()
        && lower >= Kind::LumfSvbsdfGGXDirac && lower <= Kind::LumfSvbsdfGGXDiracSimpleNoRefract
        && upper.isKnownValue() && upper <= Kind::LumfEPSvbrdfGGX;
    const bool translucentUnderGgx = lower == Kind::LumfSvbsdfGGX && upper == Kind::LumfVolumetric;
    if (!transmissiveUnderReflective && !translucentUnderGgx)
        return std::nullopt;
    // Stored only after both checks have passed, so a rejected layering leaves no layers in the
    // record. The display name reads them from there.
    record.layers = layers;
    return Layer { Kind(Kind::LumfLayering), 1 };
}

/// The profile of a non-layered class, or nullopt.
std::optional<Layer> classifyByClass(const LumfRepresentationItem& item,
    const RepresentationClass& representationClass, const ClearCoatKind& coat)
{
    // Both values start as no match; a case that rejects the item simply leaves them so, and the
    // test after the switch turns that into nullopt.
    Kind profile;
    std::int32_t variant = 0;
    switch (representationClass.value()) {
    case RepresentationClass::SVBRDF: {
        // SVBRDF items with a specular model other than Ward or GGX have no profile.
        const SpecularModel model
            = LumfRepresentationItem::readBrdfModelKind(&item, detail::wholeItem);
        if (model == SpecularModel::Ward) {
            profile = Kind(Kind::LumfSvbrdfWard);
            variant = getSvbrdfWardProfileVariant(item);
        } else if (model == SpecularModel::GGX) {
            profile = Kind(Kind::LumfSvbrdfGGX);
            variant = getSvbrdfGGXProfileVariant(item);
        }
        break;
    }
    case RepresentationClass::EnergyPreservingSVBRDF:
        profile = Kind(Kind::LumfEPSvbrdfGGX);
        variant = getEPSvbrdfGGXProfileVariant(item);
        break;
    case RepresentationClass::SVBSDF:
        if (coat == ClearCoatKind::CCNone) {
            profile = classifySvbsdf(item);
            // The variant is asked for even when no kind was found; the final test discards it
            // then.
            variant = getSvbsdfProfileVariant(item);
        }
        break;
    case RepresentationClass::CarPaint2:
        // Every coat kind but the simple one is accepted, including none. An unset coat does not
        // get here, since classify rejects it first.
        if (coat != ClearCoatKind::CCSimpleNoRefract) {
            profile = Kind(Kind::LumfCarPaint2);
            variant = 1;
        }
        break;
    case RepresentationClass::FactorizedBTF:
        if (coat == ClearCoatKind::CCNone) {
            profile = Kind(Kind::LumfBtf);
            const int type = item.getItemType();
            // Only these two item types get variant 1; another factorized type gets 0 and so ends
            // as no match despite its profile.
            variant = type == ItemType::Dfmf || type == ItemType::Dpvf ? 1 : 0;
        }
        break;
    case RepresentationClass::Volumetric:
        if (coat == ClearCoatKind::CCNone || coat == ClearCoatKind::CCRefract) {
            profile = Kind(Kind::LumfVolumetric);
            variant = getVolumetricProfileVariant(item, coat);
        }
        break;
    default:
        break;
    }
    // For example, an EP-Svbrdf item whose variant function returns 0 has its profile set but is
    // still reported as unmatched.
    if (!profile.isSet() || variant == 0)
        return std::nullopt;
    return Layer { profile, variant };
}

std::optional<Layer> classify(
    const LumfRepresentationItem& item, const ClearCoatKind& coat, RepresentationProfile& record)
{
    const RepresentationClass representationClass = item.getRepresentationClass(true);
    // Layerings branch off before the test for a set coat because classifyLayering makes its own
    // demand on the coat.
    if (representationClass == RepresentationClass::TransmissiveLayered)
        return classifyLayering(item, coat, record);
    if (!coat.isSet() || !representationClass.isSet())
        return std::nullopt;
    return classifyByClass(item, representationClass, coat);
}

/// The classification of a layer, whose own layers are not recorded.
std::optional<Layer> classify(const LumfRepresentationItem& item, const ClearCoatKind& coat)
{
    // The inner call needs a record to write to; this one is dropped, so a nested layering cannot
    // overwrite the layers of the outer one.
    RepresentationProfile ignored;
    return classify(item, coat, ignored);
}

} // namespace

RepresentationProfile determineRepresentationProfile(const LumfRepresentationItem& item)
{
    RepresentationProfile record;
    if (!item.isValidRepresentation())
        return record;
    const ClearCoatKind coat = determineClearCoat(item);
    if (const std::optional<Layer> classified = classify(item, coat, record)) {
        record.profile = classified->first;
        record.variant = classified->second;
        // The coat is stored only along with a profile, so an unmatched item does not report the
        // coat that was found.
        record.clearCoat = coat;
    }
    return record;
}

} // namespace lumf::resource
