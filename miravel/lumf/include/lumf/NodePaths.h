#pragma once

#include <lumf/LumfVersion.h>

#include <cstddef>
#include <string>

// Path macros of link texts, as seen from the node holding the link (the
// context node):
//   "$(COLORSPECS)", "$(DEVICESPECS)", "$(MATERIALS)"  the root collections
//   "$(MATERIAL)"                 the context node's material (itself or its
//                                 nearest material ancestor)
//   "$(MATERIAL_RESOURCES)"       that material's resource collection
//   "$(MATERIAL_REPRESENTATIONS)" that material's representation enumeration
//   "$(REPRESENTATION)"           the context node's representation (itself or
//                                 its nearest representation ancestor)
//   "$(TOP_REPRESENTATION)"       the outermost representation around it
// A macro that cannot be expanded stays in the text; since no valid node name
// holds "$(", such a path resolves to nothing. Nothing here throws but for
// allocation and the "HDF5 call failed" of reading a child on demand.

namespace lumf {

class LumfBaseNode;
class LumfRepresentationNode;

inline constexpr const char* colorSpecsMacro = "$(COLORSPECS)";
inline constexpr const char* deviceSpecsMacro = "$(DEVICESPECS)";
inline constexpr const char* materialsMacro = "$(MATERIALS)";
inline constexpr const char* materialMacro = "$(MATERIAL)";
inline constexpr const char* materialResourcesMacro = "$(MATERIAL_RESOURCES)";
inline constexpr const char* materialRepresentationsMacro = "$(MATERIAL_REPRESENTATIONS)";
inline constexpr const char* representationMacro = "$(REPRESENTATION)";
inline constexpr const char* topRepresentationMacro = "$(TOP_REPRESENTATION)";

/// Replaces the macros of `path` as seen from `node`. False when the path
/// holds a material macro and `node` has no material, or a representation
/// macro and it has no representation; those macros then stay.
bool expandPathMacros(const LumfBaseNode* node, std::string& path);

/// "$(TOP_REPRESENTATION)" expanded from `node`; empty when it has none.
std::string getTopRepresentationPath(const LumfBaseNode* node);

/// The nearest representation strictly above `node`, or null.
LumfRepresentationNode* findEnclosingRepresentation(const LumfBaseNode* node);

/// The child named by the decimal `index`, when it is a representation.
LumfRepresentationNode* getRepresentationByIndex(const LumfBaseNode* node, std::size_t index);

/// The node after `node` in a depth-first walk in name order (its subtree
/// skipped with `skipChildren`); null at the end.
LumfBaseNode* getNextNodeDepthFirst(const LumfBaseNode* node, bool skipChildren);

/// Follows the "NodeSupersededBy" links from `node` while the next node's
/// "MinSDKVersion" exists and is at most `version`; the last node accepted,
/// `node` itself when its successor is not usable. A chain that comes back
/// to a node already passed stops there. Null for a null node.
LumfBaseNode* findNewestUsableNode(LumfBaseNode* node, const LumfVersion& version);

} // namespace lumf
