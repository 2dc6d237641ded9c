#pragma once

#include <array>

namespace MIRAVEL::mview {

using CameraVector = std::array<float, 3>;
/// Row-major: element (r, c) at 4r + c; acts on column vectors.
using CameraMatrix = std::array<float, 16>;

/// A ray through a pixel.
struct CameraRay {
    CameraVector origin {};
    CameraVector direction {};
};

/// The eye and its orientation: unit view direction, up and right vectors.
class CameraBase {
public:
    virtual ~CameraBase() = 0;

    /// (position, 1).
    virtual std::array<float, 4> getPosition() const = 0;
    /// `stereo` throws std::runtime_error "Stereo camera currently not
    /// implemented"; the integer is unused (callers pass 0).
    virtual CameraMatrix getProjectionMatrix(bool stereo, int unused) const = 0;
    /// Rows right, up and -viewDirection, with -R * position in the last
    /// column; stereo throws as above.
    virtual CameraMatrix getViewMatrix(bool stereo, int unused) const;
    /// The ray through pixel (x, y), y growing downwards.
    virtual CameraRay getRay(float x, float y) const = 0;
    /// The point at parameter t along the line of sight through (x, y).
    virtual CameraVector unproject(float x, float y, float t) const = 0;

    CameraVector position {};
    CameraVector viewDirection {};
    CameraVector upVector {};
    CameraVector rightVector {};
};

/// A symmetric perspective from the vertical field of view and the
/// viewport's aspect ratio. Every field starts at 0.
class PerspectiveCamera : public CameraBase {
public:
    std::array<float, 4> getPosition() const override;
    CameraMatrix getProjectionMatrix(bool stereo, int unused) const override;
    CameraRay getRay(float x, float y) const override;
    CameraVector unproject(float x, float y, float t) const override;
    /// Places the camera at `distance` in front of the rectangle (normal
    /// right x up) with both fields of view wide enough for all of it;
    /// returns the vertical field of view.
    virtual float lookAtScreen(const CameraVector& center, const CameraVector& rightExtent,
        const CameraVector& upExtent, float distance, float farDistance, int width, int height);
    /// lookAtScreen of the box's front face (maximum z), looking along -z.
    float lookAtBox(const std::array<CameraVector, 2>& box, float distance, float farDistance,
        int width, int height);

    int getViewportWidth() const { return viewportWidth; }
    int getViewportHeight() const { return viewportHeight; }
    void setViewport(int width, int height)
    {
        viewportWidth = width;
        viewportHeight = height;
    }

    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    int viewportWidth = 0;
    int viewportHeight = 0;
    /// Full angles, radians.
    float horizontalFov = 0.0f;
    float verticalFov = 0.0f;
};

/// Photographic metadata of a camera; all 0 by default.
struct CameraMetaData {
    CameraMetaData() = default;
    /// Film and focal length from the angles as Camera::lookAtScreen
    /// derives them, with the standard eye distance and screen width.
    CameraMetaData(float horizontalFov, float verticalFov, const CameraVector& focusPoint);

    float interOcularDistance = 0.0f;
    float physicalScreenWidth = 0.0f;
    /// Millimetres.
    float filmWidth = 0.0f;
    float filmHeight = 0.0f;
    float focalLength = 0.0f;
    CameraVector focusPoint {};
    /// Project through the screen rectangle (off-axis).
    bool useScreen = false;
    CameraVector screenLowerLeft {};
    CameraVector screenLowerRight {};
    CameraVector screenUpperLeft {};
};

/// The renderer's camera: a perspective with photographic metadata; with
/// `useScreen` the generalised perspective projection through the screen
/// rectangle, grown along its up direction to the viewport's aspect. A
/// plain value, computed afresh on every call.
class Camera : public PerspectiveCamera, public CameraMetaData {
public:
    CameraMatrix getProjectionMatrix(bool stereo, int unused) const override;
    /// The identity with `useScreen` (the projection holds the view).
    CameraMatrix getViewMatrix(bool stereo, int unused) const override;
    /// Also sets the focus point and derives film size and focal length
    /// (24 mm film height, focal length within [15, 300] mm).
    float lookAtScreen(const CameraVector& center, const CameraVector& rightExtent,
        const CameraVector& upExtent, float distance, float farDistance, int width,
        int height) override;
};

} // namespace MIRAVEL::mview
