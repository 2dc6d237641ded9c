/*
 * Translates between the QGLViewer camera that the user moves and the camera record that the
 * renderer reads. The two directions are not symmetric: toRendererCamera fills in the whole view,
 * including clipping distances, viewport and film data, while applyRendererCamera hands back only
 * the pose, the vertical field of view and the two stereo values.
 */
#include <ViewerLibrary/View/Basics/CameraConversion.h>

#include <miravel/mview/Camera.h>

#include <QGLViewer/camera.h>

#include <QVariant>

#include <cmath>

namespace Libraries::ViewerLibrary::View::Basics {

namespace {

MIRAVEL::mview::CameraVector toFloat(const qglviewer::Vec& v)
{
    return { static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z) };
}

qglviewer::Vec toVec(const MIRAVEL::mview::CameraVector& v)
{
    return { v[0], v[1], v[2] };
}

// The film values are dynamic Qt properties of the camera; one that was never set reads as 0.
float floatProperty(const qglviewer::Camera& camera, const char* name)
{
    return camera.property(name).toFloat();
}

} // namespace

void toRendererCamera(const qglviewer::Camera& viewer, MIRAVEL::mview::Camera& renderer)
{
    renderer.position = toFloat(viewer.position());
    renderer.upVector = toFloat(viewer.upVector());
    renderer.rightVector = toFloat(viewer.rightVector());
    renderer.viewDirection = toFloat(viewer.viewDirection());

    const double fieldOfView = viewer.fieldOfView();
    // Both sizes are cast first, since an integer division would cut 1600 / 900 down to 1.
    const double aspect
        = static_cast<double>(viewer.screenWidth()) / static_cast<double>(viewer.screenHeight());
    // QGLViewer's angle is the vertical one in radians. Widening has to go through the tangent: 90
    // degrees at aspect 2 gives 2 * atan(1 * 2), about 127 degrees, not 180.
    renderer.horizontalFov
        = static_cast<float>(2.0 * std::atan(std::tan(fieldOfView / 2.0) * aspect));
    renderer.verticalFov = static_cast<float>(fieldOfView);
    renderer.nearDistance = static_cast<float>(viewer.zNear());
    renderer.farDistance = static_cast<float>(viewer.zFar());
    renderer.interOcularDistance = static_cast<float>(viewer.IODistance());
    renderer.physicalScreenWidth = static_cast<float>(viewer.physicalScreenWidth());
    renderer.setViewport(viewer.screenWidth(), viewer.screenHeight());
    renderer.filmWidth = floatProperty(viewer, "filmWidth");
    renderer.filmHeight = floatProperty(viewer, "filmHeight");
    renderer.focalLength = floatProperty(viewer, "focalLength");
    renderer.focusPoint = toFloat(viewer.pivotPoint());
}

void applyRendererCamera(const MIRAVEL::mview::Camera& renderer, qglviewer::Camera& viewer)
{
    viewer.setPosition(toVec(renderer.position));
    viewer.setViewDirection(toVec(renderer.viewDirection));
    // Passing true keeps the position set above; false would shift the camera to hold its pivot
    // point in place on screen.
    viewer.setUpVector(toVec(renderer.upVector), true);
    viewer.setFieldOfView(renderer.verticalFov);
    viewer.setIODistance(renderer.interOcularDistance);
    viewer.setPhysicalScreenWidth(renderer.physicalScreenWidth);
}

} // namespace Libraries::ViewerLibrary::View::Basics
