#pragma once

#include <miravel/mview/ShadowMap.h>

#include <array>
#include <vector>

namespace MIRAVEL::mview {

class GLSLShader;
class GLSLShaderProgram;
class Material;

/// Hands a shadow pass the program to draw a material with: the material's
/// variant for the light kind, completed and linked on first use, made
/// current with the pass's matrices set. Works on any material with GLSL.
class ShadowProgramBinder {
public:
    /// `lightKind`: 0 point, 1 spot, 4 directional (the program variant).
    /// `depthFragment` is attached to variants without a fragment stage,
    /// `geometry` (may be null) to variants without a geometry stage. Both
    /// are owned by the technique and outlive the binder.
    ShadowProgramBinder(int lightKind, GLSLShader& depthFragment, GLSLShader* geometry);

    /// Throws std::invalid_argument "No GLSL material" for a material
    /// without GLSL; link failures pass on.
    GLSLShaderProgram& operator()(Material& material) const;

    /// "v4_center_of_proj".
    std::array<float, 4> centerOfProjection { 0, 0, 0, 1 };
    /// "m44_mvp": world to the light's clip space (row-major).
    ShadowMatrix mvp { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    /// "m44_faces_mvp": the six cube faces' matrices; empty for other kinds.
    std::vector<ShadowMatrix> faceMatrices;

private:
    int m_lightKind;
    GLSLShader* m_depthFragment;
    GLSLShader* m_geometry;
};

} // namespace MIRAVEL::mview
