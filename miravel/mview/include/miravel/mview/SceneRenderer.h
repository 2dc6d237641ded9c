#pragma once

#include <miravel/mview/Matrix3.h>

#include <array>
#include <memory>
#include <string>

namespace MIRAVEL::utils {
class ProgressListener;
}

namespace MIRAVEL::mview {

class Camera;
class CubeMapTexture;
class Scene;

/// Renders a scene into host memory, away from the views.
class SceneRenderer {
public:
    virtual ~SceneRenderer() = default;

    /// Renders the six faces seen from `centre` into `cubeMap` (faces of
    /// width x height with `channels` channels), converted to the light
    /// space of the scene's environment.
    virtual void renderCubeMap(Scene& scene, const std::array<float, 3>& centre,
        CubeMapTexture& cubeMap, int width, int height, int channels,
        const std::shared_ptr<utils::ProgressListener>& progress)
        = 0;
    /// Fills `buffer` with width x height x channels floats of linear HDR
    /// render-space values, top row first.
    virtual void renderToImage(Scene& scene, const Camera& camera, float* buffer, int width,
        int height, int channels, const std::shared_ptr<utils::ProgressListener>& progress)
        = 0;
    virtual std::wstring getName() const = 0;
    /// The render colour space: render RGB to XYZ for row vectors.
    virtual Matrix3f getColorMatrix() const = 0;
};

} // namespace MIRAVEL::mview
