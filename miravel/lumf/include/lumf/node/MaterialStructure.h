#pragma once

#include <lumf/LumfVersion.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/NodeClassesFwd.h>

#include <cstddef>

// The layout of a material seen from outside: its representations and their
// versions, and the ways from any node to its material, its resources, its
// edit data and its representation. Read from the file on each call; node
// arguments are borrowed and never null, results borrowed and null when
// absent. Nothing here creates a node unless it takes `create`.

namespace lumf {

LumfMaterialNode::RepresentationsNode* getRepresentationsNode(const LumfMaterialNode& material);
std::size_t getNumRepresentations(const LumfMaterialNode& material);
LumfRepresentationNode* getRepresentation(const LumfMaterialNode& material, std::size_t index);
/// The version of representation `index`; a child of another class there
/// answers its "Version" dataset; (-1, -1, -1) when there is none.
LumfVersion getRepresentationVersion(const LumfMaterialNode& material, std::size_t index);
/// The lowest representation version of at least 0.1.0, or (-1, -1, -1)
/// when no representation has one: such a material requires no version.
LumfVersion getMinimumRepresentationVersion(const LumfMaterialNode& material);

LumfCollectionNode<LumfProcessingInfoNode, LumfBaseNode>* getProcessingInfosNode(
    const LumfMaterialNode& material);
LumfSpectrumArrayNode* getExampleReflectanceSpectra(const LumfMaterialNode& material);
/// True when the spectrum array exists and its "Data" holds an element.
bool hasExampleReflectanceSpectra(const LumfMaterialNode& material);
/// True when some representation has the class Layered.
bool hasLayeredRepresentation(const LumfMaterialNode& material);

/// The nearest proper ancestor that is a material.
LumfMaterialNode* getEnclosingMaterial(const LumfBaseNode& node);
/// `node` itself when it is a material, else its enclosing material.
LumfMaterialNode* getMaterialNode(const LumfBaseNode& node);
LumfResourceCollectionNode* getMaterialResourcesNode(const LumfBaseNode& node);
LumfResourceCollectionNode* getMaterialResourcesNodeCreating(const LumfBaseNode& node, bool create);
/// The "InputResources" of the material's edit in progress, each level made
/// on request.
LumfResourceCollectionNode* getEditInputResourcesNodeOf(const LumfBaseNode& node, bool create);
LumfResourceCollectionNode* findEditInputResourcesNodeOf(const LumfBaseNode& node);
/// `node` itself when it is a representation, else the enclosing one.
LumfRepresentationNode* getRepresentationNodeOf(const LumfBaseNode& node);

/// The representation "$(TOP_REPRESENTATION)" names as seen from `node`.
LumfRepresentationNode* resolveLinkedRepresentation(const LumfBaseNode& node);

/// Removes the resources that no resource lookup or chunk lookup operator
/// locates: without `editMode` from the material's "com.orvane.Resources",
/// counting the operators outside its "EditInProgress"; with it from that
/// edit's "InputResources", counting the operators inside. Every ancestor
/// and descendant of a located resource stays. Renumbered enumerations get
/// the operators' locations that named their members rewritten. A resource
/// only other links name is removed all the same. Nothing is removed on a
/// read-only file (each removal is refused and logged).
void removeUnreferencedResources(LumfMaterialNode& material, bool editMode);

/// The edit node's "EditInProgress", never created.
LumfRegularNode* getEditInProgressNode(const LumfMiravelEditNode& edit);
/// Its "InputResources", never created.
LumfResourceCollectionNode* getEditInputResourcesNode(const LumfMiravelEditNode& edit);

} // namespace lumf
