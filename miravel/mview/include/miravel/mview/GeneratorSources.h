#pragma once

namespace MIRAVEL::mview {

/// The fixed GLSL texts of the program generator, without a version line:
/// the generator (and the transparency resolve, for the prelude) writes
/// "#version" and the defines in front of them.

/// Tessellation control: patches of 3, levels from the projected edge
/// lengths and the contour, limited by TESS_FIXED_MAX.
extern const char* const kTessControlBody;
/// Tessellation evaluation: barycentric interpolation and displacement
/// along the normal.
extern const char* const kTessEvaluationBody;
/// The common fragment prelude: constants, inputs and outputs, samplers,
/// utility, colour and environment functions and the surfel.
extern const char* const kCommonFragmentPrelude;

} // namespace MIRAVEL::mview
