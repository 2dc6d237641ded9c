/*
 * Finds the surface point that a camera ray meets, or that a pair of texture coordinates names.
 * Scene::pickObject moves the ray into the scene's frame and offers it to each visible object;
 * TriangleMeshObject::intersect moves it on into the mesh's own frame, tests the triangles and
 * carries its hit back one frame, and pickObject carries the winner back to the world.
 * findSurfacePoint starts from texture coordinates instead. Both mesh lookups take barycentric
 * weights from planeWeights and mix vertex data with blend, so a change to the tolerance or the
 * fallbacks shows in both.
 */
#include <miravel/mview/Camera.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SurfacePoint.h>
#include <miravel/mview/TriangleMeshObject.h>

#include "Vector3Arithmetic.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace MIRAVEL::mview {

namespace {

using Vec3 = std::array<float, 3>;
using Vec2 = std::array<float, 2>;
using Triangle = SimpleTriMesh<float>::Triangle;

// Barycentric weights may stray this far outside [0, 1].
constexpr float kWeightTolerance = 0.0001f;
constexpr Vec3 kUp { 0.0f, 0.0f, 1.0f };

Vec3 minus(const Vec3& a, const Vec3& b)
{
    return { a[0] - b[0], a[1] - b[1], a[2] - b[2] };
}
using detail::dot;
Vec3 scaled(const Vec3& a, float s)
{
    return { a[0] * s, a[1] * s, a[2] * s };
}
Vec3 plus(const Vec3& a, const Vec3& b)
{
    return { a[0] + b[0], a[1] + b[1], a[2] + b[2] };
}
// A zero vector comes back unchanged, since dividing by its length would fill it with NaN.
Vec3 normalizedVec3(const Vec3& a)
{
    const float length = std::sqrt(dot(a, a));
    return length > 0.0f ? scaled(a, 1.0f / length) : a;
}
// R · v for the row-major rotation.
Vec3 rotate(const Matrix3f& r, const Vec3& v)
{
    return { r[0] * v[0] + r[1] * v[1] + r[2] * v[2], r[3] * v[0] + r[4] * v[1] + r[5] * v[2],
        r[6] * v[0] + r[7] * v[1] + r[8] * v[2] };
}
Vec3 blend(const std::array<Vec3, 3>& values, const Vec3& weights)
{
    return plus(plus(scaled(values[0], weights[0]), scaled(values[1], weights[1])),
        scaled(values[2], weights[2]));
}

/// The weights (b1, b2) of w = b1·e1 + b2·e2 in the plane of e1 and e2,
/// with the products as both lookups form them; false outside the
/// tolerance.
template <typename V>
bool planeWeights(const V& e1, const V& e2, const V& w, float& b1, float& b2, float minimumD)
{
    const auto dotN = [](const V& a, const V& b) {
        float sum = 0.0f;
        for (std::size_t i = 0; i < a.size(); ++i)
            sum += a[i] * b[i];
        return sum;
    };
    const float uu = dotN(e1, e1), uv = dotN(e1, e2), vv = dotN(e2, e2);
    const float wu = dotN(w, e1), wv = dotN(w, e2);
    // d is minus the squared area of the parallelogram spanned by e1 and e2. With e1 = (1, 0), e2
    // = (0, 1) and w = (0.25, 0.5), d is -1, b1 = (0 - 0.25) / -1 = 0.25 and b2 = (0 - 0.5) / -1 =
    // 0.5, which leaves a weight of 0.25 for the first corner.
    const float d = uv * uv - uu * vv;
    // A collapsed triangle gives d = 0, and its weights would be NaN, which
    // passes every range test below.
    if (d == 0.0f || std::fabs(d) < minimumD)
        return false;
    b1 = (uv * wv - vv * wu) / d;
    if (b1 < -kWeightTolerance || b1 > 1.0f + kWeightTolerance)
        return false;
    b2 = (uv * wu - uu * wv) / d;
    return !(b2 < -kWeightTolerance || b1 + b2 > 1.0f + kWeightTolerance);
}

/// The three entries of `list` at a triangle's indices, or `fallback`
/// three times when an index is invalid or the triangle is missing.
std::array<Vec3, 3> vertexValues(const std::vector<Vec3>& list,
    const std::vector<Triangle>& triangles, std::size_t k, const Vec3& fallback)
{
    if (k >= triangles.size())
        return { fallback, fallback, fallback };
    const Triangle& t = triangles[k];
    if (std::any_of(t.begin(), t.end(), [&](std::uint32_t i) { return i >= list.size(); }))
        return { fallback, fallback, fallback };
    return { list[t[0]], list[t[1]], list[t[2]] };
}

} // namespace

