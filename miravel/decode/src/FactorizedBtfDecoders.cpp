#include <miravel/decode/FactorizedBtfDecoders.h>

#include <lumf/node/RepresentationNodes.h>

namespace MIRAVEL::decode {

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

// The texture loads answer false until the GPU side is built: no decoder is
// handed out half made.
bool FactorizedBtfTextures::loadFromRepresentationNode(lumf::LumfRepresentationNode*,
    const ColorSpecPtr&, const lumf::ImageOrigin&, int shaderTarget, ov::ProgressListener*)
{
    m_shaderTarget = shaderTarget;
    return false;
}

} // namespace MIRAVEL::decode
