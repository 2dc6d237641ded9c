#pragma once

#include <string>

// The GLSL shading models of both car-paint generations, compiled in from
// the text files beside the sources. Each defines `shade_btf` and reads the
// renderer's common prelude and light code.

namespace MIRAVEL::decode {

/// The first generation's model; begins "#line 1 2 // -- carpaint_lumf".
const std::string& carPaintShaderText();
/// The second generation's model; begins "#line 1 2 // -- cpa2_lumf".
const std::string& carPaint2ShaderText();

} // namespace MIRAVEL::decode
