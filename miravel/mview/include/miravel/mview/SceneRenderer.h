#pragma once

#include <miravel/mview/Matrix3.h>

#include <memory>
#include <string>

namespace MIRAVEL::utils {
class ProgressListener;
}

namespace MIRAVEL::mview {

class Camera;
class Scene;

/// Renders a scene into host memory, away from the views.
class SceneRenderer {
public:
    virtual ~SceneRenderer() = default;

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
