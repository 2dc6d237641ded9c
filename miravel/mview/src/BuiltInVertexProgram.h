#pragma once

namespace MIRAVEL::mview {

/// The vertex program every built-in material shares; the generator puts
/// the version line and the stage defines (USE_TESS, USE_GEOM,
/// USE_VERTEX_DISPLACEMENT) in front.
extern const char* const kBuiltInVertexProgram;

} // namespace MIRAVEL::mview
