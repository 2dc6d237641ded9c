#pragma once

#include <lumf/LumfVersion.h>

// Versions of the versioned nodes that are no representations: colour
// specifications, measurements, geometries, apertures, samples, lights, views
// and device specifications. Each keeps its version in a dataset "Version" of
// three 32-bit integers; 1.0.0 is stored as absence. (Representations answer
// for themselves: LumfRepresentationNode::getVersion and setVersion.)
// Nothing here throws but for allocation; writes on a read-only file are
// refused and logged by the dataset writers.

namespace lumf {

class LumfBaseNode;

/// The name of the version dataset of every versioned class.
inline constexpr const char* versionDatasetName = "Version";

/// True for the fifteen versioned classes other than representations.
bool isVersionedNode(const LumfBaseNode& node);

/// True when the node's group holds the "Version" dataset.
bool hasNodeVersion(const LumfBaseNode& node);

/// The stored version of a versioned node, 1.0.0 without one; (-1, -1, -1)
/// for a node of another class.
LumfVersion getNodeVersion(const LumfBaseNode& node);

/// Stores `version`, 1.0.0 as no dataset. False, with nothing written, for a
/// node of another class or a refused write.
bool setNodeVersion(LumfBaseNode& node, const LumfVersion& version);

} // namespace lumf
