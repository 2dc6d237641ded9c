#pragma once

#include <miravel/mview/Camera.h>
#include <miravel/mview/OpenGLSceneRenderer.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>

#include <ov/image/Image.h>

#include <cmath>
#include <cstdint>

namespace MIRAVEL::mview::test {

/// The camera of the drawing tests: at (0, 0, 10) looking straight down at
/// the plane z = 0, of which it sees from -`halfWidth` to `halfWidth` on
/// both axes.
inline Camera cameraLookingDown(float halfWidth = 2.0f)
{
    Camera camera;
    camera.position = { 0.0f, 0.0f, 10.0f };
    camera.viewDirection = { 0.0f, 0.0f, -1.0f };
    camera.upVector = { 0.0f, 1.0f, 0.0f };
    camera.rightVector = { 1.0f, 0.0f, 0.0f };
    camera.nearDistance = 1.0f;
    camera.farDistance = 100.0f;
    camera.horizontalFov = camera.verticalFov = 2.0f * std::atan(halfWidth / 10.0f);
    return camera;
}

/// `scene` drawn through cameraLookingDown into a picture of `pixels` x
/// `pixels` RGB values, lit by its own lights only (no environment light)
/// and drawn with `settings` otherwise; the scene is cleared afterwards
/// (in the current GL context).
inline ov::Image<float> drawLookingDown(Scene& scene, RenderSettings settings, int pixels)
{
    settings.environmentLighting = false;
    settings.numEnvironmentLights = 0;
    OpenGLSceneRenderer renderer;
    renderer.init(settings);
    const auto side = static_cast<std::uint64_t>(pixels);
    ov::Image<float> image(side, side, 1, 3);
    renderer.renderToImage(scene, cameraLookingDown(), image.getData(), pixels, pixels, 3, nullptr);
    scene.clear(false);
    return image;
}

} // namespace MIRAVEL::mview::test
