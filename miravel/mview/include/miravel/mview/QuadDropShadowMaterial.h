#pragma once

#include <miravel/mview/DiffuseMaterial.h>

#include <array>
#include <memory>

namespace MIRAVEL::mview {

/// A diffuse floor quad that receives one soft rectangular drop shadow of
/// everything else in the scene: at every activation the other objects'
/// bounding-box corners are reduced to the rectangle of their two main
/// directions, and the program darkens the quad where the way to a light
/// crosses it. Its clones are plain diffuse materials. Used under the
/// scene's mutex or by one thread.
class QuadDropShadowMaterial final : public DiffuseMaterial {
public:
    ~QuadDropShadowMaterial() override;
    static std::shared_ptr<QuadDropShadowMaterial> create();

    /// Width of the soft border over the rectangle's first edge.
    float borderRatio = 0.5f;
    /// Darkening in the fully shadowed core ("f_max").
    float maxShadow = 1.0f;

    /// The shadow rectangle: a corner and its two edges in world space.
    struct Rectangle {
        std::array<float, 3> point { 0.0f, 0.0f, 0.0f };
        std::array<float, 3> dirX { 1.0f, 0.0f, 0.0f };
        std::array<float, 3> dirY { 0.0f, 1.0f, 0.0f };
        /// False when no object casts: the default rectangle, no darkening.
        bool hasCasters = false;
    };
    /// The rectangle spanned by the largest and second-largest spread of
    /// the transformed box corners of every object whose material is no
    /// drop-shadow material, over their centroid.
    static Rectangle shadowRectangle(const Scene& scene);

    /// The diffuse block, then maxShadow and borderRatio.
    void write(std::ostream& stream, utils::ProgressListener* progress) override;
    void read(std::istream& stream, utils::ProgressListener* progress, bool skipData,
        int options) override;
    /// The diffuse uniforms, "v_albedo_div_pi" (the average albedo over
    /// pi), then the scene's rectangle: "v_point", "v_dir_x", "v_dir_y",
    /// "f_max", "v_border_ratio"; with casters the rectangle also goes to
    /// stdout as "x y z; x y z; x y z".
    void activate(
        const SceneObject* object, Scene& scene, const Camera& camera, int& textureUnit) override;

    std::string getFragmentShaderSource(const RenderSettings& settings, Scene* scene) override;
};

} // namespace MIRAVEL::mview
