#pragma once

namespace MIRAVEL::mview {

template <typename T> class SimpleTriMesh;

/// Replaces the mesh by a UV sphere of (stacks + 1) x (slices + 1) vertices
/// from the +z pole down, with outward normals, tangents along the azimuth
/// and (azimuth, polar angle) in radians as texture coordinates; the three
/// triangle lists agree. `inward` turns the winding so that the inside
/// faces the viewer (the environment's background sphere). The bounding box
/// is left empty.
void makeSphereMesh(SimpleTriMesh<float>& mesh, float radius, int slices, int stacks, bool inward);

} // namespace MIRAVEL::mview
