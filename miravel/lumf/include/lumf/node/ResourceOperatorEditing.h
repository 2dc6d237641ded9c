#pragma once

#include <lumf/ImageOrigin.h>
#include <lumf/RepresentationParameterType.h>
#include <lumf/ResourceLocation.h>
#include <lumf/node/NodeClassesFwd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace MIRAVEL::utils {
template <typename T> class Texture;
} // namespace MIRAVEL::utils

// What the resource model reads from and writes to a resource operator: the
// operator's metadata child, the settings of the data it locates (read from
// the located resources first and from the metadata second), the editors that
// push a setting to every located resource, the length of the location list,
// and the lobe count of a representation.
//
// Node arguments are borrowed and never null; results are borrowed nodes of
// the same tree, null when absent. Everything is read from the file on each
// call. A location that is empty or resolves to nothing is skipped by every
// query and editor, never reported. Editors write through the node writers,
// which refuse on a read-only file (logging "File is read-only. No data
// written or removed."); the editor then finishes its loop without error.
// Nothing here throws but for allocation and the "HDF5 call failed" of
// reading the tree. One thread at a time per file.

namespace lumf {

// --- the metadata child -------------------------------------------------------------

/// The child "com.orvane.MetaData" of an operator or resource when it is a
/// metadata node, else null.
LumfMetaDataNode* getMetaDataNode(const LumfBaseNode& node);
/// The same; with `create` a missing one is made (replacing a child of that
/// name and another class). Null on a read-only file.
LumfMetaDataNode* getOrCreateMetaDataNode(LumfBaseNode& node, bool create);

// --- queries: located resources first, the operator's metadata second ---------------

/// True when at least one location resolves and every resolved resource
/// stores half floats.
bool isHalfPrecisionOperator(const LumfResourceOperatorNode& op);
/// The layout of the first located resource that has one, else the
/// metadata's "Dimensions"; false when neither can be read.
bool getOperatorDimensions(const LumfResourceOperatorNode& op, std::vector<std::wstring>& out);
/// The wavelengths of the first located spectrum that has them.
bool getOperatorWavelengths(const LumfResourceOperatorNode& op, std::vector<float>& out);
/// The origin of the resource at location `index`; in files of format major
/// version 0 the top representation's processing record's "RightHanded"
/// (true: BOTTOM_LEFT, else TOP_LEFT); else `defaultOrigin`.
ImageOrigin getOperatorTextureOrigin(
    const LumfResourceOperatorNode& op, ImageOrigin defaultOrigin, std::size_t index);
/// The first set parameter type of the located resources, else the
/// metadata's "Type" (empty: unset), else `defaultType`.
RepresentationParameterType getOperatorParameterType(
    const LumfResourceOperatorNode& op, RepresentationParameterType defaultType);

// --- editors: each located resource in the scope `kind` --------------------------------

/// Resizes the location list, writing only "ResourceLocations" (the legacy
/// "Sources" stays as it is). New entries of an empty list start from the
/// semantic's default location; those of a non-empty one from the first
/// entry without its trailing digits, each unique among the entries.
void setNumResourceLocations(LumfResourceOperatorNode& op, std::size_t count);

/// Removes "ColorSpec" from every located resource.
void clearLocatedColorSpecs(LumfResourceOperatorNode& op, ResourceLocation kind);
/// Links "ColorSpec" of every located resource to `path`; empty removes it.
void setLocatedColorSpecPath(
    LumfResourceOperatorNode& op, const std::string& path, ResourceLocation kind);
/// Links "ColorSpec" of every located resource to the absolute path of
/// `colorSpec`; nothing for null.
void setLocatedColorSpec(
    LumfResourceOperatorNode& op, const LumfBaseNode* colorSpec, ResourceLocation kind);
/// Writes "Dimensions" of the operator's metadata when it has a metadata
/// child; otherwise the "Layout" of every located resource (empty removes).
void setOperatorDimensions(LumfResourceOperatorNode& op,
    const std::vector<std::wstring>& dimensions, ResourceLocation kind);
/// Writes the physical size of every located resource.
void setLocatedSizeMM(
    LumfResourceOperatorNode& op, double widthMM, double heightMM, ResourceLocation kind);
/// Writes the origin of every located resource; unset removes it.
void setLocatedTextureOrigin(
    LumfResourceOperatorNode& op, ImageOrigin origin, ResourceLocation kind);
/// Writes "Type" of every located resource; unset removes it.
void setLocatedParameterType(
    LumfResourceOperatorNode& op, RepresentationParameterType type, ResourceLocation kind);

/// Writes `textures` (one per mip level) into the resources at the
/// operator's locations, each made as a mip map when missing; the resource
/// writers then store them (one texture of several pixels as plain data).
/// With n > 1 locations, location i takes the i-th n-th of the channels.
/// `order` and `extents` are the stored layout (empty: plain images). False
/// without textures, scope or locations, when the channels don't divide
/// evenly or differ between textures (nothing written), or when a target is
/// missing or a write fails (the other locations are still written).
bool writeLocatedImages(LumfResourceOperatorNode& op,
    const std::vector<MIRAVEL::utils::Texture<float>>& textures,
    const std::vector<std::uint64_t>& order, const std::vector<std::uint64_t>& extents,
    ResourceLocation kind);

// --- lobes ------------------------------------------------------------------------------

/// The child "Lobes" of the representation's resource-operator collection.
LumfResourceOperatorNode* getLobesResourceOperator(const LumfRepresentationNode& representation);
/// The child of the node's resource-operator collection named by the key of
/// `semantic` when it is a resource lookup operator; with `create` the
/// collection and a missing child are made (a child of another class is
/// kept). Null otherwise, for a semantic without key and on a read-only file.
LumfResourceLookupOperatorNode* getSemanticLookupNode(
    LumfBaseNode& node, int semantic, bool create);
/// "Lobes" (getSemanticLookupNode).
LumfResourceLookupOperatorNode* getLobesLookupNode(LumfBaseNode& node, bool create);
/// "Data" of the flakes of a car paint (getSemanticLookupNode).
LumfResourceLookupOperatorNode* getFlakeDataLookupNode(LumfBaseNode& node, bool create);
/// "Color" (getSemanticLookupNode).
LumfResourceLookupOperatorNode* getColorLookupNode(LumfBaseNode& node, bool create);
/// Car paints: the locations of the "Lobes" lookup operator, or the most of
/// any lookup operator below an arithmetic one (0 without). Other classes:
/// the representation's "NumLobes", 1 when it cannot be read.
int getNumLobes(const LumfRepresentationNode& representation);

/// The one model variant a Ward model's lobes can select.
enum class WardModelVariant : std::int32_t { Covariance = 0 };
/// Covariance when the model's "Lobes" is a lookup operator whose first
/// location is a data resource with extent 3 along its third axis; else
/// nothing.
std::optional<WardModelVariant> getWardModelVariant(const LumfWardSpecularModelNode& model);

} // namespace lumf
