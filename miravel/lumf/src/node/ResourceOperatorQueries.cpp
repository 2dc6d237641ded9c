/*
 * Derives facts about an operator from its place in the node tree and from its resources. The
 * semantic is found by climbing to the outermost operator of the expression and to the nearest
 * representation, then looking for the slot that holds that operator. The kind of representation
 * decides which slots are tried. The other two queries tell whether an operator varies over a
 * surface and find the colour specification that applies to it, with the representation's default
 * as the last resort.
 */
#include <lumf/node/ResourceOperatorQueries.h>

#include "ResourceLocationsDetail.h"

#include <lumf/node/CollectionNodes.h>
#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/ResourceSemantics.h>

#include <cstdint>
#include <initializer_list>

namespace lumf {

namespace {

using ResourceOperators = LumfCollectionNode<LumfResourceOperatorNode, LumfBaseNode>;

/// The root of the operator expression that holds `op`: operands sit in
/// "Operands" groups below their operator, which are no operators themselves.
const LumfResourceOperatorNode* findOutermostOperator(const LumfResourceOperatorNode& op)
{
    // Starts with `op` itself, so an operator that is not nested is its own root. The walk does
    // not stop at the first ancestor that is no operator, because operand groups lie between the
    // operators.
    const LumfResourceOperatorNode* top = &op;
    for (const LumfBaseNode* ancestor = op.getParent(); ancestor;
         ancestor = ancestor->getParent()) {
        if (const auto* enclosing = dynamic_cast<const LumfResourceOperatorNode*>(ancestor))
            top = enclosing;
    }
    return top;
}

template <class T> const T* findAncestor(const LumfBaseNode& node)
{
    // Begins at the parent, so `node` is never its own answer, and the nearest match wins.
    for (const LumfBaseNode* ancestor = node.getParent(); ancestor;
         ancestor = ancestor->getParent()) {
        if (const auto* found = dynamic_cast<const T*>(ancestor))
            return found;
    }
    return nullptr;
}

/// The first of `semantics` whose slot in the representation's resource
/// operators holds `top`.
int findSlot(const ResourceOperators& slots, const LumfResourceOperatorNode* top,
    std::initializer_list<EResourceSemantic> semantics)
{
    for (const EResourceSemantic semantic : semantics) {
        // Compares node identity: the child under the key must be `top` itself, not an operator
        // with equal content. An empty slot cannot match, since `top` is never null here.
        if (slots.getChild(getResourceSemanticKey(semantic)) == top)
            return semantic;
    }
    return UnknownResourceSemantic;
}

int classifySpecular(const LumfSpecularModelNode& model, const ResourceOperators& slots,
    const LumfResourceOperatorNode* top)
{
    // The search reports SpecularLobes for any specular model; only afterwards is that answer
    // exchanged for the Gaussian one. The other semantics pass through unchanged.
    const int semantic = findSlot(slots, top,
        { SpecularColor, SpecularAmount, SpecularNormal, SpecularLobes, SpecularAnisoRotation,
            SpecularFresnel, SpecularIOR, SpecularDiffuseRoughnessThreshold, SpecularHeight });
    // A Gaussian model's lobes are stored in a form of their own.
    if (semantic == SpecularLobes && dynamic_cast<const LumfGaussianSpecularModelNode*>(&model))
        return SpecularGaussianLobes;
    return semantic;
}

int classifyTransmission(const LumfTransmissionModelNode& model, const ResourceOperators& slots,
    const LumfResourceOperatorNode* top)
{
    // Slots shared by the transmission models are tried first, and class-specific ones only while
    // the answer is still unknown. An operator in the lobes slot of a model that is not GGX
    // therefore stays unknown.
    int semantic = findSlot(slots, top,
        { TransmissionColor, TransmissionNormal, TransmissionIOR,
            TransmissionInternalReflectionAmount });
    if (semantic == UnknownResourceSemantic
        && dynamic_cast<const LumfNonRefractiveDiracTransmissionModelNode*>(&model))
        semantic = findSlot(slots, top,
            { TransmissionSpecularColor, TransmissionSpecularAmount, TransmissionFresnel });
    if (semantic == UnknownResourceSemantic
        && dynamic_cast<const LumfGGXTransmissionModelNode*>(&model))
        semantic = findSlot(slots, top, { TransmissionLobes });
    return semantic;
}

int classifySvbrdf(const LumfSvbrdfNode& svbrdf, const ResourceOperators& slots,
    const LumfResourceOperatorNode* top)
{
    // The height operator is fetched through its own accessor instead of by slot key, so it is
    // compared separately, before the alpha slot.
    if (getHeightResourceOperator(svbrdf) == top)
        return SvbrdfHeight;
    return findSlot(slots, top, { SvbrdfAlpha });
}

/// The semantic by the first kind of representation that `representation`
/// is; 37 when it is none of them or no slot holds `top`.
int classify(const LumfRepresentationNode& representation, const ResourceOperators& slots,
    const LumfResourceOperatorNode* top)
{
    const LumfRepresentationNode* r = &representation;
    // The first matching class decides for good: if none of its slots holds `top`, the later
    // classes are not tried. The order of the tests thus matters for a node that matches more than
    // one of them.
    if (dynamic_cast<const LumfDiffuseModelNode*>(r))
        return findSlot(slots, top, { DiffuseColor, DiffuseNormal, DiffuseHeight });
    if (const auto* specular = dynamic_cast<const LumfSpecularModelNode*>(r))
        return classifySpecular(*specular, slots, top);
    if (dynamic_cast<const LumfSheenModelNode*>(r))
        return findSlot(slots, top, { SheenColor, SheenLobes, SheenNormal });
    if (const auto* transmission = dynamic_cast<const LumfTransmissionModelNode*>(r))
        return classifyTransmission(*transmission, slots, top);
    if (const auto* svbrdf = dynamic_cast<const LumfSvbrdfNode*>(r))
        return classifySvbrdf(*svbrdf, slots, top);
    if (dynamic_cast<const LumfClearCoatFilterNode*>(r))
        return findSlot(slots, top, { ClearCoatIOR, ClearCoatNormal });
    if (dynamic_cast<const LumfDisplacementFilterNode*>(r))
        return findSlot(slots, top, { DisplacementHeight });
    if (dynamic_cast<const LumfTransparencyFilterNode*>(r))
        return findSlot(slots, top, { TransparencyAlpha });
    if (dynamic_cast<const LumfTabulatedBrdfNode*>(r))
        return findSlot(slots, top, { TabulatedBrdfData });
    if (dynamic_cast<const LumfFlakesBtfNode*>(r))
        return findSlot(slots, top, { FlakesBtfData });
    if (dynamic_cast<const LumfVolumetricRepresentationNode*>(r))
        return findSlot(slots, top,
            { VolumetricSigmaA, VolumetricSigmaS, VolumetricPhaseFuncG, VolumetricIOR });
    // Shares its semantic with the specular amount of a specular model, so callers cannot tell the
    // two apart by the returned value.
    if (dynamic_cast<const LumfCompensationModelNode*>(r))
        return findSlot(slots, top, { SpecularAmount });
    return UnknownResourceSemantic;
}

} // namespace

int getResourceSemantic(const LumfResourceOperatorNode& op)
{
    // An operator with no resource operator collection above it has no slot, so the search ends
    // before any representation is looked up.
    if (!findAncestor<ResourceOperators>(op))
        return UnknownResourceSemantic;
    const LumfRepresentationNode* representation = findAncestor<LumfRepresentationNode>(op);
    const ResourceOperators* slots = representation ? representation->getResourcesChild() : nullptr;
    if (!slots)
        return UnknownResourceSemantic;
    // The slot holds the whole expression, so the root is classified. An operand nested two levels
    // deep gets the same semantic as its root.
    return classify(*representation, *slots, findOutermostOperator(op));
}

bool isSpatiallyVaryingOperator(const LumfResourceOperatorNode& op)
{
    // A product of 0 or 1 means at most one pixel and ends the query: 1x1 does not vary, while 2x1
    // gives 2 and goes on to the physical size.
    int widthPixel = 0;
    int heightPixel = 0;
    if (!op.getPixelSize(widthPixel, heightPixel))
        return false;
    // Sizes are never negative here, but the product must not overflow.
    if (static_cast<std::uint64_t>(static_cast<std::uint32_t>(widthPixel))
            * static_cast<std::uint32_t>(heightPixel)
        <= 1)
        return false;
    // A zero extent on either side gives no area, so 10 by 0 mm answers false. The signs are
    // tested separately because two negative lengths have a positive product, as -2 times -3 gives
    // 6.
    double widthMM = 0;
    double heightMM = 0;
    if (!op.getSizeMM(widthMM, heightMM))
        return false;
    // A NaN area counts as an area.
    return widthMM * heightMM != 0 && !(widthMM < 0) && !(heightMM < 0);
}

LumfColorSpecNode* resolveFirstResourceLocation(const LumfBaseNode& op)
{
    // Locations are tried in list order. One that does not resolve, or whose resource has no
    // colour specification, is passed over and does not end the search.
    for (const std::string& location : detail::readLocationList(op)) {
        const LumfResourceNode* resource = detail::resolveResourceLocation(op, location);
        if (LumfColorSpecNode* own = resource ? getColorSpecNode(*resource, true) : nullptr)
            return own;
    }
    // Reached only when no location supplied one; the result is null if the representation or its
    // info is missing.
    const LumfRepresentationNode* top = resolveLinkedRepresentation(op);
    const LumfRepresentationInfoNode* info = top ? getRepresentationInfo(*top) : nullptr;
    return info ? info->getDefaultColorSpec() : nullptr;
}

} // namespace lumf