// Objects that do not override this cannot be picked, and the caller's point stays untouched.
bool SceneObject::intersect(const CameraRay&, SurfacePoint&, float, float) const
{
    return false;
}

bool SceneObject::findSurfacePoint(SurfacePoint&, bool) const
{
    return false;
}

bool TriangleMeshObject::intersect(
    const CameraRay& ray, SurfacePoint& hit, float tMin, float tMax) const
{
    const Matrix3f rotation = getRotation();
    const Matrix3f inverseRotation = inverse(rotation);
    const float scale = getScale();
    // A mesh point x sits at rotation · (x · scale) + position, so the ray undoes these steps in
    // reverse. Dividing both origin and direction by scale leaves t unchanged: with scale 2, a
    // distance of 10 becomes 5 and a unit direction gets length 0.5, so the ray still arrives at t
    // = 10.
    const Vec3 origin
        = scaled(rotate(inverseRotation, minus(ray.origin, getPosition())), 1.0f / scale);
    const Vec3 direction = scaled(rotate(inverseRotation, ray.direction), 1.0f / scale);
    const SimpleTriMesh<float>& mesh = m_mesh;
    bool found = false;
    SurfacePoint nearest;
    for (std::size_t k = 0; k < mesh.positionTriangles.size() && k < mesh.faceNormals.size(); ++k) {
        const Vec3& n = mesh.faceNormals[k];
        if (dot(n, n) == 0.0f)
            continue;
        // den divides t below, and a ray nearly parallel to the face has no stable crossing.
        const float den = dot(n, direction);
        if (std::fabs(den) < 1e-6f)
            continue;
        const Triangle& triangle = mesh.positionTriangles[k];
        const Vec3& p0 = mesh.positions[triangle[0]];
        const float t = dot(n, minus(p0, origin)) / den;
        if (t < tMin || t > tMax)
            continue;
        const Vec3 x = plus(origin, scaled(direction, t));
        float b1 = 0.0f, b2 = 0.0f;
        if (!planeWeights(minus(mesh.positions[triangle[1]], p0),
                minus(mesh.positions[triangle[2]], p0), minus(x, p0), b1, b2, 0.0f))
            continue;
        const Vec3 weights { 1.0f - b1 - b2, b1, b2 };
        const auto uv = mesh.texCoordsOfTriangle(k);
        nearest.t = t;
        nearest.position = x;
        nearest.texCoord = { weights[0] * uv[0][0] + weights[1] * uv[1][0] + weights[2] * uv[2][0],
            weights[0] * uv[0][1] + weights[1] * uv[1][1] + weights[2] * uv[2][1], 0.0f };
        nearest.normal = normalizedVec3(
            blend(vertexValues(mesh.normals, mesh.normalTriangles, k, kUp), weights));
        nearest.tangent = normalizedVec3(
            blend(vertexValues(mesh.tangents, mesh.positionTriangles, k, kUp), weights));
        // Later triangles must now be at least as near, so the last one accepted is the nearest.
        // At equal t the later triangle wins.
        tMax = t;
        found = true;
    }
    if (!found)
        return false;
    // Up to here the hit is in the mesh's frame. Normal and tangent take only the rotation,
    // because a uniform scale and a shift do not turn directions. hit is written after the loop,
    // so a miss leaves the caller's point as it was.
    nearest.position = plus(rotate(rotation, scaled(nearest.position, scale)), getPosition());
    nearest.normal = rotate(rotation, nearest.normal);
    nearest.tangent = rotate(rotation, nearest.tangent);
    hit = nearest;
    return true;
}

