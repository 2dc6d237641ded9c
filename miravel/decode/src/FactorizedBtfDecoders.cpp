#include <miravel/decode/FactorizedBtfDecoders.h>

#include "FactorizedBtfShaders.h"

#include <miravel/decode/CommonFragmentShader.h>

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

namespace {

std::string sqrtYDefine(const lumf::ColorEncodingVariant& encoding)
{
    return encoding.isSet() ? "#define GAMMA_INV2\n" : "";
}

} // namespace

// Only the renderer's target has model code; the embedded target's model
// code is not part of this program, so it gets the prelude alone.
std::string DfmfTextures::getShaderCode() const
{
    if (getShaderTarget() == ID_IOS)
        return "#define NUM_POINT_LIGHTS 1\n#define NUM_DIR_LIGHTS   0\nprecision mediump float;\n";
    if (getShaderTarget() != ID_MIRAVEL_GLSL)
        return std::string();
    return std::string("#define USE_PMAP\n") + (useSynthLookup ? "#define USE_SYNTH_LOOKUP\n" : "")
        + sqrtYDefine(getColorEncoding()) + dfmfModelShaderCode() + commonFragmentShaderCode();
}

std::string DpvfTextures::getShaderCode() const
{
    if (getShaderTarget() != ID_MIRAVEL_GLSL)
        return std::string();
    return sqrtYDefine(getColorEncoding()) + dpvfModelShaderCode() + commonFragmentShaderCode();
}

} // namespace MIRAVEL::decode
