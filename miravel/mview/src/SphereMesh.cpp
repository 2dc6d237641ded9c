/*
 * Fills a mesh with a latitude-longitude sphere around the origin, its poles on the z axis.
 * Vertices are laid out row by row from +z to -z, and the triangles are then built from row
 * offsets, so both loops must agree on the row length. Slices and stacks must be positive, as both
 * are divisors.
 */
#include <miravel/mview/SceneHelpers.h>
#include <miravel/mview/SimpleTriMesh.h>
#include <miravel/mview/SphereMesh.h>

#include <cmath>
#include <limits>

namespace MIRAVEL::mview {

void makeSphereMesh(SimpleTriMesh<float>& mesh, float radius, int slices, int stacks, bool inward)
{
    // The azimuth table runs backwards, so its sines are -sin(phi).
    const auto [azimuthSines, azimuthCosines] = makeCircleTable(-slices);
    // The table spans a full circle in 2 * stacks steps, and the first stacks + 1 entries cover
    // the polar angles from 0 to pi.
    const auto [polarSines, polarCosines] = makeCircleTable(2 * stacks);

    mesh.positions.clear();
    mesh.normals.clear();
    mesh.tangents.clear();
    mesh.texCoords.clear();
    mesh.positionTriangles.clear();
    mesh.normalTriangles.clear();
    mesh.texCoordTriangles.clear();
    mesh.faceNormals.clear();
    mesh.faceTangents.clear();
    mesh.adjacency.clear();
    constexpr float largest = std::numeric_limits<float>::max();
    mesh.boundingBox = { { { largest, largest, largest }, { -largest, -largest, -largest } } };

    constexpr double pi = 3.14159265358979323846;
    for (int i = 0; i <= stacks; ++i)
        for (int j = 0; j <= slices; ++j) {
            const float sinTheta = polarSines[std::size_t(i)];
            const float cosTheta = polarCosines[std::size_t(i)];
            const float minusSinPhi = azimuthSines[std::size_t(j)];
            const float cosPhi = azimuthCosines[std::size_t(j)];
            const SimpleTriMesh<float>::Vec3 normal { cosPhi * sinTheta, minusSinPhi * sinTheta,
                cosTheta };
            mesh.normals.push_back(normal);
            mesh.positions.push_back(
                { radius * normal[0], radius * normal[1], radius * normal[2] });
            // This is the derivative of the position by phi at unit length, so it points towards
            // growing u and stays defined at the poles.
            mesh.tangents.push_back({ minusSinPhi, -cosPhi, 0.0f });
            mesh.texCoords.push_back(
                { static_cast<float>(2 * pi * j / slices), static_cast<float>(pi * i / stacks) });
        }
    // Each row has one extra vertex that repeats the first position with u at 2 pi instead of 0,
    // which closes the seam. With 4 slices, row 1 and column 2 give index 7.
    const auto row = static_cast<std::uint32_t>(slices + 1);
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            const auto v = static_cast<std::uint32_t>(i) * row + static_cast<std::uint32_t>(j);
            const std::uint32_t a = v + row;
            const std::uint32_t b = v + row + 1;
            // Only the winding changes; the normals point outwards in both cases.
            if (inward) {
                mesh.positionTriangles.push_back({ v, a, b });
                mesh.positionTriangles.push_back({ v, b, v + 1 });
            } else {
                mesh.positionTriangles.push_back({ v, b, a });
                mesh.positionTriangles.push_back({ v, v + 1, b });
            }
        }
    mesh.normalTriangles = mesh.positionTriangles;
    mesh.texCoordTriangles = mesh.positionTriangles;
}

} // namespace MIRAVEL::mview
