#include <lumf/node/DeviceSpecNodes.h>

#include <lumf/NodeVersions.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/DataTable.h>
#include <lumf/node/MeasurementNodes.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/ResourceOperatorQueries.h>

#include <ov/base/StringConversion.h>
#include <ov/measurement/TextureScaleEntry.h>

#include "ChildAs.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <variant>

namespace lumf {
namespace {

// Feature codes of the measurement family.
constexpr unsigned int deviceSpecFeature = 15;
constexpr unsigned int geometryPartFeature = 16;
constexpr unsigned int measurementSampleFeature = 17;
constexpr unsigned int helixDeviceFeature = 28;

const char* const geometriesName = "com.orvane.Geometries";

void raiseTo(LumfVersion& version, const LumfVersion& other)
{
    version = std::max(version, other);
}

/// A part's own stored version when it has one, else what its contents
/// require.
LumfVersion partVersion(const LumfBaseNode& part)
{
    if (hasNodeVersion(part))
        return getNodeVersion(part);
    if (const auto* geometry = dynamic_cast<const LumfMeasurementGeometryNode*>(&part))
        return getGeometryRequiredVersion(*geometry);
    if (dynamic_cast<const LumfColorSpecNode*>(&part))
        return getColorSpecRequiredVersion(part);
    return getRequiredVersion(part).value_or(LumfVersion { 1, 0, 0 });
}

LumfVersion deviceSpecRequiredVersion(const LumfFixedGeometryDeviceSpecNode& deviceSpec)
{
    LumfVersion version = getMinimumVersionForFeature(deviceSpecFeature);
    const auto* geometries = getGeometriesNode(deviceSpec);
    if (!geometries)
        return version;
    const std::uint64_t count = geometries->getNumChildren();
    for (std::uint64_t i = 0; i < count; ++i)
        if (const auto* geometry = dynamic_cast<const LumfMeasurementGeometryNode*>(
                geometries->getChildByIndex(static_cast<std::size_t>(i), false)))
            raiseTo(version, partVersion(*geometry));
    return version;
}

LumfVersion sampleRequiredVersion(const LumfMeasurementSampleNode& sample)
{
    LumfVersion version = getMinimumVersionForFeature(measurementSampleFeature);
    if (const auto* geometry
        = dynamic_cast<const LumfMeasurementGeometryNode*>(sample.getLinkedNode("Geometry", "")))
        raiseTo(version, partVersion(*geometry));
    if (const auto* value = getSampleValueOperator(sample))
        if (const auto* colorSpec = resolveFirstResourceLocation(*value))
            raiseTo(version, partVersion(*colorSpec));
    return version;
}

bool isGeometryPart(const LumfBaseNode& node)
{
    return dynamic_cast<const LumfEmitterGeometryNode*>(&node)
        || dynamic_cast<const LumfPickupGeometryNode*>(&node)
        || dynamic_cast<const LumfMeasurementApertureNode*>(&node);
}

} // namespace

std::optional<LumfVersion> getRequiredVersion(const LumfBaseNode& node)
{
    if (const auto* deviceSpec = dynamic_cast<const LumfFixedGeometryDeviceSpecNode*>(&node))
        return deviceSpecRequiredVersion(*deviceSpec);
    if (dynamic_cast<const LumfHelixDeviceSpecNode*>(&node))
        return getMinimumVersionForFeature(helixDeviceFeature);
    if (isGeometryPart(node))
        return getMinimumVersionForFeature(geometryPartFeature);
    if (const auto* sample = dynamic_cast<const LumfMeasurementSampleNode*>(&node))
        return sampleRequiredVersion(*sample);
    return std::nullopt;
}

LumfVersion getGeometryRequiredVersion(const LumfMeasurementGeometryNode& geometry)
{
    LumfVersion version { 1, 0, 0 };
    if (const auto* emitter = childAs<LumfEmitterGeometryNode>(geometry, "Emitter"))
        raiseTo(version, partVersion(*emitter));
    if (const auto* pickup = childAs<LumfPickupGeometryNode>(geometry, "Pickup"))
        raiseTo(version, partVersion(*pickup));
    if (const auto* aperture = childAs<LumfMeasurementApertureNode>(geometry, "Aperture"))
        raiseTo(version, partVersion(*aperture));
    return version;
}

LumfCollectionNode<LumfMeasurementGeometryNode, LumfBaseNode>* getGeometriesNode(
    const LumfFixedGeometryDeviceSpecNode& deviceSpec)
{
    return childAs<LumfCollectionNode<LumfMeasurementGeometryNode, LumfBaseNode>>(
        deviceSpec, geometriesName);
}

LumfEnumerationNode<LumfMeasurementSampleNode, LumfBaseNode>* getMeasurementSamplesNode(
    const LumfMeasurementNode& measurement)
{
    return childAs<LumfEnumerationNode<LumfMeasurementSampleNode, LumfBaseNode>>(
        measurement, "com.orvane.MeasurementSamples");
}

Timestamp getMeasurementDateTime(const LumfMeasurementNode& measurement, const Timestamp& fallback)
{
    Timestamp instant;
    return measurement.readTimestamp("datetime", instant) ? instant : fallback;
}

LumfSpectrumNode* getIlluminationSpectrum(const LumfBaseNode& node)
{
    return childAs<LumfSpectrumNode>(node, "IlluminationSpectrum");
}

bool hasIlluminationSpectrum(const LumfBaseNode& node)
{
    return node.getChild("IlluminationSpectrum") != nullptr;
}

LumfAuxiliaryDataNode* getAuxiliaryDataNode(const LumfMeasurementSampleNode& sample)
{
    return childAs<LumfAuxiliaryDataNode>(sample, "AuxiliaryData");
}

LumfResourceLookupOperatorNode* getSampleValueOperator(const LumfMeasurementSampleNode& sample)
{
    return childAs<LumfResourceLookupOperatorNode>(sample, "Value");
}

std::vector<std::shared_ptr<ov::measurement::TextureScaleEntry>> readTextureScaleEntries(
    const LumfAuxiliaryDataNode& auxiliaryData)
{
    std::vector<std::shared_ptr<ov::measurement::TextureScaleEntry>> entries;
    DataTable table;
    if (!auxiliaryData.readDataset("TextureScaleEntries", table))
        return entries;
    const auto& names = std::get<std::vector<std::string>>(table.at("Name").values);
    const auto& versions = std::get<std::vector<std::string>>(table.at("Version").values);
    const auto& values = std::get<std::vector<float>>(table.at("Value").values);
    // Columns of one table have one length each; guard anyway so a damaged
    // table cannot make us read past the shortest column.
    const std::size_t rows = std::min({ names.size(), versions.size(), values.size() });
    entries.reserve(rows);
    for (std::size_t row = 0; row < rows; ++row)
        entries.push_back(std::make_shared<ov::measurement::TextureScaleEntry>(
            ov::utf8_to_wstring(versions[row]), ov::utf8_to_wstring(names[row]), values[row]));
    return entries;
}

} // namespace lumf
