/*
 * Checks the camera's matrices, framing and pixel rays against values worked out by hand. Most
 * cases start from a camera looking down the negative z axis, so each expected entry follows from
 * a single distance or angle. Matrices are row-major: the translation sits in entries 3, 7 and 11.
 * Field of view and screen rectangle are two separate ways to define the projection, chosen by
 * useScreen.
 */
#include <miravel/mview/Camera.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace MIRAVEL::mview {
namespace {

// Sets only position and axes; fields of view, clip distances and viewport stay at their defaults
// until a test sets them.
Camera lookingDownZ(const CameraVector& position)
{
    Camera camera;
    camera.position = position;
    camera.viewDirection = { 0.0f, 0.0f, -1.0f };
    camera.upVector = { 0.0f, 1.0f, 0.0f };
    camera.rightVector = { 1.0f, 0.0f, 0.0f };
    return camera;
}

// An eye at z = 5 gives a translation of -5 in entry 11. With the first argument true both
// matrices throw for this camera, whereas the camera with a screen rectangle further down answers
// the same call.
TEST(Cameras, ViewMatrixMovesTheEyeToTheOrigin)
{
    const Camera camera = lookingDownZ({ 0.0f, 0.0f, 5.0f });
    const CameraMatrix view = camera.getViewMatrix(false, 0);
    EXPECT_EQ(view[3], 0.0f);
    EXPECT_EQ(view[7], 0.0f);
    EXPECT_EQ(view[11], -5.0f);
    EXPECT_EQ(view[15], 1.0f);
    EXPECT_THROW(camera.getViewMatrix(true, 0), std::runtime_error);
    EXPECT_THROW(camera.getProjectionMatrix(true, 0), std::runtime_error);
}

// With tan(45 degrees) = 1 the vertical scale is 1, and the 200 x 100 viewport halves the
// horizontal one. The depth entries are -(10 + 1) / (10 - 1) = -1.2222 and -2 * 10 * 1 / (10 - 1)
// = -2.2222.
TEST(Cameras, ProjectionFollowsTheVerticalFieldOfViewAndTheAspect)
{
    Camera camera = lookingDownZ({});
    camera.verticalFov = float(M_PI / 2);
    camera.setViewport(200, 100);
    camera.nearDistance = 1.0f;
    camera.farDistance = 10.0f;
    const CameraMatrix p = camera.getProjectionMatrix(false, 0);
    EXPECT_NEAR(p[0], 0.5f, 1e-6f);
    EXPECT_NEAR(p[5], 1.0f, 1e-6f);
    EXPECT_NEAR(p[10], -1.2222222f, 1e-6f);
    EXPECT_NEAR(p[11], -2.2222222f, 1e-6f);
    EXPECT_EQ(p[14], -1.0f);
    EXPECT_EQ(p[15], 0.0f);
}

// The rectangle is 2 wide and 1 high, but the viewport is square, so the width decides: 2 * atan(1
// / 10) = 0.19934 for both angles. A film of 24 then needs a focal length of 24 / (2 * 0.1) = 120.
TEST(Cameras, LookAtScreenKeepsTheWholeRectangleInView)
{
    Camera camera;
    const float vertical = camera.lookAtScreen(
        { 0.0f, 0.0f, 0.0f }, { 2.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 0.0f }, 10.0f, 1000.0f, 100, 100);
    EXPECT_NEAR(vertical, 0.1993373f, 1e-6f);
    EXPECT_NEAR(camera.horizontalFov, 0.1993373f, 1e-6f);
    EXPECT_NEAR(camera.verticalFov, 0.1993373f, 1e-6f);
    EXPECT_NEAR(camera.focalLength, 120.0f, 1e-3f);
    EXPECT_NEAR(camera.filmWidth, 24.0f, 1e-4f);
    EXPECT_NEAR(camera.filmHeight, 24.0f, 1e-4f);
    EXPECT_EQ(camera.position, (CameraVector { 0.0f, 0.0f, 10.0f }));
    EXPECT_EQ(camera.viewDirection, (CameraVector { -0.0f, -0.0f, -1.0f }));
    EXPECT_EQ(camera.nearDistance, 1.0f);
    EXPECT_FALSE(camera.useScreen);

    // At distance 5 the near plane is held at 0.999 * 5 = 4.995, so it stays in front of the
    // rectangle however far the far plane is.
    camera.lookAtScreen({ 0.0f, 0.0f, 0.0f }, { 2.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 0.0f }, 5.0f,
        100000.0f, 100, 100);
    EXPECT_NEAR(camera.nearDistance, 4.995f, 1e-5f);

    // A narrow view clamps the focal length; the film shrinks instead.
    camera.lookAtScreen(
        { 0.0f, 0.0f, 0.0f }, { 0.4f, 0.0f, 0.0f }, { 0.0f, 0.4f, 0.0f }, 10.0f, 1000.0f, 100, 100);
    // An edge of 0.4 seen from 10 would need 24 / (2 * 0.02) = 600. Held at 300, the film becomes
    // 2 * 300 * 0.02 = 12 to keep the angle.
    EXPECT_EQ(camera.focalLength, 300.0f);
    EXPECT_NEAR(camera.filmHeight, 12.0f, 1e-3f);
}

// The eye is 1 away from a screen reaching from -1 to 1, so both scales are 1. The view matrix is
// the identity because the projection already contains the eye's translation; applying it in both
// would move the scene twice.
TEST(Cameras, OffAxisProjectionThroughAScreenRectangle)
{
    Camera camera = lookingDownZ({ 0.0f, 0.0f, 1.0f });
    camera.useScreen = true;
    camera.screenLowerLeft = { -1.0f, -1.0f, 0.0f };
    camera.screenLowerRight = { 1.0f, -1.0f, 0.0f };
    camera.screenUpperLeft = { -1.0f, 1.0f, 0.0f };
    camera.nearDistance = 0.1f;
    camera.farDistance = 10.0f;
    camera.setViewport(100, 100);
    const CameraMatrix p = camera.getProjectionMatrix(true, 0);
    EXPECT_NEAR(p[0], 1.0f, 1e-6f);
    EXPECT_NEAR(p[5], 1.0f, 1e-6f);
    EXPECT_NEAR(p[2], 0.0f, 1e-6f);
    // The translation by the eye is folded in: the screen plane maps to w = 1.
    EXPECT_NEAR(p[15], 1.0f, 1e-6f);
    const CameraMatrix view = camera.getViewMatrix(true, 0);
    EXPECT_EQ(view, (CameraMatrix { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 }));

    // A 2:1 viewport shrinks the screen along its up direction to 2 x 1:
    // twice the vertical scale, the horizontal one kept.
    camera.setViewport(200, 100);
    EXPECT_NEAR(camera.getProjectionMatrix(false, 0)[0], 1.0f, 1e-6f);
    EXPECT_NEAR(camera.getProjectionMatrix(false, 0)[5], 2.0f, 1e-6f);
}

// Depth 2 along the view from z = 3 lands at z = 1. Pixel y counts downwards, so y = 0 is the top.
// The ray uses both angles as set: taking the 2:1 aspect instead would give a direction along (2,
// 1, -1), not (1, 1, -1).
TEST(Cameras, UnprojectAndRaysGoThroughThePixel)
{
    Camera camera = lookingDownZ({ 1.0f, 2.0f, 3.0f });
    camera.horizontalFov = float(M_PI / 2);
    camera.verticalFov = float(M_PI / 2);
    camera.nearDistance = 0.5f;
    camera.setViewport(100, 50);
    const CameraVector centre = camera.unproject(50.0f, 25.0f, 2.0f);
    EXPECT_NEAR(centre[0], 1.0f, 1e-6f);
    EXPECT_NEAR(centre[1], 2.0f, 1e-6f);
    EXPECT_NEAR(centre[2], 1.0f, 1e-6f);
    // The top right corner: 45 degrees right and up.
    const CameraRay ray = camera.getRay(100.0f, 0.0f);
    EXPECT_NEAR(ray.direction[0], 1.0f / std::sqrt(3.0f), 1e-6f);
    EXPECT_NEAR(ray.direction[1], 1.0f / std::sqrt(3.0f), 1e-6f);
    EXPECT_NEAR(ray.direction[2], -1.0f / std::sqrt(3.0f), 1e-6f);
}

} // namespace
} // namespace MIRAVEL::mview
