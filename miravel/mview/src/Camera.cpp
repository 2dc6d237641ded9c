/*
 * Computes view and projection matrices, pixel rays and camera placement. The lookAt methods
 * derive position, axes, clip distances and field of view from a rectangle to be seen, and the
 * matrix and ray methods read that state. Camera adds a second mode, switched by useScreen, in
 * which the projection is built from three screen corners and already contains the view. Matrices
 * are stored row by row and multiply column vectors.
 */
#include <miravel/mview/Camera.h>
#include <miravel/mview/Matrix3.h>

#include "Vector3Arithmetic.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace MIRAVEL::mview {

namespace {

void requireMono(bool stereo)
{
    if (stereo)
        throw std::runtime_error("Stereo camera currently not implemented");
}

CameraVector operator-(const CameraVector& a, const CameraVector& b)
{
    return { a[0] - b[0], a[1] - b[1], a[2] - b[2] };
}
CameraVector operator+(const CameraVector& a, const CameraVector& b)
{
    return { a[0] + b[0], a[1] + b[1], a[2] + b[2] };
}
CameraVector operator*(float s, const CameraVector& a)
{
    return { s * a[0], s * a[1], s * a[2] };
}
using detail::cross;
using detail::dot;
float length(const CameraVector& a)
{
    return std::sqrt(dot(a, a));
}

// Element (r, c) sits at index 4 * r + c, and b is the transform applied first.
CameraMatrix product(const CameraMatrix& a, const CameraMatrix& b)
{
    CameraMatrix result {};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                result[std::size_t(4 * r + c)]
                    += a[std::size_t(4 * r + k)] * b[std::size_t(4 * k + c)];
    return result;
}

// World to camera space. The rows are the camera axes, which inverts the rotation only if they are
// orthonormal; the camera looks along its negative z, hence the reversed direction.
CameraMatrix viewOf(const CameraVector& right, const CameraVector& up,
    const CameraVector& direction, const CameraVector& position)
{
    const CameraVector back = -1.0f * direction;
    return { right[0], right[1], right[2], -dot(right, position), up[0], up[1], up[2],
        -dot(up, position), back[0], back[1], back[2], -dot(back, position), 0, 0, 0, 1 };
}

// The casts keep the fraction that an integer division would lose; height must not be zero.
float aspectOf(int width, int height)
{
    return static_cast<float>(width) / static_cast<float>(height);
}

} // namespace

CameraBase::~CameraBase() = default;

CameraMatrix CameraBase::getViewMatrix(bool stereo, int) const
{
    requireMono(stereo);
    return viewOf(rightVector, upVector, viewDirection, position);
}

std::array<float, 4> PerspectiveCamera::getPosition() const
{
    return { position[0], position[1], position[2], 1.0f };
}

CameraMatrix PerspectiveCamera::getProjectionMatrix(bool stereo, int) const
{
    requireMono(stereo);
    // Only the vertical angle enters the matrix, the horizontal extent following from the aspect
    // ratio. unproject uses both angles, so rays match the picture only while the two angles fit
    // the viewport, as lookAtScreen sets them.
    const float f = 1.0f / std::tan(verticalFov / 2.0f);
    const float a = aspectOf(viewportWidth, viewportHeight);
    const float n = nearDistance;
    const float F = farDistance;
    return { f / a, 0, 0, 0, 0, f, 0, 0, 0, 0, -(F + n) / (F - n), -2 * F * n / (F - n), 0, 0, -1,
        0 };
}

CameraVector PerspectiveCamera::unproject(float x, float y, float t) const
{
    // Pixel coordinates become -1 to 1. Pixel y grows downwards, which is why the up term is
    // subtracted: y = 0 gives ny = -1 and thus the upper edge.
    const float nx = (x / float(viewportWidth) - 0.5f) * 2.0f;
    const float ny = (y / float(viewportHeight) - 0.5f) * 2.0f;
    const CameraVector line = viewDirection + nx * std::tan(horizontalFov / 2.0f) * rightVector
        - ny * std::tan(verticalFov / 2.0f) * upVector;
    // The line has length 1 along the view direction, so t is a depth measured along that
    // direction and not the distance to the point.
    return position + t * line;
}

CameraRay PerspectiveCamera::getRay(float x, float y) const
{
    CameraRay ray;
    ray.origin = unproject(x, y, nearDistance);
    ray.direction = normalized(unproject(x, y, 2.0f * nearDistance) - ray.origin);
    return ray;
}

