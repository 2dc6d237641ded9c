/*
 * Builds the triangle meshes for arrows, cones and rings as plain data, without any GL calls. The
 * arrow and the cone are profiles of radius and height turned about the z axis by
 * makeSurfaceOfRevolution; the ring is swept by makeTorusMesh. Both builders start from resetMesh,
 * add a grid of vertices row by row, then join neighbouring rows with two triangles per cell. The
 * index arithmetic relies on that row order, so the vertex and triangle loops must change
 * together.
 */
#include <ViewerLibrary/View/Basics/GizmoMeshes.h>

#include <miravel/mview/SceneHelpers.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

namespace Libraries::ViewerLibrary::View::Basics {

namespace {

void resetMesh(GizmoMesh& mesh)
{
    mesh = GizmoMesh();
    // The box starts inverted so that the first vertex sets both corners; a mesh without vertices
    // keeps it that way. The upper corner needs -FLT_MAX, since FLT_MIN is a tiny positive number.
    mesh.boundingBox[0] = { FLT_MAX, FLT_MAX, FLT_MAX };
    mesh.boundingBox[1] = { -FLT_MAX, -FLT_MAX, -FLT_MAX };
}

void addVertex(GizmoMesh& mesh, const GizmoMesh::Vec3& position, const GizmoMesh::Vec3& normal,
    const GizmoMesh::Vec3& tangent, const GizmoMesh::Vec2& texCoord)
{
    mesh.positions.push_back(position);
    mesh.normals.push_back(normal);
    mesh.tangents.push_back(tangent);
    mesh.texCoords.push_back(texCoord);
    for (std::size_t axis = 0; axis < 3; ++axis) {
        mesh.boundingBox[0][axis] = std::min(mesh.boundingBox[0][axis], position[axis]);
        mesh.boundingBox[1][axis] = std::max(mesh.boundingBox[1][axis], position[axis]);
    }
}

void addTriangle(GizmoMesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    // One index serves all three lists because addVertex appends to the attribute arrays in step.
    mesh.positionTriangles.push_back({ a, b, c });
    mesh.normalTriangles.push_back({ a, b, c });
    mesh.texCoordTriangles.push_back({ a, b, c });
}

} // namespace

GizmoMesh makeSurfaceOfRevolution(const std::vector<float>& radii,
    const std::vector<float>& heights, int slices, bool reverseWinding)
{
    const auto [sines, cosines] = MIRAVEL::mview::makeCircleTable(-slices);
    GizmoMesh mesh;
    resetMesh(mesh);
    // Surplus entries in the longer list are ignored.
    const std::size_t n = std::min(radii.size(), heights.size());
    const std::size_t s = static_cast<std::size_t>(std::abs(slices));
    const float profileSteps = n > 1 ? static_cast<float>(n - 1) : 1.0f;
    // k runs up to and including s, so the circle tables must hold s + 1 entries; 16 slices give
    // 17 vertices a row.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k <= s; ++k)
            addVertex(mesh, { cosines[k] * radii[i], sines[k] * radii[i], heights[i] },
                { cosines[k], sines[k], 0.0f }, { sines[k], -cosines[k], 0.0f },
                { static_cast<float>(k) * std::numbers::pi_v<float> / static_cast<float>(slices),
                    -static_cast<float>(i) / profileSteps });
    const auto w = static_cast<std::uint32_t>(s + 1);
    // Written as i + 1 < n because n - 1 would wrap around for an empty profile.
    for (std::size_t i = 0; i + 1 < n; ++i)
        for (std::size_t k = 0; k < s; ++k) {
            const auto a = static_cast<std::uint32_t>(i * w + k);
            if (reverseWinding) {
                addTriangle(mesh, a, a + w + 1, a + w);
                addTriangle(mesh, a, a + 1, a + w + 1);
            } else {
                addTriangle(mesh, a, a + w, a + w + 1);
                addTriangle(mesh, a, a + w + 1, a + 1);
            }
        }
    return mesh;
}

GizmoMesh makeArrowMesh(float length, float radius)
{
    // For length 100 and radius 1, e is 0.125: the head is 3.375 times as wide as the shaft and
    // begins at 87.5. Thicker arrows get a relatively narrower but longer head, down to 1.2 times
    // the radius and up to 34 % of the length.
    const float e = radius / length * 2.5f + 0.1f;
    const float headFactor = std::max(1.2f, 4.0f - 5.0f * e);
    const float shaftLength = length * std::max(0.66f, 1.0f - e);
    // Equal heights with different radii make flat discs: here the bottom cap and the underside of
    // the head.
    return makeSurfaceOfRevolution({ 0.0f, radius, radius, headFactor * radius, 0.0f },
        { 0.0f, 0.0f, shaftLength, shaftLength, length }, 16, false);
}

GizmoMesh makeConeMesh()
{
    return makeSurfaceOfRevolution({ 0.0f, 2.52f, 0.0f }, { 0.0f, 0.0f, 6.0f }, 16, false);
}

GizmoMesh makeTorusMesh(
    float tubeRadius, float ringRadius, int sides, int segments, bool reverseWinding)
{
    const auto s = static_cast<std::uint32_t>(std::max(sides, 1));
    const auto n = static_cast<std::uint32_t>(std::max(segments, 1));
    constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
    GizmoMesh mesh;
    resetMesh(mesh);
    for (std::uint32_t i = 0; i <= n; ++i) {
        const float phi = static_cast<float>(i) * kTwoPi / static_cast<float>(n);
        for (std::uint32_t k = 0; k <= s; ++k) {
            // Theta runs backwards, and the triangle order below counts on it: unreversed faces
            // are counter-clockwise seen from outside the tube.
            const float theta = static_cast<float>(k) * (-kTwoPi / static_cast<float>(s));
            const float across = std::cos(theta) * tubeRadius + ringRadius;
            addVertex(mesh,
                { across * std::cos(phi), across * std::sin(phi), std::sin(theta) * tubeRadius },
                { std::cos(theta) * std::cos(phi), std::cos(theta) * std::sin(phi),
                    std::sin(theta) },
                { -std::sin(phi), std::cos(phi), 0.0f },
                { static_cast<float>(k) * -std::numbers::pi_v<float> / static_cast<float>(s + 1),
                    static_cast<float>(i) * kTwoPi / static_cast<float>(n + 1) });
        }
    }
    const std::uint32_t w = s + 1;
    for (std::uint32_t k = 0; k < s; ++k)
        for (std::uint32_t i = 0; i < n; ++i) {
            // a + w is the same side on the next segment and a + 1 the next side; 12 sides make w
            // 13.
            const std::uint32_t a = i * w + k;
            if (reverseWinding) {
                addTriangle(mesh, a, a + w, a + w + 1);
                addTriangle(mesh, a, a + w + 1, a + 1);
            } else {
                addTriangle(mesh, a, a + w + 1, a + w);
                addTriangle(mesh, a, a + 1, a + w + 1);
            }
        }
    return mesh;
}

} // namespace Libraries::ViewerLibrary::View::Basics