bool TriangleMeshObject::findSurfacePoint(SurfacePoint& point, bool) const
{
    const SimpleTriMesh<float>& mesh = m_mesh;
    const Vec2 target { point.texCoord[0], point.texCoord[1] };
    float best = -3.4028235e38f;
    std::size_t chosen = mesh.positionTriangles.size();
    Vec3 chosenWeights {};
    // best is the smallest weight of the best triangle so far; once it reaches 0 the target lies
    // inside and the search ends. A triangle accepted only through the tolerance, say with
    // smallest weight -0.00005, is kept but gives way to a later one with 0.2.
    for (std::size_t k = 0; k < mesh.positionTriangles.size() && best < 0.0f; ++k) {
        const auto uv = mesh.texCoordsOfTriangle(k);
        const Vec2 e1 { uv[1][0] - uv[0][0], uv[1][1] - uv[0][1] };
        const Vec2 e2 { uv[2][0] - uv[0][0], uv[2][1] - uv[0][1] };
        const Vec2 w { target[0] - uv[0][0], target[1] - uv[0][1] };
        float b1 = 0.0f, b2 = 0.0f;
        // The limit drops triangles that cover almost no texture area: legs of 0.05 at a right
        // angle give d = -(0.0025 · 0.0025) = -0.00000625, which is below 0.00001 in size.
        if (!planeWeights(e1, e2, w, b1, b2, 1e-5f))
            continue;
        const Vec3 weights { 1.0f - b1 - b2, b1, b2 };
        const float smallest = std::min({ weights[0], weights[1], weights[2] });
        if (smallest > best) {
            best = smallest;
            chosen = k;
            chosenWeights = weights;
        }
    }
    if (chosen == mesh.positionTriangles.size())
        return false;
    // The results stay in the mesh's own frame: unlike in intersect, no rotation, scale or
    // position is applied. t and texCoord keep the caller's values.
    point.position
        = blend(vertexValues(mesh.positions, mesh.positionTriangles, chosen, {}), chosenWeights);
    point.normal = normalizedVec3(
        blend(vertexValues(mesh.normals, mesh.normalTriangles, chosen, kUp), chosenWeights));
    point.tangent = normalizedVec3(
        blend(vertexValues(mesh.tangents, mesh.positionTriangles, chosen, kUp), chosenWeights));
    return true;
}

std::shared_ptr<SceneObject> Scene::pickObject(
    const CameraRay& ray, SurfacePoint& hit, float tMin, float tMax) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The objects are placed in the scene's frame: the ray goes in, the hit
    // comes out. A rotation keeps lengths, so t stays the world distance.
    const Matrix3f toScene = inverse(m_sceneRotation);
    const CameraRay sceneRay { rotate(toScene, minus(ray.origin, m_sceneOffset)),
        rotate(toScene, ray.direction) };
    // Each object tests only up to the nearest hit so far, so the nearest
    // hit over all objects wins.
    std::shared_ptr<SceneObject> nearest;
    // An intersect that returns true must have set hit.t, because that value becomes the limit for
    // the next object.
    float best = tMax;
    for (const std::shared_ptr<SceneObject>& object : m_objects.getObjects())
        if (object->visible && object->intersect(sceneRay, hit, tMin, best)) {
            nearest = object;
            best = hit.t;
        }
    if (nearest) {
        hit.position = plus(rotate(m_sceneRotation, hit.position), m_sceneOffset);
        hit.normal = rotate(m_sceneRotation, hit.normal);
        hit.tangent = rotate(m_sceneRotation, hit.tangent);
    }
    return nearest;
}

} // namespace MIRAVEL::mview
