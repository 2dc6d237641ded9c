#pragma once

#include <string>

namespace MIRAVEL::decode {

/// The GLSL text every shading decoder appends after its model code: the
/// clear coat over the material, the light loops over the scene's lights and
/// the final colour and opacity, as `shade_btf`. It starts with the marker
/// line "#line 1 3 // -- btf_main_lumf" and holds no main function. The
/// model code before it supplies viewdata, precalcViewData and the rendering
/// integral; the renderer's prelude before that supplies the light records
/// and helpers.
const std::string& commonFragmentShaderCode();

} // namespace MIRAVEL::decode
