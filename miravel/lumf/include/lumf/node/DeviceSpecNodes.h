#pragma once

#include <lumf/LumfVersion.h>
#include <lumf/node/NodeClassesFwd.h>
#include <lumf/node/Timestamp.h>

#include <memory>
#include <optional>
#include <vector>

namespace ov::measurement {
class TextureScaleEntry;
}

// Device specifications, their measurement geometries, and measurement
// samples: the versions they require of the file format and the accessors
// of their children. Nothing here creates or writes anything; a child of
// another class than expected counts as absent. Node pointers returned are
// borrowed from the file's tree; one thread at a time per file.

namespace lumf {

/// The lowest format version that can hold the node with its present
/// contents, for the classes that compute one: fixed-geometry device specs
/// (1.8.0 raised to their geometries' versions), the helix device spec
/// (1.100.0), lights, views and apertures (1.8.0) and samples (1.8.0 raised
/// to their geometry's and their data's colour spec's versions). None for
/// any other class.
std::optional<LumfVersion> getRequiredVersion(const LumfBaseNode& node);

/// 1.0.0 raised to the versions of the geometry's "Emitter", "Pickup" and
/// "Aperture" parts that exist with their expected classes.
LumfVersion getGeometryRequiredVersion(const LumfMeasurementGeometryNode& geometry);

LumfCollectionNode<LumfMeasurementGeometryNode, LumfBaseNode>* getGeometriesNode(
    const LumfFixedGeometryDeviceSpecNode& deviceSpec);
LumfEnumerationNode<LumfMeasurementSampleNode, LumfBaseNode>* getMeasurementSamplesNode(
    const LumfMeasurementNode& measurement);
/// The "datetime" timestamp, or `fallback` when it cannot be read.
Timestamp getMeasurementDateTime(const LumfMeasurementNode& measurement, const Timestamp& fallback);
LumfSpectrumNode* getIlluminationSpectrum(const LumfBaseNode& node);
/// True for an "IlluminationSpectrum" child group of any class.
bool hasIlluminationSpectrum(const LumfBaseNode& node);
LumfAuxiliaryDataNode* getAuxiliaryDataNode(const LumfMeasurementSampleNode& sample);
LumfResourceLookupOperatorNode* getSampleValueOperator(const LumfMeasurementSampleNode& sample);

/// One entry per row of the "TextureScaleEntries" table, in row order;
/// empty when there is no such table. Throws std::out_of_range when the
/// table lacks one of its columns "Name", "Version" (text) or "Value"
/// (32-bit float), std::bad_variant_access when a column has another
/// element type, and std::range_error for text that is not UTF-8.
std::vector<std::shared_ptr<ov::measurement::TextureScaleEntry>> readTextureScaleEntries(
    const LumfAuxiliaryDataNode& auxiliaryData);

} // namespace lumf
