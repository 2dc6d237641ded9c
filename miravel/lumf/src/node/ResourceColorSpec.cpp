/*
 * Finds the colour spec that applies to a node and derives from it whether a colour resource is
 * spectral. A lookup tries the node and its resource ancestors first and then, for a resource
 * node, the default given by its representation info. The spectral questions test for a colour
 * parameter type and then all use this one lookup, so they agree on the spec.
 */
#include <lumf/node/ResourceNodes.h>

#include <lumf/LumfFile.h>
#include <lumf/metadata/MetaDataHelpers.h>
#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/MaterialNodes.h>

#include "ResourceInheritance.h"
#include "StoredDataNames.h"

// The colour specification that applies to a resource, and the spectral
// questions answered from it.

namespace lumf {

namespace {

constexpr const char* kColorSpecLink = "ColorSpec";
constexpr const char* kColorSpecName = "RColorSpec";

/// The colour-spec collection's child named by the node's own "RColorSpec".
LumfColorSpecNode* namedColorSpec(const LumfBaseNode& node)
{
    const LumfFile* file = node.getFile();
    const LumfBaseNode* colorSpecs = file ? file->findColorSpecsNode() : nullptr;
    std::string name;
    if (!colorSpecs || !node.tryReadStringData(kColorSpecName, name))
        return nullptr;
    return dynamic_cast<LumfColorSpecNode*>(colorSpecs->getChild(name));
}

bool isColorResource(const LumfResourceNode& node)
{
    return node.getParameterType({}, true) == RepresentationParameterType::Color;
}

bool isSpectralSpec(const LumfColorSpecNode& colorSpec)
{
    return getColorSpecType(colorSpec) == resource::ColorSpecType::Spectral;
}

} // namespace

LumfColorSpecNode* LumfBaseNode::getDefaultColorSpec() const
{
    return namedColorSpec(*this);
}

// At each node the link is tried before the name, and both before the parent. A name on the node
// therefore wins over a link on its parent. Each step overwrites `found`, so a walk without
// success ends with null.
LumfColorSpecNode* findOwnColorSpecNode(const LumfBaseNode& node)
{
    LumfColorSpecNode* found = nullptr;
    detail::readInherited(node, [&](const LumfBaseNode& current) {
        found = dynamic_cast<LumfColorSpecNode*>(current.getLinkedNode(kColorSpecLink, {}));
        if (!found)
            found = namedColorSpec(current);
        return found != nullptr;
    });
    return found;
}

LumfColorSpecNode* getColorSpecNode(const LumfBaseNode& node, bool noDefault)
{
    if (LumfColorSpecNode* own = findOwnColorSpecNode(node))
        return own;
    if (noDefault)
        return nullptr;
    const auto* resource = dynamic_cast<const LumfResourceNode*>(&node);
    const LumfRepresentationInfoNode* info
        = resource ? resource->findRepresentationInfo() : nullptr;
    return info ? info->getDefaultColorSpec() : nullptr;
}

bool LumfResourceNode::isSpectralColorResource() const
{
    if (!isColorResource(*this))
        return false;
    const LumfColorSpecNode* colorSpec = getColorSpecNode(*this, false);
    return colorSpec && isSpectralSpec(*colorSpec);
}

bool LumfResourceNode::readColorSpecWavelengths(std::vector<float>& out) const
{
    // Passing this test means that a spec was found, with the default allowed as below, and that
    // it is spectral.
    if (!isSpectralColorResource())
        return false;
    const LumfColorSpecNode* colorSpec = getColorSpecNode(*this, false);
    return colorSpec && readArrayAttribute(*colorSpec, kWavelengths, out);
}

// Only a colour resource whose spec is present, not ignored and not spectral can give false: it
// needs a to-spectral matrix with at least one wavelength.
bool LumfResourceNode::isSpectralConvertible(bool ignoreColorSpec) const
{
    if (!isColorResource(*this) || ignoreColorSpec)
        return true;
    const LumfColorSpecNode* colorSpec = getColorSpecNode(*this, false);
    if (!colorSpec || isSpectralSpec(*colorSpec))
        return true;
    const LumfSpectrumArrayNode* matrix = getToSpectralMatrix(*colorSpec);
    return matrix && matrix->getDataSize(kWavelengths) > 0;
}

} // namespace lumf
