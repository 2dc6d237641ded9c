/*
 * Defines the type keys of the representation classes and the queries they share: version, size,
 * spatial variation, description and spectral support. Sizes are the maximum over the resources
 * below the node and the representation info. Pixel sizes are kept with the file's change count,
 * so a counted write makes the next call gather them again. Version changes can travel up through
 * the enclosing representations. A lookup node forwards its feature code and version to the
 * representation it resolves to.
 */
#include <lumf/node/RepresentationNodes.h>

#include "TypeKeys.h"

#include <lumf/LumfFile.h>
#include <lumf/NodeVersions.h>
#include <lumf/node/CarPaintOperands.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/ResourceOperatorQueries.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

namespace lumf {

LUMF_DEFINE_ELEMENT_TYPE_KEY(LumfRepresentationNode, "Representation")

const std::string& LumfRepresentationLookupNode::staticTypeKey()
{
    // Composed on the first call and then kept, so the returned reference outlives the call.
    static const std::string key
        = detail::compositeTypeKey("Lookup", LumfRepresentationNode::staticTypeKey());
    return key;
}

const std::string& LumfRepresentationLookupNode::getTypeKey() const
{
    return staticTypeKey();
}

LUMF_DEFINE_NODE_TYPE_KEY(LumfLayeredNode, "Layered")
// The one representation whose key is not its class name.
LUMF_DEFINE_NODE_TYPE_KEY(LumfVolumetricRepresentationNode, "Volumetric")
LUMF_DEFINE_NODE_TYPE_KEY(LumfTabulatedBrdfNode, "TabulatedBrdf")
LUMF_DEFINE_NODE_TYPE_KEY(LumfSparseRepresentationNode, "SparseRepresentation")
LUMF_DEFINE_NODE_TYPE_KEY(LumfCarpaintFlakesNode, "CarpaintFlakes")
LUMF_DEFINE_NODE_TYPE_KEY(LumfFlakesBtfNode, "FlakesBtf")
LUMF_DEFINE_NODE_TYPE_KEY(LumfSheenCompensationModelNode, "SheenCompensationModel")

LUMF_DEFINE_NODE_TYPE_KEY(LumfChunkedDataNode, "ChunkedData")
LUMF_DEFINE_NODE_TYPE_KEY(LumfBdiNode, "Bdi")
LUMF_DEFINE_NODE_TYPE_KEY(LumfDfmfNode, "Dfmf")
LUMF_DEFINE_NODE_TYPE_KEY(LumfDpvfNode, "Dpvf")

LUMF_DEFINE_NODE_TYPE_KEY(LumfSummationOperatorNode, "SummationOperator")
LUMF_DEFINE_NODE_TYPE_KEY(LumfSvbrdfNode, "Svbrdf")
LUMF_DEFINE_NODE_TYPE_KEY(LumfCarpaintNode, "Carpaint")
LUMF_DEFINE_NODE_TYPE_KEY(LumfMultiplicationOperatorNode, "MultiplicationOperator")
// Stored files carry the format's name in this one operator key.
LUMF_DEFINE_NODE_TYPE_KEY(LumfSubtractionOperatorNode, "LumfSubtractionOperator")
LUMF_DEFINE_NODE_TYPE_KEY(LumfDivisionOperatorNode, "DivisionOperator")
LUMF_DEFINE_NODE_TYPE_KEY(LumfLayeringOperatorNode, "LayeringOperator")

LUMF_DEFINE_NODE_TYPE_KEY(LumfClearCoatFilterNode, "ClearCoatFilter")
LUMF_DEFINE_NODE_TYPE_KEY(LumfDisplacementFilterNode, "DisplacementFilter")
LUMF_DEFINE_NODE_TYPE_KEY(LumfTransparencyFilterNode, "TransparencyFilter")

LUMF_DEFINE_NODE_TYPE_KEY(LumfLambertDiffuseModelNode, "LambertDiffuseModel")
LUMF_DEFINE_NODE_TYPE_KEY(LumfGGXSpecularModelNode, "GGXSpecularModel")
LUMF_DEFINE_NODE_TYPE_KEY(LumfCookTorranceSpecularModelNode, "CookTorranceSpecularModel")
LUMF_DEFINE_NODE_TYPE_KEY(LumfWardSpecularModelNode, "WardSpecularModel")
LUMF_DEFINE_NODE_TYPE_KEY(LumfPhongSpecularModelNode, "PhongSpecularModel")
LUMF_DEFINE_NODE_TYPE_KEY(LumfBlinnPhongSpecularModelNode, "BlinnPhongSpecularModel")
LUMF_DEFINE_NODE_TYPE_KEY(LumfGaussianSpecularModelNode, "GaussianSpecularModel")
LUMF_DEFINE_NODE_TYPE_KEY(LumfDiffuseCompensationModelNode, "DiffuseCompensationModel")
LUMF_DEFINE_NODE_TYPE_KEY(LumfSpecularCompensationModelNode, "SpecularCompensationModel")
LUMF_DEFINE_NODE_TYPE_KEY(LumfCharlieSheenModelNode, "CharlieSheenModel")
LUMF_DEFINE_NODE_TYPE_KEY(
    LumfNonRefractiveDiracTransmissionModelNode, "NonRefractiveDiracTransmissionModel")
LUMF_DEFINE_NODE_TYPE_KEY(
    LumfRefractiveDiracTransmissionModelNode, "RefractiveDiracTransmissionModel")
LUMF_DEFINE_NODE_TYPE_KEY(LumfGGXTransmissionModelNode, "GGXTransmissionModel")

} // namespace lumf

