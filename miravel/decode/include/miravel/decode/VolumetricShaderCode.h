#pragma once

#include <string>

namespace MIRAVEL::decode {

/// The volumetric model's GLSL; begins "#line 1 2 // -- volumetric_glsl_lumf"
/// and ends with a line feed.
const std::string& volumetricShaderText();

} // namespace MIRAVEL::decode
