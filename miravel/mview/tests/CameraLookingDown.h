#pragma once

#include <miravel/mview/Camera.h>

#include <cmath>

namespace MIRAVEL::mview::test {

/// The camera of the drawing tests: at (0, 0, 10) looking straight down at
/// the plane z = 0, of which it sees 4 x 4 around the origin.
inline Camera cameraLookingDown()
{
    Camera camera;
    camera.position = { 0.0f, 0.0f, 10.0f };
    camera.viewDirection = { 0.0f, 0.0f, -1.0f };
    camera.upVector = { 0.0f, 1.0f, 0.0f };
    camera.rightVector = { 1.0f, 0.0f, 0.0f };
    camera.nearDistance = 1.0f;
    camera.farDistance = 100.0f;
    camera.horizontalFov = camera.verticalFov = 2.0f * std::atan(0.2f);
    return camera;
}

} // namespace MIRAVEL::mview::test
