/*
 * Shifts a camera centre by a fixed offset given along the rows of its rotation; with an identity
 * rotation and centre zero the result is (-2.048, -3.415, 2.5).
 */
#include <miravel/legacy/OffsetPosition.h>

#include <cstddef>

namespace MIRAVEL::legacy::btfdecode {

ov::MatrixT<float, 3, 1> offsetPosition(const common::CameraCalibration& frame) noexcept
{
    const ov::MatrixT<float, 3, 3>& r = frame.rotation;
    ov::MatrixT<float, 3, 1> position;
    for (std::size_t i = 0; i < 3; ++i)
        position[i] = frame.center[i] - 2.048f * r(0, i) - 3.415f * r(1, i) + 2.5f * r(2, i);
    return position;
}

} // namespace MIRAVEL::legacy::btfdecode
