/*
 * Looks up bool and integer parameters by name and turns the text parameters of a layer's model
 * items into typed entries. The per-layer getters differ in the item type and parameter name they
 * hand to findModelItem or readModelEntry. A model item that is not there ends in a null pointer
 * or a default-constructed entry, not in an error. The two coat getters take no layer and leave
 * the choice of item to readCoatEntry.
 */
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/ModelAttributeReaders.h>
#include <lumf/resource/RepresentationItemType.h>

#include <boost/variant/get.hpp>

// The options of the model items of one layer, read as entries of their name
// tables. Every getter is the same three steps: select the layer, find the
// only model item of one type in it, look one text parameter up.

namespace lumf::resource {

namespace {

using ItemType = RepresentationItemType;

// A null item gives null, so the getters can be called without a check. The item comes in as const
// but the result is mutable, which leaves it to the caller not to change a tree it holds as const.
LumfRepresentationItem* findModelItem(const LumfRepresentationItem* item, int layer, int type)
{
    if (!item)
        return nullptr;
    return LumfRepresentationItem::findDescendant(item->selectLayer(layer), type);
}

/// The entry that the text parameter `name` of `modelItem` names; unset
/// without an item or a text.
template <class Entry>
Entry readEntry(const LumfRepresentationItem* modelItem, const std::string& name)
{
    if (!modelItem)
        return Entry();
    // The text is converted by the constructor of Entry, so what becomes of a text that names no
    // entry is decided there.
    return Entry(modelItem->getStringParameter(name));
}

// A null from findModelItem goes straight on to readEntry, which answers it with a default Entry;
// that is why no check stands between the two.
template <class Entry>
Entry readModelEntry(
    const LumfRepresentationItem* item, int layer, int type, const std::string& name)
{
    return readEntry<Entry>(findModelItem(item, layer, type), name);
}

/// The item whose transmission parameter `name` describes the coat of
/// `item`: its only clear coat, else the transmission item of the first
/// layer selector.
template <class Entry>
Entry readCoatEntry(const LumfRepresentationItem* item, const std::string& name)
{
    if (!item)
        return Entry();
    // findDescendant is handed a mutable pointer here; nothing is written through it, so the cast
    // does not break the const promise of the parameter.
    auto* self = const_cast<LumfRepresentationItem*>(item);
    // The search covers the whole item and not one layer. A clear coat that is found settles the
    // result: even if it lacks the parameter, the transmission item is not tried.
    if (const LumfRepresentationItem* coat
        = LumfRepresentationItem::findDescendant(self, ItemType::ClearCoatFilter))
        return readEntry<Entry>(coat, name);
    // Only the first selector counts: with selectors { 2, 5 } the transmission item of layer 2 is
    // read and layer 5 is ignored. The emptiness check has to come first, since front() of an
    // empty vector is undefined.
    const std::vector<int> selectors = item->getLayerSelectors();
    if (selectors.empty())
        return Entry();
    return readModelEntry<Entry>(item, selectors.front(), ItemType::TransmissionModel, name);
}

} // namespace

// The default stands in for a missing name only. An entry stored under another type makes
// boost::get throw boost::bad_get.
bool LumfRepresentationItem::getParameterByName(const std::string& name, bool defaultValue) const
{
    const auto found = getParameters().find(name);
    return found == getParameters().end() ? defaultValue : boost::get<bool>(found->second);
}

// As strict about the type as the bool getter: nothing is converted. MaxThetaI, for example, is
// stored by readFlakesBtfNode through toIntParameter as a 32-bit integer, the type asked for here.
std::int32_t LumfRepresentationItem::getIntParameter(
    const std::string& name, std::int32_t defaultValue) const
{
    const auto found = getParameters().find(name);
    return found == getParameters().end() ? defaultValue : boost::get<std::int32_t>(found->second);
}

LumfRepresentationItem* LumfRepresentationItem::getDiffuseItem(
    const LumfRepresentationItem* item, int layer)
{
    return findModelItem(item, layer, ItemType::LambertDiffuseModel);
}

// The key "Model" is also used by the specular and sheen items; the item type passed along is what
// keeps the three apart.
DiffuseModel LumfRepresentationItem::readDiffuseModel(const LumfRepresentationItem* item, int layer)
{
    return readModelEntry<DiffuseModel>(item, layer, ItemType::LambertDiffuseModel, "Model");
}

LumfRepresentationItem* LumfRepresentationItem::getSpecularItem(
    const LumfRepresentationItem* item, int layer)
{
    return findModelItem(item, layer, ItemType::SpecularModel);
}

SpecularModel LumfRepresentationItem::readBrdfModelKind(
    const LumfRepresentationItem* item, int layer)
{
    return readModelEntry<SpecularModel>(item, layer, ItemType::SpecularModel, "Model");
}

BrdfVariant LumfRepresentationItem::readSpecularVariant(
    const LumfRepresentationItem* item, int layer)
{
    return readModelEntry<BrdfVariant>(item, layer, ItemType::SpecularModel, "Variant");
}

// Read from the specular item. The transmission item of the same layer has a "FresnelVariant" of
// its own, read by readTransmissionFresnelVariant, and the two may differ.
FresnelVariant LumfRepresentationItem::readFresnelVariant(
    const LumfRepresentationItem* item, int layer)
{
    return readModelEntry<FresnelVariant>(item, layer, ItemType::SpecularModel, "FresnelVariant");
}

AnisotropyVariant LumfRepresentationItem::readAnisotropyVariant(
    const LumfRepresentationItem* item, int layer)
{
    return readModelEntry<AnisotropyVariant>(
        item, layer, ItemType::SpecularModel, "AnisotropyVariant");
}

LumfRepresentationItem* LumfRepresentationItem::getTransmissionItem(
    const LumfRepresentationItem* item, int layer)
{
    return findModelItem(item, layer, ItemType::TransmissionModel);
}

TransmissionModel LumfRepresentationItem::readTransmissionModel(
    const LumfRepresentationItem* item, int layer)
{
    return readModelEntry<TransmissionModel>(
        item, layer, ItemType::TransmissionModel, "TransmissionModel");
}

TransmissionVariant LumfRepresentationItem::getTransmissionVariant(
    const LumfRepresentationItem* item, int layer)
{
    return readModelEntry<TransmissionVariant>(
        item, layer, ItemType::TransmissionModel, "TransmissionVariant");
}

FresnelVariant LumfRepresentationItem::readTransmissionFresnelVariant(
    const LumfRepresentationItem* item, int layer)
{
    return readModelEntry<FresnelVariant>(
        item, layer, ItemType::TransmissionModel, "FresnelVariant");
}

LumfRepresentationItem* LumfRepresentationItem::getDiffuseCompensationItem(
    const LumfRepresentationItem* item, int layer)
{
    return findModelItem(item, layer, ItemType::DiffuseCompensationModel);
}

// Shares its entry type and key with readSpecularCompensationVariant but reads another item, so
// one of them can be set in a layer while the other is unset.
EnergyPreservationVariant LumfRepresentationItem::readDiffuseCompensationVariant(
    const LumfRepresentationItem* item, int layer)
{
    return readModelEntry<EnergyPreservationVariant>(
        item, layer, ItemType::DiffuseCompensationModel, "Variant");
}

LumfRepresentationItem* LumfRepresentationItem::getSpecularCompensationItem(
    const LumfRepresentationItem* item, int layer)
{
    return findModelItem(item, layer, ItemType::SpecularCompensationModel);
}

EnergyPreservationVariant LumfRepresentationItem::readSpecularCompensationVariant(
    const LumfRepresentationItem* item, int layer)
{
    return readModelEntry<EnergyPreservationVariant>(
        item, layer, ItemType::SpecularCompensationModel, "Variant");
}

LumfRepresentationItem* LumfRepresentationItem::getSheenItem(
    const LumfRepresentationItem* item, int layer)
{
    return findModelItem(item, layer, ItemType::CharlieSheenModel);
}

SheenModel LumfRepresentationItem::readSheenModel(const LumfRepresentationItem* item, int layer)
{
    return readModelEntry<SheenModel>(item, layer, ItemType::CharlieSheenModel, "Model");
}

SheenVariant LumfRepresentationItem::readSheenVariant(const LumfRepresentationItem* item, int layer)
{
    return readModelEntry<SheenVariant>(item, layer, ItemType::CharlieSheenModel, "Variant");
}

// Asks the selected layer itself for its class instead of a model item below it, hence the null
// check of its own. Without an item or a selected layer the class stays default-constructed.
RepresentationClass LumfRepresentationItem::getLayerClass(
    const LumfRepresentationItem* item, int layer)
{
    const LumfRepresentationItem* selected = item ? item->selectLayer(layer) : nullptr;
    return selected ? selected->getRepresentationClass(true) : RepresentationClass();
}

// Without a clear coat this equals readTransmissionModel for the first layer selector.
TransmissionModel LumfRepresentationItem::readCoatTransmissionModel(
    const LumfRepresentationItem* item)
{
    return readCoatEntry<TransmissionModel>(item, "TransmissionModel");
}

// Takes the same route as readCoatTransmissionModel, so both describe the same item as long as the
// tree does not change between the calls.
TransmissionVariant LumfRepresentationItem::readCoatTransmissionVariant(
    const LumfRepresentationItem* item)
{
    return readCoatEntry<TransmissionVariant>(item, "TransmissionVariant");
}

} // namespace lumf::resource
