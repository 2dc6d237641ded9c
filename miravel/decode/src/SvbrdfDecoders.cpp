#include <miravel/decode/SvbrdfDecoders.h>

#include <lumf/NodePaths.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceOperatorNodes.h>

namespace MIRAVEL::decode {

// Loads answer false until the SVBRDF model and the layered representation
// reader are built: no decoder is handed out half made.

void SvbrdfCPUBase::evaluateBrdf(
    float* values, float* alpha, const float*, const float*, const float*, const float*) const
{
    fillFloats(values, m_channelCount, 0.0f);
    if (alpha)
        *alpha = 1.0f;
}

void SvbrdfCPUBase::getDefaultBrdfTableResolution(
    int& viewTheta, int& viewPhi, int& halfTheta, int& halfPhi, int& samples) const
{
    viewTheta = 16;
    viewPhi = 16;
    halfTheta = 128;
    halfPhi = 16;
    samples = 1;
}

bool SvbrdfCPUBase::supportsRepresentationNode(const lumf::LumfRepresentationNode* node) const
{
    if (!node)
        return false;
    const lumf::RepresentationClass found = lumf::getRepresentationClass(*node, true);
    return found == lumf::RepresentationClass::SVBRDF
        || found == lumf::RepresentationClass::EnergyPreservingSVBRDF;
}

bool SvbrdfCPUBase::createFromRepresentationNode(lumf::LumfRepresentationNode*, const ColorSpecPtr&,
    const lumf::ImageOrigin&, ov::ProgressListener*)
{
    return false;
}

bool TransmissiveLayeredCPU::supportsRepresentationNode(
    const lumf::LumfRepresentationNode* node) const
{
    if (!node
        || lumf::getRepresentationClass(*node, true)
            != lumf::RepresentationClass::TransmissiveLayered)
        return false;
    const lumf::LumfBaseNode* layering = dynamic_cast<const lumf::LumfLayeringOperatorNode*>(node);
    if (!layering)
        layering = lumf::findFirstLayeringOperator(*node);
    if (!layering)
        return false;
    const auto* operands = lumf::getOperandsNode(*layering);
    const std::uint64_t count = operands ? operands->getNumChildren() : 0;
    if (count == 0)
        return false;
    return SvbrdfCPUBase::supportsRepresentationNode(
        lumf::getRepresentationByIndex(operands, count - 1));
}

bool SvbrdfTextures::loadFromRepresentationNode(lumf::LumfRepresentationNode*, const ColorSpecPtr&,
    const lumf::ImageOrigin&, int shaderTarget, ov::ProgressListener*)
{
    m_shaderTarget = shaderTarget;
    return false;
}

bool SvbsdfTextures::loadFromRepresentationNode(lumf::LumfRepresentationNode*, const ColorSpecPtr&,
    const lumf::ImageOrigin&, int shaderTarget, ov::ProgressListener*)
{
    m_shaderTarget = shaderTarget;
    return false;
}

bool TransmissiveLayeredTextures::loadFromRepresentationNode(lumf::LumfRepresentationNode*,
    const ColorSpecPtr&, const lumf::ImageOrigin&, int shaderTarget, ov::ProgressListener*)
{
    m_shaderTarget = shaderTarget;
    return false;
}

void LayeredCPU::evaluateBrdf(
    float* values, float* alpha, const float*, const float*, const float*, const float*) const
{
    fillFloats(values, m_channelCount, 0.0f);
    if (alpha)
        *alpha = 1.0f;
}

bool LayeredCPU::supportsRepresentationNode(const lumf::LumfRepresentationNode* node) const
{
    return dynamic_cast<const lumf::LumfLayeredNode*>(node) != nullptr;
}

bool LayeredCPU::createFromRepresentationNode(lumf::LumfRepresentationNode*, const ColorSpecPtr&,
    const lumf::ImageOrigin&, ov::ProgressListener*)
{
    return false;
}

} // namespace MIRAVEL::decode
