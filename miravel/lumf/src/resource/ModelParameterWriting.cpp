#include <lumf/node/CollectionNodes.h>
#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/RepresentationInputs.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/EnumNameTables.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/RepresentationItemType.h>
#include <lumf/resource/RepresentationProfile.h>

#include <hdf5.h>

#include <boost/variant/get.hpp>

#include <cstdint>
#include <string>
#include <vector>

// The mirror of the model, tabulated and structural node readers: every
// parameter a reader takes from a dataset goes back to that dataset, and
// enumeration names pass through the same name tables, so an unknown name
// is written back unchanged and a known one in its canonical spelling.

namespace lumf::resource {

namespace {

using Type = RepresentationItemType;

/// Integer datasets carry no special type marker; readers take any integer.
void writeIntScalar(LumfBaseNode& node, const std::string& name, std::int32_t value)
{
    const std::uint64_t dims[] = { 1 };
    node.writeData(name, &value, H5T_NATIVE_INT32, sizeof(value), 1, dims);
    node.clearDataType(name);
}

void writeFloatScalar(LumfBaseNode& node, const std::string& name, float value)
{
    const std::uint64_t dims[] = { 1 };
    node.writeData(name, &value, H5T_NATIVE_FLOAT, sizeof(value), 1, dims);
    node.clearDataType(name);
}

void writeBool(LumfBaseNode& node, const std::string& name, bool value)
{
    const std::uint8_t flag = value ? 1 : 0;
    const std::uint64_t dims[] = { 1 };
    node.writeBooleanData(name, &flag, 1, dims);
}

/// An empty list leaves no dataset: the readers take a missing list as empty.
void writeFloatList(LumfBaseNode& node, const std::string& name, const std::vector<float>& values)
{
    if (values.empty()) {
        node.removeData(name);
        return;
    }
    const std::uint64_t dims[] = { values.size() };
    node.writeData(name, values.data(), H5T_NATIVE_FLOAT, sizeof(float), 1, dims);
}

/// The entry's name, the empty string for an unset entry.
template <class Entry>
void writeEntry(LumfBaseNode& node, const std::string& name, const Entry& entry)
{
    node.writeStringData(name, entry.wstring());
}

/// The string parameter `parameter` looked up in the table of `Entry`.
template <class Entry>
Entry entryParameter(const LumfRepresentationItem& item, const std::string& parameter)
{
    return Entry(item.getStringParameter(parameter));
}

std::vector<float> floatListParameter(const LumfRepresentationItem& item, const std::string& name)
{
    const auto found = item.getParameters().find(name);
    if (found == item.getParameters().end())
        return {};
    return boost::get<std::vector<float>>(found->second);
}

bool readsTrue(const LumfBaseNode& node, const std::string& name)
{
    std::uint8_t flag = 0;
    return node.readData(name, &flag, 1, H5T_NATIVE_UINT8) && flag != 0;
}

/// A Ward model in an ordinary save keeps its Fresnel term only when an
/// enabled Fresnel resource of its own is written with it.
bool hasEnabledFresnelResource(const LumfRepresentationItem& item)
{
    const auto found = item.getResources().find(SpecularFresnel);
    return found != item.getResources().end() && found->second
        && found->second->hasEnabledResource();
}

void writeGaussianLobeDescription(LumfBaseNode& node, const LumfRepresentationItem& item)
{
    writeEntry(node, "OriginalSpecularModel", entryParameter<SpecularModel>(item, "OriginalModel"));
    writeIntScalar(node, "NumParams", item.getIntParameter("NumGaussParams", 0));
    writeIntScalar(node, "NumLobes", item.getIntParameter("NumGaussLobes", 0));
    writeFloatList(node, "Angles", floatListParameter(item, "GaussThetaAngles"));
    writeFloatList(node, "PhiAngles", floatListParameter(item, "GaussPhiAngles"));
}

void writeSpecularModel(
    LumfSpecularModelNode& node, const LumfRepresentationItem& item, bool onlyEnabled)
{
    writeEntry(node, "Variant", entryParameter<BrdfVariant>(item, "Variant"));
    writeBool(node, "Normalized", item.getParameterByName("Normalized", false));
    writeBool(node, "Anisotropic", item.getParameterByName("Anisotropic", false));
    if (readsTrue(node, "Anisotropic"))
        writeEntry(node, "AnisotropyVariant",
            entryParameter<AnisotropyVariant>(item, "AnisotropyVariant"));
    for (const char* name : { "NormalTilt", "Attenuation" })
        if (item.hasParameter(name))
            writeFloatScalar(node, name, item.getFloatParameter(name, 0.0f));

    bool fresnel = item.getParameterByName("Fresnel", false);
    if (fresnel && onlyEnabled && dynamic_cast<const LumfWardSpecularModelNode*>(&node))
        fresnel = hasEnabledFresnelResource(item);
    writeBool(node, "Fresnel", fresnel);
    if (fresnel)
        writeEntry(node, "FresnelVariant", entryParameter<FresnelVariant>(item, "FresnelVariant"));
    else
        node.removeData("FresnelVariant");

    writeIntScalar(node, "NumLobes", item.getIntParameter("NumLobes", 0));
    if (dynamic_cast<const LumfGaussianSpecularModelNode*>(&node))
        writeGaussianLobeDescription(node, item);
}

/// "UseSolidAngleCompression", "NoRefraction" and "TransmissionVariant"
/// together encode the coat's model and variant; the variant is stored only
/// where the other two do not already imply it, so the reader recovers both
/// parameters.
void writeClearCoat(LumfClearCoatFilterNode& node, const LumfRepresentationItem& item)
{
    const auto model = entryParameter<TransmissionModel>(item, "TransmissionModel");
    const auto variant = entryParameter<TransmissionVariant>(item, "TransmissionVariant");
    const bool volumetric = item.getRepresentationClass(true) == RepresentationClass::Volumetric;
    const bool noRefraction = model == TransmissionModel::NonRefractiveDirac;

    if (volumetric)
        node.removeData("UseSolidAngleCompression");
    else
        writeBool(node, "UseSolidAngleCompression",
            !noRefraction && variant != TransmissionVariant::NoSolidAngleCompression);
    writeBool(node, "NoRefraction", noRefraction);
    if (volumetric || variant == getDefaultCoatTransmissionVariant(node))
        node.removeData("TransmissionVariant");
    else
        writeEntry(node, "TransmissionVariant", variant);
}

void writeTransmissionModel(LumfTransmissionModelNode& node, const LumfRepresentationItem& item)
{
    const auto variant = entryParameter<TransmissionVariant>(item, "TransmissionVariant");
    if (variant.isSet())
        writeEntry(node, "Variant", variant);
    else
        node.removeData("Variant");
    writeEntry(node, "FresnelVariant", entryParameter<FresnelVariant>(item, "FresnelVariant"));
    if (dynamic_cast<const LumfGGXTransmissionModelNode*>(&node))
        writeEntry(node, "GeometryTerm",
            item.hasParameter("GeometryTerm") ? entryParameter<BrdfVariant>(item, "GeometryTerm")
                                              : BrdfVariant(BrdfVariant::Ross2005));
}

/// A table whose length disagrees with its extents is not written: reading
/// it would run past its end, or store cells that belong to no patch.
bool writeFlakesBtf(LumfFlakesBtfNode& node, const LumfRepresentationItem& item)
{
    writeEntry(node, "Type", entryParameter<TabulatedBrdfType>(item, "Type"));
    writeIntScalar(node, "NumThetaF", item.getIntParameter("NumThetaF", 0));
    writeIntScalar(node, "NumThetaI", item.getIntParameter("NumThetaI", 0));

    const std::vector<std::int32_t> table = item.getIntVectorParameter("PatchesLookupTable", {});
    const std::int32_t rows = item.getIntParameter("MaxThetaI", 0);
    const std::int32_t columns = item.getIntParameter("MaxThetaF", 0);
    if (rows < 0 || columns < 0 || table.size() != std::uint64_t(rows) * std::uint64_t(columns))
        return false;
    if (table.empty())
        return true;
    const std::uint64_t dims[] = { std::uint64_t(rows), std::uint64_t(columns) };
    node.writeData(
        "PatchesLookupTable", table.data(), H5T_NATIVE_INT32, sizeof(std::int32_t), 2, dims);
    node.clearDataType("PatchesLookupTable");
    return true;
}

/// The link from `node` to the operand of `summation` that `sibling` is
/// written as, or empty without either. The path goes through the macros:
/// an absolute one would name another representation once the material's
/// representations are renumbered, or the edit is applied.
std::string linkToSibling(const LumfBaseNode& node, const LumfRepresentationItem* summation,
    const LumfRepresentationItem* sibling)
{
    const LumfSummationOperatorNode* summationNode = findEnclosingSummationOperatorNode(&node);
    const LumfBaseNode* operands = summationNode ? getOperandsNode(*summationNode) : nullptr;
    if (!operands || !summation || !sibling)
        return {};
    const std::string operandsPath = node.makeLinkPath(operands, true, true);
    if (operandsPath.empty())
        return {};
    return operandsPath + "/" + std::to_string(summation->indexOfSubItem(sibling));
}

void writeCompensationModel(LumfCompensationModelNode& node, const LumfRepresentationItem& item)
{
    std::string link = item.getNarrowStringParameter("NonDefaultSpecularModel");
    if (link.empty()) {
        const LumfRepresentationItem* summation = item.findEnclosingSummation();
        link = linkToSibling(
            node, summation, summation ? summation->findChild(Type::SpecularModel) : nullptr);
    }
    node.writeLink("SpecularModel", link);
    writeEntry(node, "Variant", entryParameter<EnergyPreservationVariant>(item, "Variant"));
}

void writeSheenCompensationModel(
    LumfSheenCompensationModelNode& node, const LumfRepresentationItem& item)
{
    const LumfRepresentationItem* summation = item.findEnclosingSummation();
    node.writeLink("SheenModel",
        linkToSibling(
            node, summation, summation ? summation->findChild(Type::CharlieSheenModel) : nullptr));
}

} // namespace

bool LumfRepresentationItem::storeModelParameters(LumfRepresentationNode* node, bool onlyEnabled)
{
    if (!node)
        return false;
    storeClassAndDescription(node);

    if (auto* specular = dynamic_cast<LumfSpecularModelNode*>(node))
        writeSpecularModel(*specular, *this, onlyEnabled);
    else if (dynamic_cast<LumfSheenModelNode*>(node))
        writeEntry(*node, "Variant", entryParameter<SheenVariant>(*this, "Variant"));
    else if (auto* coat = dynamic_cast<LumfClearCoatFilterNode*>(node))
        writeClearCoat(*coat, *this);
    else if (auto* transmission = dynamic_cast<LumfTransmissionModelNode*>(node))
        writeTransmissionModel(*transmission, *this);
    else if (auto* flakes = dynamic_cast<LumfFlakesBtfNode*>(node))
        return writeFlakesBtf(*flakes, *this);
    else if (dynamic_cast<LumfTabulatedBrdfNode*>(node))
        writeEntry(*node, "Type", entryParameter<TabulatedBrdfType>(*this, "Type"));
    else if (dynamic_cast<LumfVolumetricRepresentationNode*>(node))
        writeEntry(*node, "PhaseFunction", entryParameter<PhaseFunction>(*this, "PhaseFunction"));
    else if (auto* compensation = dynamic_cast<LumfCompensationModelNode*>(node))
        writeCompensationModel(*compensation, *this);
    else if (auto* sheenCompensation = dynamic_cast<LumfSheenCompensationModelNode*>(node))
        writeSheenCompensationModel(*sheenCompensation, *this);
    return true;
}

} // namespace lumf::resource
