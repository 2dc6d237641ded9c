#pragma once

#include <string>

namespace MIRAVEL::legacy::btfdecode {

/// Put in front of a decoder's desktop code by a program that already holds
/// the scene renderer's common fragment prelude and lighting declarations:
/// the legacy texts then leave out their own copies of the prelude, the
/// output, the light and spherical-harmonics uniforms and the camera centre.
inline constexpr const char* kRendererPreludeDefine = "#define HAS_RENDERER_PRELUDE\n";

/// The GLSL prelude every legacy decoder's desktop code starts with:
/// mathematical helpers, parabolic maps, frames, Fresnel terms, the YUV
/// conversions, the colour-space uniforms and the fragment inputs.
const std::string& legacyShaderPrelude();

/// The main part shared by the factorised and SVBRDF decoders: defines
/// shade_btf() over the lights of the program, given the body's viewdata,
/// precalcViewData and btf.
const std::string& legacyBtfMain();

/// The two bodies of the factorised per-band decoder, without and with a
/// tile synthesis map.
const std::string& dfmfShaderBody(bool synthMap);

/// The body of the per-view factorised decoder.
const std::string& pvfShaderBody();

/// The body of the SVBRDF decoder: its analytic models and shadow terms,
/// selected by the MODEL, SHADOWMODEL and GLOBAL_CHROMA defines.
const std::string& svbrdfShaderBody();

/// The car-paint decoder's main part: its lobes, colour table, flake BTF
/// and shade_btf() over the lights of the program.
const std::string& carPaintShaderMain();

} // namespace MIRAVEL::legacy::btfdecode
