#include <lumf/node/RepresentationNodes.h>

#include "TypeKeys.h"

#include <lumf/LumfFile.h>
#include <lumf/NodeVersions.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/RepresentationQueries.h>

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace lumf {

LUMF_DEFINE_ELEMENT_TYPE_KEY(LumfRepresentationNode, "Representation")

const std::string& LumfRepresentationLookupNode::staticTypeKey()
{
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

const LumfVersion noVersion { -1, -1, -1 };

/// A size dataset of the representation info, 0 when there is none or it
/// cannot be read; sizes from resources join in once resources answer them.
template <class T> T infoSize(const LumfRepresentationNode& node, const char* name)
{
    const LumfRepresentationInfoNode* info = getRepresentationInfo(node);
    T value {};
    if (!info)
        return value;
    bool read = false;
    if constexpr (std::is_same_v<T, float>)
        read = info->readFloatData(name, &value, 1);
    else
        read = info->readIntData(name, &value, 1);
    return read ? std::max(value, T {}) : T {};
}

} // namespace

void LumfRepresentationNode::setVersion(const LumfVersion& version, bool propagate, bool updateFile)
{
    const std::string name = getVersionDatasetName();
    if (version != noVersion)
        writeInt3Data(name.c_str(), version.major, version.minor, version.revision);
    else
        removeData(name);
    if (propagate) {
        if (LumfRepresentationNode* enclosing = findEnclosingRepresentationNode())
            enclosing->setVersion(std::max(version, enclosing->getVersion()), true, false);
    }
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
    return infoSize<float>(*this, "WidthMM");
}

float LumfRepresentationNode::getHeightMM() const
{
    return infoSize<float>(*this, "HeightMM");
}

int LumfRepresentationNode::getWidthPixel() const
{
    return infoSize<std::int32_t>(*this, "WidthPixel");
}

int LumfRepresentationNode::getHeightPixel() const
{
    return infoSize<std::int32_t>(*this, "HeightPixel");
}

bool LumfRepresentationNode::isSpatiallyVarying() const
{
    // Only resource lookup operators with a size make a representation vary,
    // and their sizes are not read yet.
    return false;
}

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
    // of it. From there on it takes a spectral resource, and resources are
    // not looked at yet: no representation qualifies so far.
    const unsigned int displacementFilterFeature = 10;
    LumfVersion spectralSince = getMinimumVersionForFeature(displacementFilterFeature);
    spectralSince.revision = 0;
    if (getVersion() < spectralSince)
        return false;
    return false;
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
    if (LumfRepresentationNode* resolved = target())
        resolved->setVersion(version, propagate, updateFile);
}

LumfVersion LumfRepresentationLookupNode::getVersion() const
{
    const LumfRepresentationNode* resolved = target();
    return resolved ? resolved->getVersion() : noVersion;
}

} // namespace lumf
