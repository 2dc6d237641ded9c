#pragma once

#include <ov/base/MatrixT.h>

#include <iosfwd>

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

    void setIntrinsic(const ov::MatrixT<float, 3, 3>& matrix) { intrinsic = matrix; }
    void setDistortion(const ov::MatrixT<float, 4, 1>& coefficients) { distortion = coefficients; }
    /// Both keep `rotation` and `center` in step with the pose.
    void setTranslation(const ov::MatrixT<float, 3, 1>& vector);
    void setRotationVector(const ov::MatrixT<float, 3, 1>& vector);
    /// R from the rotation vector (Rodrigues; identity below an angle of
    /// 1e-9) and C = -R^T t, in single precision.
    void update();

    /// Reads the camera text format from a stream in the classic locale:
    /// twelve unused numbers, one unused word, then the intrinsic matrix row
    /// by row, the distortion, the translation and the rotation vector.
    /// Throws std::runtime_error "camera file invalid", leaving the record
    /// unchanged, when the stream fails or ends within the first twelve
    /// numbers; later fields are read as far as the text goes.
    void read(std::istream& stream);
};

} // namespace MIRAVEL::legacy::common
