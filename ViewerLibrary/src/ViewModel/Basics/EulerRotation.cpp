/*
 * Converts between Euler angles in degrees and row-major 3x3 rotation matrices, and applies such a
 * matrix to a column vector. The two conversions share one axis order, so a change to the order in
 * one needs the same change in the other.
 */
#include <ViewerLibrary/ViewModel/Basics/EulerRotation.h>

#include <cmath>
#include <numbers>

namespace Libraries::ViewerLibrary::ViewModel::Basics {

using MIRAVEL::mview::Matrix3f;

namespace {

float radians(double degrees)
{
    return static_cast<float>(degrees * std::numbers::pi / 180.0);
}

double degrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

} // namespace

Matrix3f rotationFromEulerDegrees(double x, double y, double z)
{
    const float a = radians(x);
    const float b = radians(y);
    const float c = radians(z);
    const Matrix3f rx { 1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a) };
    const Matrix3f ry { std::cos(b), 0, std::sin(b), 0, 1, 0, -std::sin(b), 0, std::cos(b) };
    const Matrix3f rz { std::cos(c), -std::sin(c), 0, std::sin(c), std::cos(c), 0, 0, 0, 1 };
    // The x rotation acts on a vector first, then y, then z.
    return MIRAVEL::mview::multiply(rz, MIRAVEL::mview::multiply(ry, rx));
}

std::array<double, 3> eulerDegreesFromRotation(const Matrix3f& r)
{
    const auto at = [&r](int i) { return static_cast<double>(r[static_cast<std::size_t>(i)]); };
    // The square root is never negative, so y comes back within -90 to 90: a y of 120 returns as
    // 60, with x and z turned by 180.
    return { degrees(std::atan2(at(7), at(8))),
        degrees(std::atan2(-at(6), std::sqrt(at(0) * at(0) + at(3) * at(3)))),
        degrees(std::atan2(at(3), at(0))) };
}

std::array<float, 3> rotate(const Matrix3f& rotation, const std::array<float, 3>& v)
{
    std::array<float, 3> result {};
    for (std::size_t row = 0; row < 3; ++row)
        for (std::size_t column = 0; column < 3; ++column)
            result[row] += rotation[row * 3 + column] * v[column];
    return result;
}

} // namespace Libraries::ViewerLibrary::ViewModel::Basics
