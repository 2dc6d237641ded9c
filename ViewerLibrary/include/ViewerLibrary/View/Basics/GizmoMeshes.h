#pragma once

#include <miravel/mview/SimpleTriMesh.h>

#include <vector>

/// The triangle meshes of the manipulation handles, axis along +z, with
/// positions, normals, tangents and texture coordinates; each triangle is in
/// all three index lists. Plain CPU work for any thread.
namespace Libraries::ViewerLibrary::View::Basics {

using GizmoMesh = MIRAVEL::mview::SimpleTriMesh<float>;

/// The profile (radii and heights from the bottom up, of equal length n)
/// turned about z in `slices` clockwise steps: n * (slices + 1) vertices,
/// the seam repeated. Normals point straight out of the axis. Throws
/// std::runtime_error "Failed to allocate memory for circle table".
GizmoMesh makeSurfaceOfRevolution(const std::vector<float>& radii,
    const std::vector<float>& heights, int slices, bool reverseWinding);
/// An arrow of `length` along z: a shaft of `radius`, closed at z = 0, and
/// a cone head; 16 slices.
GizmoMesh makeArrowMesh(float length, float radius);
/// The direction cone of a ring: base radius 2.52 at z = 0, apex at z = 6.
GizmoMesh makeConeMesh();
/// A torus about z: tube radius, ring radius, sides around the tube and
/// segments around the ring (each at least 1).
GizmoMesh makeTorusMesh(
    float tubeRadius, float ringRadius, int sides, int segments, bool reverseWinding);

} // namespace Libraries::ViewerLibrary::View::Basics
