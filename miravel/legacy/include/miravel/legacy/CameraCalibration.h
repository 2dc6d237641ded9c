#pragma once

#include <ov/base/MatrixT.h>

namespace MIRAVEL::legacy::common {

/// Pinhole calibration of one camera of the legacy metadata: intrinsic
/// matrix, the pose (rotation R and camera centre C derived from the rotation
/// vector and the translation) and lens distortion. A new record has the
/// identity as intrinsic and rotation matrix and zeros elsewhere. A value.
struct CameraCalibration {
    ov::MatrixT<float, 3, 3> intrinsic = ov::MatrixT<float, 3, 3>::identity();
    ov::MatrixT<float, 3, 3> rotation = ov::MatrixT<float, 3, 3>::identity();
    ov::MatrixT<float, 3, 1> center;
    ov::MatrixT<float, 4, 1> distortion;
    ov::MatrixT<float, 3, 1> translation;
    ov::MatrixT<float, 3, 1> rotationVector;
};

} // namespace MIRAVEL::legacy::common
