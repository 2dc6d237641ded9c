#include <miravel/mview/Camera.h>

#include <cmath>
#include <stdexcept>

namespace MIRAVEL::mview {

namespace {

void requireMonoEye(int eye)
{
    if (eye != 0)
        throw std::runtime_error("Stereo camera currently not implemented");
}

} // namespace

std::array<float, 16> Camera::getEyeProjectionMatrix(int eye) const
{
    requireMonoEye(eye);
    const float aspect = m_viewportHeight > 0
        ? static_cast<float>(m_viewportWidth) / static_cast<float>(m_viewportHeight)
        : 1.0f;
    const float f = 1.0f / std::tan(fieldOfViewY * 0.5f);
    const float n = nearPlane;
    const float d = farPlane;
    return { f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (d + n) / (n - d), 2 * d * n / (n - d), 0, 0,
        -1, 0 };
}

std::array<float, 16> Camera::getEyeViewMatrix(int eye) const
{
    requireMonoEye(eye);
    const auto dot = [this](const std::array<float, 3>& a) {
        return a[0] * position[0] + a[1] * position[1] + a[2] * position[2];
    };
    // Rows: right, up and the backward direction; the eye looks down -z.
    return { right[0], right[1], right[2], -dot(right), up[0], up[1], up[2], -dot(up),
        -viewDirection[0], -viewDirection[1], -viewDirection[2], dot(viewDirection), 0, 0, 0, 1 };
}

} // namespace MIRAVEL::mview
