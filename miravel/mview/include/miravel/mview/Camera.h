#pragma once

#include <array>

namespace MIRAVEL::mview {

/// A perspective camera with its viewport. So far the fields the frame
/// reads; a plain copyable value.
class Camera {
public:
    Camera() = default;
    virtual ~Camera() = default;
    Camera(const Camera&) = default;
    Camera& operator=(const Camera&) = default;

    /// 4 x 4 row-major perspective projection of the mono eye (0) from the
    /// vertical field of view, the viewport's aspect ratio and the planes;
    /// another eye throws std::runtime_error "Stereo camera currently not
    /// implemented".
    virtual std::array<float, 16> getEyeProjectionMatrix(int eye) const;
    /// 4 x 4 row-major world-to-eye matrix of the mono eye.
    virtual std::array<float, 16> getEyeViewMatrix(int eye) const;

    int getViewportWidth() const { return m_viewportWidth; }
    int getViewportHeight() const { return m_viewportHeight; }
    void setViewport(int width, int height)
    {
        m_viewportWidth = width;
        m_viewportHeight = height;
    }

    std::array<float, 3> position {};
    std::array<float, 3> viewDirection { 0, 0, -1 };
    std::array<float, 3> up { 0, 1, 0 };
    std::array<float, 3> right { 1, 0, 0 };
    float nearPlane = 0.1f;
    float farPlane = 100.0f;
    /// Horizontal and vertical field of view, radians.
    float fieldOfViewX = 1.0f;
    float fieldOfViewY = 1.0f;

private:
    int m_viewportWidth = 1;
    int m_viewportHeight = 1;
};

} // namespace MIRAVEL::mview
