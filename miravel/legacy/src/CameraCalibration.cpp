/*
 * Holds a camera's intrinsic matrix, distortion and pose, read from a text stream or set
 * piecewise. Translation and rotation vector are the source values; the rotation matrix and the
 * camera centre are derived from them, so each change of the pose ends in update.
 */
#include <miravel/legacy/CameraCalibration.h>

#include <cmath>
#include <cstddef>
#include <istream>
#include <stdexcept>
#include <string>

namespace MIRAVEL::legacy::common {

namespace {

ov::MatrixT<float, 3, 3> rotationFromVector(const ov::MatrixT<float, 3, 1>& vector)
{
    const float angle
        = std::sqrt(vector[0] * vector[0] + vector[1] * vector[1] + vector[2] * vector[2]);
    // The negated test also sends a NaN angle to the identity, and it keeps the division below
    // away from zero.
    if (!(angle >= 1e-9f))
        return ov::MatrixT<float, 3, 3>::identity();
    const float inverse = 1.0f / angle;
    const float x = vector[0] * inverse;
    const float y = vector[1] * inverse;
    const float z = vector[2] * inverse;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    ov::MatrixT<float, 3, 3> r;
    // Axis-angle formula: the vector's direction is the axis, its length the angle in radians. For
    // (0, 0, pi/2), c is 0 and s and t are 1, so the x axis turns onto the y axis.
    r(0, 0) = c + x * x * t;
    r(0, 1) = x * y * t - z * s;
    r(0, 2) = x * z * t + y * s;
    r(1, 0) = y * x * t + z * s;
    r(1, 1) = c + y * y * t;
    r(1, 2) = y * z * t - x * s;
    r(2, 0) = z * x * t - y * s;
    r(2, 1) = z * y * t + x * s;
    r(2, 2) = c + z * z * t;
    return r;
}

template <std::size_t N> void readStreamFloats(std::istream& stream, float* out)
{
    for (std::size_t i = 0; i < N; ++i)
        stream >> std::ws >> out[i];
}

} // namespace

void CameraCalibration::setTranslation(const ov::MatrixT<float, 3, 1>& vector)
{
    translation = vector;
    update();
}

void CameraCalibration::setRotationVector(const ov::MatrixT<float, 3, 1>& vector)
{
    rotationVector = vector;
    update();
}

void CameraCalibration::update()
{
    rotation = rotationFromVector(rotationVector);
    // The centre is the point that rotation and translation map to the origin, minus the
    // transposed rotation times the translation; hence the sum runs down column i.
    for (std::size_t i = 0; i < 3; ++i)
        center[i] = -(rotation(0, i) * translation[0] + rotation(1, i) * translation[1]
            + rotation(2, i) * translation[2]);
}

void CameraCalibration::read(std::istream& stream)
{
    for (int i = 0; i < 12; ++i) {
        float unused = 0.0f;
        stream >> unused;
    }
    // good() is also false at the end of the stream, so input that stops right after the twelfth
    // number is rejected.
    if (!stream.good())
        throw std::runtime_error("camera file invalid");
    std::string word;
    stream >> word;

    float values[9] {};
    readStreamFloats<9>(stream, values);
    for (std::size_t row = 0; row < 3; ++row)
        for (std::size_t column = 0; column < 3; ++column)
            intrinsic(row, column) = values[row * 3 + column];
    readStreamFloats<4>(stream, distortion.data());
    readStreamFloats<3>(stream, translation.data());
    readStreamFloats<3>(stream, rotationVector.data());
    update();
}

} // namespace MIRAVEL::legacy::common
