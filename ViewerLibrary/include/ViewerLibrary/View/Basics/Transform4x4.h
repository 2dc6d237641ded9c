#pragma once

#include <ViewerLibrary/View/Basics/MatrixHelpers.h>

/// The 4 x 4 transforms the gizmos compose (row by row, for column vectors,
/// translation in the fourth column).
namespace Libraries::ViewerLibrary::View {

Matrix4x4f identity4x4();
/// The diagonal (x, y, z, 1).
Matrix4x4f scale4x4(float x, float y, float z);
Matrix4x4f translation4x4(const Vector3f& offset);
/// The rotation by `angle` radians about the unit `axis`.
Matrix4x4f rotation4x4(const Vector3f& axis, float angle);
/// The rotation that turns `from` into `to`. Normalises both in place, as
/// the gizmos rely on; parallel and opposite directions both give the
/// identity, as does an angle below 1e-5.
Matrix4x4f rotationFromTo(Vector3f& from, Vector3f& to);
Matrix4x4f transposed4x4(const Matrix4x4f& m);

} // namespace Libraries::ViewerLibrary::View
