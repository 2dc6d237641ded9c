#pragma once

#include <ov/base/MatrixT.h>

#include <array>

/// Small matrix helpers of the 3D views, beside ov-base's `ov::inverse` and
/// `ov::MatrixT::identity` (3 x 3) and ov-image's ValueCast byte casts. Free
/// functions without state, for any thread.
namespace Libraries::ViewerLibrary::View {

/// A 4 x 4 matrix row by row: element (i, j) at 4i + j, for column vectors.
using Matrix4x4f = std::array<float, 16>;
using Vector3f = ov::MatrixT<float, 3, 1>;
using Matrix3x3f = ov::MatrixT<float, 3, 3>;

/// The rotation by `angle` radians about `axis`, which is taken as it is
/// (not normalised).
Matrix3x3f fromAxisAngle(const Vector3f& axis, float angle);

/// a * b, each sum taken from k = 0 to 3 starting at 0.
Matrix4x4f multiply4x4(const Matrix4x4f& a, const Matrix4x4f& b);

/// The 16 values as floats in the same order (libQGLViewer hands out its
/// matrices as doubles).
Matrix4x4f toFloatMatrix4x4(const double* values);

} // namespace Libraries::ViewerLibrary::View
