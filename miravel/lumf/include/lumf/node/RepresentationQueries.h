#pragma once

#include <lumf/LumfVersion.h>
#include <lumf/RepresentationClass.h>
#include <lumf/node/NodeClassesFwd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Questions every representation answers, read from the file on each call.
// Node arguments are borrowed and never null; results are borrowed nodes of
// the same tree, null when absent. A missing dataset, child or operand is
// never an error: the answers fall back to unset, empty, 0 or null.

namespace lumf {

/// The stored "RepresentationClass" ("CPA2" meaning CarPaint2; empty meaning
/// unset); without one the enclosing representation's class when `askParent`
/// and set, else the class default, else the text after the type key's last '.'.
RepresentationClass getRepresentationClass(
    const LumfRepresentationNode& representation, bool askParent);
/// The class of the outermost representation above `node`, or of the last
/// operand of the first layering operator inside it when that one is set.
/// Unset when the walk up ends at a node that is no representation.
RepresentationClass getTopRepresentationClass(const LumfBaseNode& node);
/// The stored "RepresentationDescription" (also when empty), else the class default.
std::wstring getRepresentationDescription(const LumfRepresentationNode& representation);
/// The "com.orvane.MetaData" representation info of the representation or of
/// the nearest enclosing one that has one.
LumfRepresentationInfoNode* getRepresentationInfo(const LumfBaseNode& representation);
/// A one-element size dataset of that representation info ("WidthMM",
/// "WidthPixel", ...): nothing without an info, 0 when the dataset is absent
/// or cannot be read.
std::optional<float> readRepresentationInfoFloat(
    const LumfBaseNode& representation, const std::string& name);
std::optional<std::int32_t> readRepresentationInfoInt(
    const LumfBaseNode& representation, const std::string& name);
/// The resource-operator collection; with `create` a missing one is made as
/// "com.orvane.Resources" (not on a read-only file).
LumfCollectionNode<LumfResourceOperatorNode, LumfBaseNode>* getResourceCollection(
    LumfBaseNode& node, bool create);

/// The child "com.orvane.Operands" when it is an enumeration of representations.
LumfEnumerationNode<LumfRepresentationNode, LumfBaseNode>* getOperandsNode(
    const LumfBaseNode& node);
/// The first layering operator below `node` (not `node` itself), depth first,
/// children in name order, each child before its own subtree.
LumfLayeringOperatorNode* findFirstLayeringOperator(const LumfBaseNode& node);
/// The operand of lowest index that is a diffuse model.
LumfDiffuseModelNode* getDiffuseModelOperand(const LumfRepresentationNode& representation);

/// Clears `out` and lists the resource lookup operators below `node`, depth
/// first with the children in name order, also those inside other
/// operators; with `distinct` only the first of the operators whose
/// "ResourceLocations" are equal entry by entry.
void collectResourceLookupOperators(
    const LumfBaseNode& node, std::vector<LumfResourceLookupOperatorNode*>& out, bool distinct);
/// Clears `out` and lists the distinct resources the representation uses, in
/// the order they are first found: those its lookup operators locate, and,
/// when none of them lies inside a chunk lookup operator, those that the
/// chunk lookup operators' tables name inside the material's resources.
void collectRepresentationResources(
    const LumfRepresentationNode& representation, std::vector<LumfResourceNode*>& out);

/// The resource operator "Height" of the representation, else that of its
/// diffuse model operand.
LumfResourceOperatorNode* getHeightResourceOperator(const LumfRepresentationNode& representation);

/// The processing record of `node`: its link "ProcessingInfo", else the one
/// of its owning material named by the representation info's "RProcessingInfo".
LumfProcessingInfoNode* getProcessingInfo(const LumfBaseNode& node);

/// The nearest proper ancestor that is a material.
LumfMaterialNode* getOwningMaterial(const LumfBaseNode& node);
/// The owning material's "com.orvane.Resources", made on request; null
/// outside a material.
LumfResourceCollectionNode* getOwningMaterialResources(const LumfBaseNode& node, bool create);
bool hasOwningMaterialExampleSpectra(const LumfBaseNode& node);
/// The parent when it is a regular node.
LumfRegularNode* getParentRegularNode(const LumfBaseNode& node);

} // namespace lumf