// --- the operations every representation answers ----------------------------------

namespace lumf {

namespace {

// Stands for a missing version: getVersion returns it when none can be read, and setVersion
// removes the dataset when given it.
const LumfVersion noVersion { -1, -1, -1 };

/// One physical side of a representation: the largest over its resources,
/// for a car paint of the second kind without one that of the material's
/// "CARPAINT" resource, and at least the representation info's.
float sizeMM(const LumfRepresentationNode& node, float (LumfResourceNode::*side)(float, bool) const,
    const char* infoName)
{
    std::vector<LumfResourceNode*> resources;
    collectRepresentationResources(node, resources);
    float size = 0;
    // With 0 as the default, a resource without this side cannot raise the maximum. The
    // representation info is consulted separately below.
    for (const LumfResourceNode* resource : resources)
        size = std::max(size, (resource->*side)(0.0f, true));
    // This resource is asked only when the others gave nothing, and with `false` for the flag that
    // is `true` above.
    if (size == 0 && getRepresentationClass(node, true) == RepresentationClass::CarPaint2) {
        const LumfMaterialNode* material = getOwningMaterial(node);
        const LumfResourceCollectionNode* materialResources
            = material ? material->getResourcesNode() : nullptr;
        if (const auto* carPaint = materialResources
                ? dynamic_cast<const LumfResourceNode*>(materialResources->getChild("CARPAINT"))
                : nullptr)
            size = std::max(size, (carPaint->*side)(0.0f, false));
    }
    // The info can only raise the size: with resources of 40 and 55, an info of 60 gives 60 and an
    // info of 50 leaves 55.
    if (const std::optional<float> info = readRepresentationInfoFloat(node, infoName))
        size = std::max(size, *info);
    return size;
}

/// One side in pixels: the largest side of the resources, `size`, or the
/// representation info's, when that is larger.
int sizePixel(const LumfRepresentationNode& node, std::uint32_t size, const char* infoName)
{
    // Sizes are answered as int: a stored size beyond its range is clipped.
    auto result = static_cast<int>(
        std::min<std::uint32_t>(size, static_cast<std::uint32_t>(std::numeric_limits<int>::max())));
    // The result is at least 0 here, so a missing, smaller or negative info value changes nothing;
    // an info of 4096 raises 2048 to 4096.
    if (const std::optional<std::int32_t> info = readRepresentationInfoInt(node, infoName))
        result = std::max(result, *info);
    return result;
}

} // namespace

void LumfRepresentationNode::setVersion(const LumfVersion& version, bool propagate, bool updateFile)
{
    const std::string name = getVersionDatasetName();
    if (version != noVersion)
        writeVersionData(name.c_str(), version.major, version.minor, version.revision);
    else
        removeData(name);
    if (propagate) {
        // Each enclosing representation takes the larger of the new version and its own, so
        // lowering or removing a version here does not lower those above. The recursion climbs
        // until no enclosing representation is left, with `updateFile` false on the way.
        if (LumfRepresentationNode* enclosing = findEnclosingRepresentationNode())
            enclosing->setVersion(std::max(version, enclosing->getVersion()), true, false);
    }
    // Done last and by the outermost call only, so the file's version is updated once, after the
    // whole chain has been written.
    if (updateFile && getFile())
        getFile()->updateVersion();
}

std::string LumfRepresentationNode::getVersionDatasetName() const
{
    return versionDatasetName;
}

bool LumfRepresentationNode::hasVersion() const
{
    return hasData(getVersionDatasetName());
}

LumfVersion LumfRepresentationNode::getVersion() const
{
    return readVersion(*this, getVersionDatasetName()).value_or(noVersion);
}

float LumfRepresentationNode::getWidthMM() const
{
    return sizeMM(*this, &LumfResourceNode::getWidthMM, "WidthMM");
}

float LumfRepresentationNode::getHeightMM() const
{
    return sizeMM(*this, &LumfResourceNode::getHeightMM, "HeightMM");
}

int LumfRepresentationNode::getWidthPixel() const
{
    return pixelSizes().width;
}

int LumfRepresentationNode::getHeightPixel() const
{
    return pixelSizes().height;
}

// Although const, this may overwrite m_pixelSizes, and a reference returned earlier then shows the
// new numbers. Copy the values if they must outlast a later call.
const LumfRepresentationNode::PixelSizes& LumfRepresentationNode::pixelSizes() const
{
    const LumfFile* file = getFile();
    const std::uint64_t changeCount = file ? file->getChangeCount() : 0;
    // The kept sizes hold only for the same file and an unchanged count. Without a file there is
    // no count to compare, so they are gathered on each call.
    if (file && m_pixelSizes && m_pixelSizes->file == file
        && m_pixelSizes->changeCount == changeCount)
        return *m_pixelSizes;
    std::vector<LumfResourceNode*> resources;
    collectRepresentationResources(*this, resources);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Both sides are maximised separately, so the pair need not belong to one resource: 1024 x 256
    // and 512 x 2048 together give 1024 x 2048.
    for (const LumfResourceNode* resource : resources) {
        width = std::max(width, resource->getWidthPixel(0, true));
        height = std::max(height, resource->getHeightPixel(0, true));
    }
    m_pixelSizes = PixelSizes { file, changeCount, sizePixel(*this, width, "WidthPixel"),
        sizePixel(*this, height, "HeightPixel") };
    return *m_pixelSizes;
}

bool LumfRepresentationNode::isSpatiallyVarying() const
{
    std::vector<LumfResourceLookupOperatorNode*> operators;
    collectResourceLookupOperators(*this, operators, true);
    // One spatially varying operator is enough; without lookup operators the answer is false.
    return std::any_of(operators.begin(), operators.end(),
        [](const LumfResourceLookupOperatorNode* op) { return isSpatiallyVaryingOperator(*op); });
}

// The base class has no default to offer and leaves the argument untouched, so a caller must test
// the result before reading it.
bool LumfRepresentationNode::getDefaultRepresentationClass(RepresentationClass&) const
{
    return false;
}

std::wstring LumfRepresentationNode::getDefaultDescription() const
{
    return getRepresentationClass(*this, true).wstring();
}

bool LumfRepresentationNode::supportsSpectralRendering() const
{
    // Spectral data came with the displacement filter's format, any revision
    // of it.
    const unsigned int displacementFilterFeature = 10;
    LumfVersion spectralSince = getMinimumVersionForFeature(displacementFilterFeature);
    // Clearing the revision admits earlier revisions of the same format: if the feature needed
    // 1.4.2, a representation at 1.4.0 would pass.
    spectralSince.revision = 0;
    if (getVersion() < spectralSince)
        return false;
    std::vector<LumfResourceNode*> resources;
    collectRepresentationResources(*this, resources);
    // At least one resource must be spectral. An empty list also ends here, so the all_of below,
    // which is true for an empty list, never sees one.
    if (std::none_of(resources.begin(), resources.end(),
            [](const LumfResourceNode* resource) { return resource->isSpectral(); }))
        return false;
    // Example spectra let every colour be turned into a spectrum.
    if (hasOwningMaterialExampleSpectra(*this))
        return true;
    // Without example spectra each resource has to be convertible by itself; a single one that is
    // not makes the answer false.
    return std::all_of(resources.begin(), resources.end(),
        [](const LumfResourceNode* resource) { return resource->isSpectralConvertible(false); });
}

std::wstring LumfSvbrdfNode::getDefaultDescription() const
{
    std::wstring description = LumfRepresentationNode::getDefaultDescription();
    // A base text "X" and a variant "Y" give "X [Y]"; without a specular operand the base text
    // stands alone.
    if (const auto* specular = findFirstOperand<LumfSpecularModelNode>(*this))
        description += L" [" + specular->getSpecularVariant().wstring() + L"]";
    return description;
}

std::wstring LumfChunkedDataNode::getDefaultDescription() const
{
    return L"BTF";
}

std::wstring LumfDfmfNode::getDefaultDescription() const
{
    return L"BTF [Full Matrix Factorization]";
}

std::wstring LumfDpvfNode::getDefaultDescription() const
{
    return L"BTF [Per View Factorization]";
}

LumfRepresentationNode* LumfRepresentationLookupNode::target() const
{
    // Null when nothing is found, when the result is no representation, or when it is this node
    // itself. The last case matters because the forwarding methods below would otherwise call
    // themselves without end.
    auto* resolved = dynamic_cast<LumfRepresentationNode*>(
        const_cast<LumfRepresentationLookupNode*>(this)->resolve());
    return resolved == this ? nullptr : resolved;
}

int LumfRepresentationLookupNode::getFeatureCode() const
{
    const LumfRepresentationNode* resolved = target();
    return resolved ? resolved->getFeatureCode() : 23;
}

void LumfRepresentationLookupNode::setVersion(
    const LumfVersion& version, bool propagate, bool updateFile)
{
    // Nothing is written to the lookup node itself, so without a target the call has no effect.
    if (LumfRepresentationNode* resolved = target())
        resolved->setVersion(version, propagate, updateFile);
}

LumfVersion LumfRepresentationLookupNode::getVersion() const
{
    // An unresolved lookup answers like a representation without a version.
    const LumfRepresentationNode* resolved = target();
    return resolved ? resolved->getVersion() : noVersion;
}

} // namespace lumf
