#include <miravel/decode/CarPaintDecoders.h>

#include <lumf/LumfVersion.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>

namespace MIRAVEL::decode {

// The texture loads answer false until their textures are built: no decoder
// is handed out half made.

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
