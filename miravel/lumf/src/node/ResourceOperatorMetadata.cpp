/*
 * Answers questions about an operator from the resources its locations resolve to: precision,
 * dimensions, wavelengths, texture origin and parameter type. Most of the queries hand a visitor
 * to one shared search, which stops at the first resource that satisfies it. When the resources
 * give nothing, the dimensions and the parameter type are looked up in the metadata child of the
 * operator, and the texture origin in a record of the representation for old files. Where a
 * default is passed in, it comes last.
 */
#include <lumf/node/ResourceOperatorEditing.h>

#include <lumf/LumfFile.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/NodeTreeEditing.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceLocations.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/ResourcePaths.h>

#include "ResourceLegacy.h"

#include <cstdint>

namespace lumf {

namespace {

const std::string metaDataChildName = "com.orvane.MetaData";

/// Calls `visit` with the resource of each location of `op` that resolves to
/// one of class Resource, in list order, until `visit` answers true; true
/// then.
template <class Resource, class Find, class Visit>
bool findInLocatedResources(const LumfResourceOperatorNode& op, Find find, Visit visit)
{
    std::vector<std::string> locations;
    getResourceLocations(op, locations);
    for (const std::string& location : locations) {
        // Skipped before the lookup, so that `find` is not called with an empty path.
        if (location.empty())
            continue;
        if (Resource* resource = find(op, location); resource && visit(*resource))
            return true;
    }
    return false;
}

template <class Visit> bool findInLocatedResources(const LumfResourceOperatorNode& op, Visit visit)
{
    return findInLocatedResources<LumfResourceNode>(
        op,
        [](const LumfBaseNode& node, const std::string& path) {
            return findResourceByPath(node, path);
        },
        visit);
}

/// The origin that files of format major version 0 kept in the processing
/// record of the representation: "RightHanded" true meant BOTTOM_LEFT.
ImageOrigin legacyTextureOrigin(const LumfResourceOperatorNode& op)
{
    // Without a record the result stays unset, which the caller detects with isSet() before
    // falling back to its own default.
    const std::optional<bool> rightHanded
        = detail::readRightHandedRecord(resolveLinkedRepresentation(op));
    if (!rightHanded)
        return {};
    return ImageOrigin(*rightHanded ? ImageOrigin::BOTTOM_LEFT : ImageOrigin::TOP_LEFT);
}

} // namespace

LumfMetaDataNode* getMetaDataNode(const LumfBaseNode& node)
{
    // Null both when the child is missing and when a child of that name has another class.
    return dynamic_cast<LumfMetaDataNode*>(node.getChild(metaDataChildName));
}

LumfMetaDataNode* getOrCreateMetaDataNode(LumfBaseNode& node, bool create)
{
    return getOrCreateTypedChild<LumfMetaDataNode>(
        node, metaDataChildName, LumfMetaDataNode::staticTypeKey(), create);
}

bool isHalfPrecisionOperator(const LumfResourceOperatorNode& op)
{
    // Separates "all resolved resources are half precision" from "nothing resolved", since the
    // search returns false in both cases.
    bool anyResolved = false;
    const bool foundFullPrecision
        = findInLocatedResources(op, [&](const LumfResourceNode& resource) {
              anyResolved = true;
              // The visitor looks for a counterexample: the first full precision resource ends the
              // search and settles the answer as false.
              return !resource.isHalfPrecision();
          });
    return anyResolved && !foundFullPrecision;
}

bool getOperatorDimensions(const LumfResourceOperatorNode& op, std::vector<std::wstring>& out)
{
    // The first resource that can give its layout wins; layouts of several resources are not
    // merged or compared.
    const bool fromResource = findInLocatedResources(
        op, [&](const LumfResourceNode& resource) { return resource.getLayout(out, false); });
    if (fromResource)
        return true;
    const LumfMetaDataNode* metaData = getMetaDataNode(op);
    return metaData && metaData->readWStringListData("Dimensions", out);
}

bool getOperatorWavelengths(const LumfResourceOperatorNode& op, std::vector<float>& out)
{
    // Only locations that resolve to a spectrum node count here, and there is no metadata
    // fallback: without readable wavelengths the answer is false.
    return findInLocatedResources<LumfSpectrumNode>(
        op,
        [](const LumfBaseNode& node, const std::string& path) {
            return findSpectrumResource(node, path);
        },
        [&](const LumfSpectrumNode& spectrum) { return spectrum.readWavelengths(out); });
}

ImageOrigin getOperatorTextureOrigin(
    const LumfResourceOperatorNode& op, ImageOrigin defaultOrigin, std::size_t index)
{
    // Only the resource at `index` is asked, not the whole list. Passing an unset origin as its
    // default keeps "has none" apart from a real answer, so the later fallbacks still get their
    // turn.
    if (const LumfResourceNode* resource = findResourceAtLocation(op, index)) {
        const ImageOrigin own = resource->getTextureOrigin(ImageOrigin(), true);
        if (own.isSet())
            return own;
    }
    const LumfFile* file = op.getFile();
    // The old record is consulted only for major version 0 or below; an operator without a file
    // goes straight to the default.
    if (file && file->getVersionMajor() <= 0) {
        const ImageOrigin legacy = legacyTextureOrigin(op);
        if (legacy.isSet())
            return legacy;
    }
    return defaultOrigin;
}

RepresentationParameterType getOperatorParameterType(
    const LumfResourceOperatorNode& op, RepresentationParameterType defaultType)
{
    // Each visit overwrites this, and the search goes on while it is unset. It is therefore set
    // afterwards only if some resource really had a type.
    RepresentationParameterType located;
    findInLocatedResources(op, [&](const LumfResourceNode& resource) {
        located = resource.getParameterType(RepresentationParameterType(), true);
        return located.isSet();
    });
    if (located.isSet())
        return located;
    const LumfMetaDataNode* metaData = getMetaDataNode(op);
    // The dataset is tested first, so that a missing one leads to `defaultType` and not to a type
    // built from an empty string.
    if (metaData && metaData->hasDataset("Type"))
        return RepresentationParameterType(metaData->readWStringData("Type", std::wstring()));
    return defaultType;
}

} // namespace lumf
