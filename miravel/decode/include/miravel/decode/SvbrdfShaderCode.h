#pragma once

#include <string>

namespace MIRAVEL::decode {

/// The SVBRDF model's GLSL text, starting "#line 1 2 // -- svbrdf_glsl_lumf":
/// per-texel parameters through the generated PARAM_ macros and
/// readBrdfParams, the view set-up, the rendering integral of explicit
/// lights and the prefiltered-environment approximation of every lobe
/// family. The generated defines come before it, the common material
/// fragment shader after it.
const std::string& svbrdfModelShaderCode();

/// The SVBRDF shadow pass, starting "// shadertype=glsl" and "#line 3 2 //
/// -- svbrdf_glsl_lumf_shadow": it writes no colour and, with HAS_ALPHA,
/// discards texels of opacity below 0.1.
const std::string& svbrdfShadowShaderCode();

} // namespace MIRAVEL::decode
