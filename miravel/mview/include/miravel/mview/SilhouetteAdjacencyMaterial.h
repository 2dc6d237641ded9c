#pragma once

#include <miravel/mview/GLSLMaterial.h>

#include <array>

namespace MIRAVEL::mview {

/// Draws the silhouette edges of a mesh drawn as triangles with adjacency as
/// screen-space bands of constant width in one colour: a geometry stage
/// keeps the edges between a front- and a back-facing triangle.
class SilhouetteAdjacencyMaterial final : public GLSLMaterial {
public:
    SilhouetteAdjacencyMaterial();

    /// A new one with the defaults: nothing is copied.
    std::shared_ptr<Material> clone() const override;
    /// Throws std::runtime_error: the material has no CPU evaluation.
    void evaluate(float* colorOut, float* alphaOut, const std::array<float, 3>& viewDirection,
        const std::array<float, 3>& lightDirection, const std::array<float, 2>& texCoord,
        int flags) const override;

    void prepareGL(const RenderSettings& settings, Scene& scene) override;
    /// The program's uniforms, the half width and the colour; nothing
    /// before the first preparation.
    void activate(
        const SceneObject* object, Scene& scene, const Camera& camera, int& textureUnit) override;

    std::string getFragmentShaderSource(const RenderSettings& settings, Scene* scene) override;
    std::string getGeometryShaderSource(const RenderSettings& settings, Scene* scene) override;

    /// "v_silhouette_color".
    std::array<float, 4> silhouetteColor { 1.0f, 1.0f, 0.0f, 1.0f };
    /// "f_silhouette_half_width".
    float silhouetteHalfWidth = 2.3f;
};

} // namespace MIRAVEL::mview
