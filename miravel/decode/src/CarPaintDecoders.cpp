#include <miravel/decode/CarPaintDecoders.h>

#include <lumf/LumfVersion.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>

namespace MIRAVEL::decode {

// Loads answer false until the car-paint models are built: no decoder is
// handed out half made.

void CarPaintCPU::evaluateBrdf(
    float* values, float* alpha, const float*, const float*, const float*, const float*) const
{
    fillFloats(values, m_channelCount, 0.0f);
    if (alpha)
        *alpha = 1.0f;
}

void CarPaintCPU::getDefaultBrdfTableResolution(
    int& viewTheta, int& viewPhi, int& halfTheta, int& halfPhi, int& samples) const
{
    viewTheta = 16;
    viewPhi = 16;
    halfTheta = 128;
    halfPhi = 16;
    samples = 1;
}

bool CarPaintCPU::supportsRepresentationNode(const lumf::LumfRepresentationNode* node) const
{
    return dynamic_cast<const lumf::LumfCarpaintNode*>(node) != nullptr;
}

bool CarPaintCPU::createFromRepresentationNode(lumf::LumfRepresentationNode*, const ColorSpecPtr&,
    const lumf::ImageOrigin&, ov::ProgressListener*)
{
    return false;
}

void Cpa2CPU::evaluateBrdf(
    float* values, float* alpha, const float*, const float*, const float*, const float*) const
{
    fillFloats(values, m_channelCount, 0.0f);
    if (alpha)
        *alpha = 1.0f;
}

void Cpa2CPU::getDefaultBrdfTableResolution(
    int& viewTheta, int& viewPhi, int& halfTheta, int& halfPhi, int& samples) const
{
    viewTheta = 16;
    viewPhi = 16;
    halfTheta = 128;
    halfPhi = 16;
    samples = 1;
}

bool Cpa2CPU::supportsRepresentationNode(const lumf::LumfRepresentationNode* node) const
{
    if (!node || lumf::getRepresentationClass(*node, true) != lumf::RepresentationClass::CarPaint2)
        return false;
    return !(node->getVersion() < lumf::LumfVersion { 1, 1, 0 });
}

bool Cpa2CPU::createFromRepresentationNode(lumf::LumfRepresentationNode*, const ColorSpecPtr&,
    const lumf::ImageOrigin&, ov::ProgressListener*)
{
    return false;
}

bool CarPaintTextures::loadFromRepresentationNode(lumf::LumfRepresentationNode*,
    const ColorSpecPtr&, const lumf::ImageOrigin&, int shaderTarget, ov::ProgressListener*)
{
    m_shaderTarget = shaderTarget;
    return false;
}

bool Cpa2Textures::loadFromRepresentationNode(lumf::LumfRepresentationNode*, const ColorSpecPtr&,
    const lumf::ImageOrigin&, int shaderTarget, ov::ProgressListener*)
{
    m_shaderTarget = shaderTarget;
    return false;
}

} // namespace MIRAVEL::decode
