#pragma once

#include <lumf/LumfVersion.h>

#include <string>

// Versions of single nodes. Representations, colour specifications,
// measurements, geometries, apertures, samples, lights, views and device
// specifications keep their own version in a dataset "Version" of three
// 32-bit integers; storing the default version removes the dataset, so the
// default is stored as absence. A representation lookup forwards to the
// representation it resolves to. Nothing here throws but for allocation;
// writes on a read-only file are refused and logged by the dataset writers.

namespace lumf {

class LumfBaseNode;

/// The name of the version dataset of every versioned class.
inline constexpr const char* versionDatasetName = "Version";

/// The feature code of a representation's class (see
/// getMinimumVersionForFeature); 23 for a lookup that resolves to nothing;
/// -1 for a node that is no representation.
int getFeatureCode(const LumfBaseNode& node);

/// True for a representation or one of the fifteen other versioned classes.
bool isVersionedNode(const LumfBaseNode& node);

/// True when the node's group holds the version dataset.
bool hasNodeVersion(const LumfBaseNode& node);

/// The stored version, else the default: 1.0.0 for the regular versioned
/// classes, (-1, -1, -1) for representations and for unversioned nodes.
LumfVersion getNodeVersion(const LumfBaseNode& node);

/// Stores `version` (the default as no dataset). With `propagate`, the
/// nearest enclosing representation is raised to at least this version, and
/// so on up to the outermost one. False, with nothing written, for an
/// unversioned node, a lookup that resolves to nothing or a refused write.
/// The file's own version is not touched: recompute it afterwards.
bool setNodeVersion(LumfBaseNode& node, const LumfVersion& version, bool propagate = false);

} // namespace lumf
