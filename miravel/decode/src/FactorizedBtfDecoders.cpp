#include <miravel/decode/FactorizedBtfDecoders.h>

#include <lumf/node/RepresentationNodes.h>

namespace MIRAVEL::decode {

// Loads answer false until the factorised model is built: no decoder is
// handed out half made.

const std::string& dfmfTypeKey()
{
    static const std::string key = std::string("com.orvane.") + "Dfmf";
    return key;
}

const std::string& dpvfTypeKey()
{
    static const std::string key = std::string("com.orvane.") + "Dpvf";
    return key;
}

void DfmfCPU::evaluateBrdf(
    float* values, float* alpha, const float*, const float*, const float*, const float*) const
{
    fillFloats(values, m_channelCount, 0.0f);
    if (alpha)
        *alpha = 1.0f;
}

bool DfmfCPU::supportsRepresentationNode(const lumf::LumfRepresentationNode* node) const
{
    return dynamic_cast<const lumf::LumfDfmfNode*>(node) != nullptr;
}

bool DfmfCPU::createFromRepresentationNode(lumf::LumfRepresentationNode*, const ColorSpecPtr&,
    const lumf::ImageOrigin&, ov::ProgressListener*)
{
    return false;
}

void DpvfCPU::evaluateBrdf(
    float* values, float* alpha, const float*, const float*, const float*, const float*) const
{
    fillFloats(values, m_channelCount, 0.0f);
    if (alpha)
        *alpha = 1.0f;
}

bool DpvfCPU::supportsRepresentationNode(const lumf::LumfRepresentationNode* node) const
{
    return dynamic_cast<const lumf::LumfDpvfNode*>(node) != nullptr;
}

bool DpvfCPU::createFromRepresentationNode(lumf::LumfRepresentationNode*, const ColorSpecPtr&,
    const lumf::ImageOrigin&, ov::ProgressListener*)
{
    return false;
}

bool FactorizedBtfTextures::loadFromRepresentationNode(lumf::LumfRepresentationNode*,
    const ColorSpecPtr&, const lumf::ImageOrigin&, int shaderTarget, ov::ProgressListener*)
{
    m_shaderTarget = shaderTarget;
    return false;
}

} // namespace MIRAVEL::decode
