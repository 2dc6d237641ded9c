// The viewer camera and its conversion to and from the renderer's camera.
#include <ViewerLibrary/View/Basics/CameraConversion.h>
#include <ViewerLibrary/View/Basics/ExtendedCamera.h>

#include <miravel/mview/Camera.h>

#include <QVariant>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Libraries::ViewerLibrary::View::Basics;

namespace {

// Radians in one degree: multiplying turns degrees into radians, dividing turns them back. 45
// degrees become about 0.7854.
constexpr double kDegree = std::numbers::pi / 180.0;

} // namespace

// The far plane lies at five times the scene size, so size 2 gives 10. Before a size is set it
// stands at 25000. The near plane stays at 1 in both cases.
TEST(ExtendedCamera, FarPlaneFollowsTheSceneSize)
{
    ExtendedCamera camera;
    EXPECT_EQ(camera.zFar(), 25000.0);
    EXPECT_EQ(camera.zNear(), 1.0);
    camera.setSceneSize(2.0f);
    EXPECT_EQ(camera.zFar(), 10.0);
    EXPECT_EQ(camera.zNear(), 1.0);
    // Through the base class, as libQGLViewer calls it.
    const qglviewer::Camera& base = camera;
    // Holds only if zFar overrides the virtual method of the base. A method that merely hid it
    // would pass the checks above and fail here.
    EXPECT_EQ(base.zFar(), 10.0);
}

// The viewer's angle is the vertical one, and the horizontal one follows as 2 * atan(tan(vertical
// / 2) * width / height). For 1920 x 1080 that is tan(22.5 degrees) = 0.4142, times 1.7778 =
// 0.7364, whose arc tangent doubled is 72.73 degrees. The portrait case gives about 26.23 degrees.
TEST(CameraConversion, FieldsOfViewFollowTheScreen)
{
    struct Case {
        int width, height;
        double horizontalDegrees;
    };
    const Case cases[] = {
        { 1920, 1080, 72.7344 },
        { 1000, 1000, 45.0 },
        { 1080, 1920, 2.0 * std::atan(std::tan(22.5 * kDegree) * 1080.0 / 1920.0) / kDegree },
    };
    for (const Case& c : cases) {
        ExtendedCamera viewer;
        viewer.setScreenWidthAndHeight(c.width, c.height);
        viewer.setFieldOfView(45.0 * kDegree);
        MIRAVEL::mview::Camera renderer;
        toRendererCamera(viewer, renderer);
        EXPECT_NEAR(renderer.horizontalFov / kDegree, c.horizontalDegrees, 0.001)
            << c.width << " x " << c.height;
        EXPECT_NEAR(renderer.verticalFov / kDegree, 45.0, 1e-4);
        EXPECT_EQ(renderer.getViewportWidth(), c.width);
        EXPECT_EQ(renderer.getViewportHeight(), c.height);
    }
}

TEST(CameraConversion, PlacementPlanesStereoFilmAndPivotAreTakenOver)
{
    ExtendedCamera viewer;
    viewer.setScreenWidthAndHeight(800, 600);
    viewer.setSceneSize(40.0f);
    viewer.setPosition(qglviewer::Vec(1.0, 2.0, 3.0));
    // The point looked at lies ten units straight along negative z, so the expected axes are
    // simple: view (0, 0, -1), up (0, 1, 0) and right (1, 0, 0).
    viewer.lookAt(qglviewer::Vec(1.0, 2.0, -7.0));
    viewer.setIODistance(0.07);
    viewer.setPhysicalScreenWidth(0.6);
    viewer.setPivotPoint(qglviewer::Vec(0.5, -0.5, 2.0));
    viewer.setProperty("filmWidth", 36.0);
    // Given as text while filmWidth is a number: the conversion has to accept a property that
    // QVariant can turn into a number.
    viewer.setProperty("focalLength", QStringLiteral("50"));

    MIRAVEL::mview::Camera renderer;
    toRendererCamera(viewer, renderer);
    EXPECT_FLOAT_EQ(renderer.position[2], 3.0f);
    EXPECT_NEAR(renderer.viewDirection[2], -1.0f, 1e-6f);
    EXPECT_NEAR(renderer.upVector[1], 1.0f, 1e-6f);
    EXPECT_NEAR(renderer.rightVector[0], 1.0f, 1e-6f);
    EXPECT_EQ(renderer.nearDistance, 1.0f);
    // Five times the scene size of 40 set above.
    EXPECT_EQ(renderer.farDistance, 200.0f);
    EXPECT_FLOAT_EQ(renderer.interOcularDistance, 0.07f);
    EXPECT_FLOAT_EQ(renderer.physicalScreenWidth, 0.6f);
    EXPECT_EQ(renderer.filmWidth, 36.0f);
    EXPECT_EQ(renderer.filmHeight, 0.0f) << "an unset property gives 0";
    EXPECT_EQ(renderer.focalLength, 50.0f);
    EXPECT_FLOAT_EQ(renderer.focusPoint[0], 0.5f);
    EXPECT_FLOAT_EQ(renderer.focusPoint[2], 2.0f);
}

// Looks straight down from height 5 with up along negative z. The right vector has to fit the
// other two: view cross up is (0, -1, 0) x (0, 0, -1) = (1, 0, 0).
TEST(CameraConversion, RendererCameraAppliesBack)
{
    MIRAVEL::mview::Camera renderer;
    renderer.position = { 0.0f, 5.0f, 0.0f };
    renderer.viewDirection = { 0.0f, -1.0f, 0.0f };
    renderer.upVector = { 0.0f, 0.0f, -1.0f };
    renderer.rightVector = { 1.0f, 0.0f, 0.0f };
    renderer.verticalFov = 0.5f;
    renderer.interOcularDistance = 0.05f;
    renderer.physicalScreenWidth = 0.4f;

    ExtendedCamera viewer;
    viewer.setScreenWidthAndHeight(640, 480);
    applyRendererCamera(renderer, viewer);
    EXPECT_NEAR(viewer.position().y, 5.0, 1e-6);
    EXPECT_NEAR(viewer.viewDirection().y, -1.0, 1e-6);
    EXPECT_NEAR(viewer.upVector().z, -1.0, 1e-6);
    // Both sides hold the vertical angle in radians, so 0.5 passes through without conversion.
    EXPECT_NEAR(viewer.fieldOfView(), 0.5, 1e-6);
    EXPECT_NEAR(viewer.IODistance(), 0.05, 1e-6);

    // The way back shows that the viewer kept the whole orientation, including the right vector,
    // which is not read from the viewer directly above. The tolerance leaves room for float values
    // passing through the viewer's doubles.
    MIRAVEL::mview::Camera again;
    toRendererCamera(viewer, again);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(again.position[i], renderer.position[i], 1e-5f);
        EXPECT_NEAR(again.upVector[i], renderer.upVector[i], 1e-5f);
        EXPECT_NEAR(again.rightVector[i], renderer.rightVector[i], 1e-5f);
    }
}
