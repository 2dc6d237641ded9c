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