float PerspectiveCamera::lookAtScreen(const CameraVector& center, const CameraVector& rightExtent,
    const CameraVector& upExtent, float distance, float far, int width, int height)
{
    // The extents' order decides the side: the camera stands where right cross up points and looks
    // back at the center.
    const CameraVector normal = normalized(cross(rightExtent, upExtent));
    position = center + distance * normal;
    viewDirection = -1.0f * normal;
    upVector = normalized(upExtent);
    rightVector = normalized(rightExtent);
    farDistance = far;
    // The near plane stays in front of the screen even when that is very close. Distance 500 and
    // far 10000 give 10; distance 0.5 gives 0.4995.
    nearDistance = std::min(0.999f * distance, std::max(1.0f, 0.001f * far));
    setViewport(width, height);
    const float a = aspectOf(width, height);
    const float R = length(rightExtent);
    const float U = length(upExtent);
    // Widens whichever angle is needed for the whole rectangle to fit the viewport. For R = 200, U
    // = 100, a square viewport and distance 100, both angles become 90 degrees, with space left
    // above and below.
    horizontalFov = 2.0f * std::atan2(std::max(R, U * a) / 2.0f, distance);
    verticalFov = 2.0f * std::atan2(std::max(U, R / a) / 2.0f, distance);
    return verticalFov;
}

float PerspectiveCamera::lookAtBox(
    const std::array<CameraVector, 2>& box, float distance, float far, int width, int height)
{
    const auto& [low, high] = box;
    // The target is the box face at the highest z, seen from the positive z side; distance counts
    // from that face.
    const CameraVector center { (low[0] + high[0]) / 2.0f, (low[1] + high[1]) / 2.0f, high[2] };
    return lookAtScreen(center, { high[0] - low[0], 0.0f, 0.0f }, { 0.0f, high[1] - low[1], 0.0f },
        distance, far, width, height);
}

CameraMetaData::CameraMetaData(float horizontal, float vertical, const CameraVector& focus)
    : interOcularDistance(0.062f)
    , physicalScreenWidth(0.5f)
    , focusPoint(focus)
{
    // Without the clamp the film height comes out as 24. When the clamp acts, the film size is
    // computed from the clamped focal length, so the angles still hold: 90 degrees gives 12,
    // raised to 15, and a height of 30.
    focalLength = std::clamp(24.0f / (2.0f * std::tan(vertical / 2.0f)), 15.0f, 300.0f);
    filmWidth = std::tan(horizontal / 2.0f) * 2.0f * focalLength;
    filmHeight = std::tan(vertical / 2.0f) * 2.0f * focalLength;
}

CameraMatrix Camera::getViewMatrix(bool stereo, int unused) const
{
    // The screen projection already includes the view transform; a real view matrix here would
    // apply it twice.
    if (useScreen)
        return { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    return PerspectiveCamera::getViewMatrix(stereo, unused);
}

CameraMatrix Camera::getProjectionMatrix(bool stereo, int unused) const
{
    if (!useScreen)
        return PerspectiveCamera::getProjectionMatrix(stereo, unused);
    // The screen grown (or shrunk) along its up direction to the viewport's
    // aspect ratio, then Kooima's generalised perspective projection.
    const float a = aspectOf(viewportWidth, viewportHeight);
    const float w = length(screenLowerRight - screenLowerLeft);
    const float h = length(screenUpperLeft - screenLowerLeft);
    const CameraVector u = normalized(screenUpperLeft - screenLowerLeft);
    // The width is kept and the height changed equally at both ends. With w = 4, h = 2 and a = 1
    // it grows by 1 each side to 4; with a = 4 it shrinks by 0.5 each side to 1.
    const float grow = (w / a - h) / 2.0f;
    const CameraVector pa = screenLowerLeft - grow * u;
    const CameraVector pb = screenLowerRight - grow * u;
    const CameraVector pc = screenUpperLeft + grow * u;

    const CameraVector vr = normalized(pb - pa);
    const CameraVector vu = normalized(pc - pa);
    const CameraVector vn = normalized(cross(vr, vu));
    const CameraVector va = pa - position, vb = pb - position, vc = pc - position;
    // Distance from the eye to the screen plane; it is positive only with the eye on the side vn
    // points to. The n / d factor below scales the screen edges back to the near plane.
    const float d = -dot(vn, va);
    const float n = nearDistance, F = farDistance;
    const float l = dot(vr, va) * n / d, r = dot(vr, vb) * n / d;
    const float b = dot(vu, va) * n / d, t = dot(vu, vc) * n / d;
    const CameraMatrix frustum { 2 * n / (r - l), 0, (r + l) / (r - l), 0, 0, 2 * n / (t - b),
        (t + b) / (t - b), 0, 0, 0, -(F + n) / (F - n), -2 * F * n / (F - n), 0, 0, -1, 0 };
    return product(frustum, viewOf(vr, vu, -1.0f * vn, position));
}

float Camera::lookAtScreen(const CameraVector& center, const CameraVector& rightExtent,
    const CameraVector& upExtent, float distance, float far, int width, int height)
{
    const float vertical = PerspectiveCamera::lookAtScreen(
        center, rightExtent, upExtent, distance, far, width, height);
    // Replaces the whole metadata part, so values set there earlier are lost. It has to follow the
    // base call, which computes the two angles.
    static_cast<CameraMetaData&>(*this) = CameraMetaData(horizontalFov, verticalFov, center);
    return vertical;
}

} // namespace MIRAVEL::mview
