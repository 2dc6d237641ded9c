/*
 * Turns a representation item into the type key of the node class that stores it. For the four
 * model item types the class depends on a model name held in a string parameter, which is looked
 * up in an enum name table; other item types index a fixed table directly. Both ways yield a bare
 * type name, empty when there is no class, and the prefix is added at the very end.
 */
#include <lumf/resource/EnumNameTables.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/RepresentationItemType.h>

#include "LumfLog.h"

#include <array>
#include <string_view>

// The node type under which an item is written. Model items are written as
// the node class of their model; models without such a class have no key.

namespace lumf::resource {

namespace {

const std::string typeKeyPrefix = "com.orvane.";

/// Type names of the items whose node class does not depend on a model.
constexpr std::array<std::string_view, 23> fixedTypeNames = { "Carpaint", "Svbrdf", "Layered", "",
    "", "", "TabulatedBrdf", "FlakesBtf", "ClearCoatFilter", "TransparencyFilter",
    "DisplacementFilter", "SummationOperator", "MultiplicationOperator", "LumfSubtractionOperator",
    "DivisionOperator", "LayeringOperator", "Volumetric", "", "", "DiffuseCompensationModel",
    "SpecularCompensationModel", "SheenCompensationModel", "" };

/// An entry of a name table counts only when the name is one of the table's.
template <class Table> bool isKnown(const Table& entry)
{
    return entry.isSet() && !entry.isSetButUnknown();
}

// The view refers to a string literal, as in the other model functions, so it stays valid after
// the call.
std::string_view diffuseTypeName(const std::wstring& model)
{
    const DiffuseModel entry(model);
    return isKnown(entry) && entry == DiffuseVariantBase::Lambert ? "LambertDiffuseModel" : "";
}

std::string_view specularTypeName(const std::wstring& model)
{
    const SpecularModel entry = EnumNameTable::valueOfSpecularModel(model);
    if (!isKnown(entry))
        return {};
    switch (entry.value()) {
    case SpecularVariantBase::Ward:
        return "WardSpecularModel";
    case SpecularVariantBase::Phong:
        return "PhongSpecularModel";
    case SpecularVariantBase::BlinnPhong:
        return "BlinnPhongSpecularModel";
    case SpecularVariantBase::CookTorrance:
        return "CookTorranceSpecularModel";
    case SpecularVariantBase::GGX:
        return "GGXSpecularModel";
    case SpecularVariantBase::Gaussian:
        return "GaussianSpecularModel";
    case SpecularVariantBase::Gaussian2:
        // The table knows this model, so it passes the check above; it is logged and then treated
        // like a model without a node class.
        LUMF_LOG(error) << L"Gaussian2 model not intended for storage in Lumf file";
        return {};
    default:
        return {};
    }
}

std::string_view transmissionTypeName(const std::wstring& model)
{
    const TransmissionModel entry(model);
    if (!isKnown(entry))
        return {};
    switch (entry.value()) {
    case TransmissionVariantBase::RefractiveDirac:
        return "RefractiveDiracTransmissionModel";
    case TransmissionVariantBase::NonRefractiveDirac:
        return "NonRefractiveDiracTransmissionModel";
    case TransmissionVariantBase::GGX:
        return "GGXTransmissionModel";
    default:
        return {};
    }
}

std::string_view sheenTypeName(const std::wstring& model)
{
    const SheenModel entry(model);
    return isKnown(entry) && entry == SheenVariantBase::Charlie ? "CharlieSheenModel" : "";
}

} // namespace

std::string LumfRepresentationItem::getNodeTypeKey() const
{
    std::string_view typeName;
    switch (itemType) {
    case RepresentationItemType::LambertDiffuseModel:
        typeName = diffuseTypeName(getStringParameter("Model"));
        break;
    case RepresentationItemType::SpecularModel:
        typeName = specularTypeName(getStringParameter("Model"));
        break;
    case RepresentationItemType::TransmissionModel:
        // Transmission items keep their model name under a different parameter than the other
        // three.
        typeName = transmissionTypeName(getStringParameter("TransmissionModel"));
        break;
    case RepresentationItemType::CharlieSheenModel:
        typeName = sheenTypeName(getStringParameter("Model"));
        break;
    default:
        // The item type is the position in the table, so entries must stay in the numeric order of
        // the item types, with empty names holding the gaps. Type 6 gives "TabulatedBrdf"; a
        // negative type, or one from 23 up, leaves the name empty.
        if (itemType >= 0 && itemType < static_cast<int>(fixedTypeNames.size()))
            typeName = fixedTypeNames[static_cast<std::size_t>(itemType)];
    }
    // Testing the bare name first keeps the prefix alone from being returned as a key; callers see
    // an empty string instead.
    return typeName.empty() ? std::string() : typeKeyPrefix + std::string(typeName);
}

} // namespace lumf::resource
