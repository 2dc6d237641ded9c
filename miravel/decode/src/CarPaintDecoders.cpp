#include <miravel/decode/CarPaintDecoders.h>

#include <lumf/LumfVersion.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>

namespace MIRAVEL::decode {

// The second generation's texture load answers false until its textures are built: no decoder
// is handed out half made.

bool Cpa2Textures::loadFromRepresentationNode(lumf::LumfRepresentationNode*, const ColorSpecPtr&,
    const lumf::ImageOrigin&, int shaderTarget, ov::ProgressListener*)
{
    m_shaderTarget = shaderTarget;
    return false;
}

} // namespace MIRAVEL::decode
