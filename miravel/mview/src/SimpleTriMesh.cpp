/*
 * Checks triangle meshes and derives data from them: normals, tangents, bounding box, a
 * single-index form and adjacency. Positions, normals and texture coordinates each have their own
 * triangle list, and entry k of each list describes the same triangle. The derived normals and
 * tangents hold one entry per position, so they reuse the position indices. Most methods index the
 * arrays directly, so checkIndices belongs before them on data from outside. makeSingleIndexMesh
 * and computeAdjacency both rely on the hash table defined first.
 */
#include <miravel/mview/Matrix3.h>
#include <miravel/mview/SimpleTriMesh.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <utility>

namespace MIRAVEL::mview {

namespace {

template <typename T> using Vec3 = std::array<T, 3>;

template <typename T> Vec3<T> minus(const Vec3<T>& a, const Vec3<T>& b)
{
    return { a[0] - b[0], a[1] - b[1], a[2] - b[2] };
}
template <typename T> Vec3<T> cross(const Vec3<T>& a, const Vec3<T>& b)
{
    return { a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0] };
}
template <typename T> void add(Vec3<T>& a, const Vec3<T>& b)
{
    a[0] += b[0], a[1] += b[1], a[2] += b[2];
}

// An open-addressing table (linear probing, power-of-two size) for the
// one-pass lookups of the conversion and the adjacency: several times
// faster than a node-based map on a million triangles.
template <typename Key, typename Hash> class FlatTable {
public:
    explicit FlatTable(std::size_t expected)
    {
        std::size_t size = 16;
        // The size ends at a power of two of at least twice the expected count, so that a mask can
        // replace the modulo: 100 expected entries give 256 slots.
        while (size < expected * 2)
            size *= 2;
        m_mask = size - 1;
        m_keys.resize(size);
        m_values.resize(size);
        m_used.assign(size, 0);
    }
    /// The value stored for the key, after storing `value` when the key was
    /// new; `added` tells which.
    std::uint32_t& insert(const Key& key, std::uint32_t value, bool& added)
    {
        // At least half of the slots stay free, which is what ends the probing loops here and in
        // find. Growing has to come before the slot is computed, because it changes the mask. It
        // also moves the values, so a returned reference holds only until the next insert.
        if (2 * (m_count + 1) > m_keys.size())
            grow();
        std::size_t slot = Hash()(key) & m_mask;
        while (m_used[slot]) {
            if (m_keys[slot] == key) {
                added = false;
                return m_values[slot];
            }
            slot = (slot + 1) & m_mask;
        }
        m_used[slot] = 1;
        m_keys[slot] = key;
        m_values[slot] = value;
        ++m_count;
        added = true;
        return m_values[slot];
    }
    const std::uint32_t* find(const Key& key) const
    {
        std::size_t slot = Hash()(key) & m_mask;
        while (m_used[slot]) {
            if (m_keys[slot] == key)
                return &m_values[slot];
            slot = (slot + 1) & m_mask;
        }
        return nullptr;
    }

private:
    void grow()
    {
        // Passing the old slot count as the expected count doubles the table. The entries fill at
        // most a quarter of it, so the inserts below never grow it again.
        FlatTable larger(m_keys.size());
        bool added = false;
        for (std::size_t i = 0; i < m_keys.size(); ++i)
            if (m_used[i])
                larger.insert(m_keys[i], m_values[i], added);
        *this = std::move(larger);
    }

    std::vector<Key> m_keys;
    std::vector<std::uint32_t> m_values;
    // Occupancy is kept apart from the keys because no key value can be spared as a marker: { 0,
    // 0, 0 } is a valid corner.
    std::vector<unsigned char> m_used;
    std::size_t m_mask = 0;
    std::size_t m_count = 0;
};

struct EdgeHash {
    std::size_t operator()(std::uint64_t key) const noexcept
    {
        // The low bits of a product depend only on the low bits of the key, so the shift takes the
        // slot from better mixed bits further up.
        return std::size_t((key * 0x9E3779B97F4A7C15ull) >> 20);
    }
};
std::uint64_t edgeKey(std::uint32_t a, std::uint32_t b)
{
    // The key is directed: the edge from 1 to 2 and the edge from 2 to 1 get different keys, which
    // computeAdjacency needs to tell the two sides of an edge apart.
    return (std::uint64_t(a) << 32) | b;
}
struct TripleHash {
    std::size_t operator()(const std::array<std::uint32_t, 3>& key) const noexcept
    {
        std::uint64_t h = key[0];
        h = h * 0x9E3779B97F4A7C15ull + key[1];
        h = h * 0x9E3779B97F4A7C15ull + key[2];
        return std::size_t((h * 0x9E3779B97F4A7C15ull) >> 20);
    }
};

} // namespace

// Drops the smaller of x and y and turns the remaining pair by 90 degrees, which avoids dividing
// by a tiny length when another axis dominates. For { 0, 0, 1 } the result is { 0, 1, 0 }.
std::array<float, 3> perpendicular(const std::array<float, 3>& n)
{
    if (std::fabs(n[0]) > std::fabs(n[1])) {
        const float l = std::sqrt(n[0] * n[0] + n[2] * n[2]);
        return { -n[2] / l, 0.0f, n[0] / l };
    }
    const float l = std::sqrt(n[1] * n[1] + n[2] * n[2]);
    // The zero vector has no perpendicular; any unit vector will do.
    if (l == 0)
        return { 1.0f, 0.0f, 0.0f };
    return { 0.0f, n[2] / l, -n[1] / l };
}

template <typename T> SimpleTriMesh<T>::SimpleTriMesh()
{
    computeBoundingBox();
}

// Positions are checked first because the fallback copies their triangle list for the texture
// coordinates. A single bad texture index discards the whole set in favour of the x and y of the
// positions, or throws when no fallback is wanted.
template <typename T> void SimpleTriMesh<T>::checkIndices(bool texCoordFallback)
{
    for (const Triangle& triangle : positionTriangles)
        for (std::uint32_t index : triangle)
            if (index >= positions.size())
                throw std::runtime_error("Invalid vertex index");
    for (const Triangle& triangle : texCoordTriangles)
        for (std::uint32_t index : triangle)
            if (index >= texCoords.size()) {
                if (!texCoordFallback)
                    throw std::runtime_error("Invalid texcoord index");
                texCoords.resize(positions.size());
                for (std::size_t i = 0; i < positions.size(); ++i)
                    texCoords[i] = { positions[i][0], positions[i][1] };
                texCoordTriangles = positionTriangles;
                return;
            }
}

template <typename T> void SimpleTriMesh<T>::computeFaceNormals()
{
    if (positions.empty())
        throw std::runtime_error("TriMesh is empty");
    faceNormals.resize(positionTriangles.size());
    for (std::size_t k = 0; k < positionTriangles.size(); ++k) {
        const Triangle& t = positionTriangles[k];
        const Vec3& p0 = positions[t[0]];
        faceNormals[k] = normalized(cross(minus(positions[t[1]], p0), minus(positions[t[2]], p0)));
    }
}

template <typename T> void SimpleTriMesh<T>::computeSmoothNormals()
{
    computeFaceNormals();
    normals.assign(positions.size(), Vec3 {});
    // Face normals are added at unit length, so each triangle counts equally at a vertex whatever
    // its area.
    for (std::size_t k = 0; k < positionTriangles.size(); ++k)
        for (std::uint32_t index : positionTriangles[k])
            add(normals[index], faceNormals[k]);
    for (Vec3& normal : normals)
        normal = normalized(normal);
    normalTriangles = positionTriangles;
}

template <typename T>
typename SimpleTriMesh<T>::Vec3 SimpleTriMesh<T>::computeFaceTangent(std::size_t k) const
{
    const Triangle& t = positionTriangles[k];
    const Vec3& p0 = positions[t[0]];
    const Vec3 e1 = minus(positions[t[1]], p0);
    const Vec3 e2 = minus(positions[t[2]], p0);
    const Vec3 n = normalized(cross(e1, e2));
    const std::array<Vec2, 3> uv = texCoordsOfTriangle(k);
    const T du1 = uv[1][0] - uv[0][0], dv1 = uv[1][1] - uv[0][1];
    const T du2 = uv[2][0] - uv[0][0], dv2 = uv[2][1] - uv[0][1];
    // Solves e1 = du1 * T + dv1 * B and e2 = du2 * T + dv2 * B for T, the direction in which u
    // grows. With texture corners (0,0), (1,0), (0,1) the determinant is 1, a is 1 and b is 0, so
    // the tangent follows e1.
    const T det = du1 * dv2 - du2 * dv1;
    // The texture corners are nearly collinear and define no direction. Triangles without usable
    // coordinates also end here, since texCoordsOfTriangle returns zeros for them.
    if (std::fabs(det) < T(1.1920929e-7))
        return perpendicular(n);
    const T a = dv2 / det, b = dv1 / det;
    return normalized(Vec3 { e1[0] * a - e2[0] * b, e1[1] * a - e2[1] * b, e1[2] * a - e2[2] * b });
}

template <typename T> void SimpleTriMesh<T>::computeNormalsAndTangents()
{
    if (positions.empty())
        throw std::runtime_error("TriMesh is empty");
    // Without a texture mapping the tangents are arbitrary directions across the smooth normals,
    // so the normals have to be computed first.
    if (texCoords.empty()) {
        computeSmoothNormals();
        tangents.resize(normals.size());
        for (std::size_t i = 0; i < normals.size(); ++i)
            tangents[i] = perpendicular(normals[i]);
        return;
    }
    const std::size_t count = positionTriangles.size();
    faceNormals.resize(count);
    faceTangents.resize(count);
    normals.assign(positions.size(), Vec3 {});
    tangents.assign(positions.size(), Vec3 {});
    for (std::size_t k = 0; k < count; ++k) {
        const Triangle& t = positionTriangles[k];
        const Vec3& p0 = positions[t[0]];
        faceNormals[k] = normalized(cross(minus(positions[t[1]], p0), minus(positions[t[2]], p0)));
        faceTangents[k] = computeFaceTangent(k);
        for (std::uint32_t index : t) {
            add(normals[index], faceNormals[k]);
            add(tangents[index], faceTangents[k]);
        }
    }
    normalTriangles = positionTriangles;
    for (Vec3& normal : normals)
        normal = normalized(normal);
    for (const Triangle& t : positionTriangles)
        for (std::uint32_t i : t) {
            const Vec3& n = normals[i];
            // The two cross products remove the part of the summed tangent that lies along the
            // normal, which needs the unit normals from the loop above. A vertex shared by several
            // triangles is handled repeatedly, but a tangent already perpendicular to its normal
            // keeps its direction.
            const Vec3 bitangent = normalized(cross(n, normalized(tangents[i])));
            tangents[i] = normalized(cross(bitangent, n));
        }
}

template <typename T> void SimpleTriMesh<T>::computeBoundingBox()
{
    const T big = std::numeric_limits<T>::max();
    // The box starts inverted so that the first vertex sets both corners. A mesh without triangles
    // keeps it that way, and positions that no triangle uses do not count.
    boundingBox = { Vec3 { big, big, big }, Vec3 { -big, -big, -big } };
    for (const Triangle& t : positionTriangles)
        for (std::uint32_t index : t)
            for (std::size_t axis = 0; axis < 3; ++axis) {
                boundingBox[0][axis] = std::min(boundingBox[0][axis], positions[index][axis]);
                boundingBox[1][axis] = std::max(boundingBox[1][axis], positions[index][axis]);
            }
}

template <typename T>
std::array<typename SimpleTriMesh<T>::Vec2, 3> SimpleTriMesh<T>::texCoordsOfTriangle(
    std::size_t k) const
{
    // The result is all or nothing: a missing triangle or one bad index gives zeros for all three
    // corners, never a mixture.
    std::array<Vec2, 3> result {};
    if (k >= texCoordTriangles.size())
        return result;
    for (std::uint32_t index : texCoordTriangles[k])
        if (index >= texCoords.size())
            return result;
    for (std::size_t c = 0; c < 3; ++c)
        result[c] = texCoords[texCoordTriangles[k][c]];
    return result;
}

// Gives each distinct combination of position, normal and texture index one vertex, numbered by
// first appearance. A position used with two texture coordinates along a seam becomes two
// vertices.
template <typename T> void SimpleTriMesh<T>::makeSingleIndexMesh(SimpleTriMesh& out) const
{
    // The output is emptied before this mesh is read, so it must be a different object.
    out = SimpleTriMesh();
    FlatTable<std::array<std::uint32_t, 3>, TripleHash> vertices(positions.size());
    out.positions.reserve(positions.size());
    out.normals.reserve(normals.size());
    out.tangents.reserve(tangents.size());
    out.texCoords.reserve(positions.size());
    std::vector<Triangle> triangles(positionTriangles.size());
    const bool withNormals = normalTriangles.size() == positionTriangles.size();
    const bool withTexCoords = texCoordTriangles.size() == positionTriangles.size();
    for (std::size_t k = 0; k < positionTriangles.size(); ++k)
        for (std::size_t c = 0; c < 3; ++c) {
            const std::uint32_t p = positionTriangles[k][c];
            // A list of the wrong length is ignored: the same placeholder for every corner keeps
            // it from splitting vertices.
            const std::uint32_t n = withNormals ? normalTriangles[k][c] : kAbsent;
            const std::uint32_t t = withTexCoords ? texCoordTriangles[k][c] : kAbsent;
            bool added = false;
            const std::uint32_t vertex
                = vertices.insert({ p, n, t }, std::uint32_t(out.positions.size()), added);
            if (added) {
                out.positions.push_back(positions[p]);
                if (n < normals.size())
                    out.normals.push_back(normals[n]);
                // Tangents are looked up by position index, matching computeNormalsAndTangents,
                // which stores one per position.
                if (p < tangents.size())
                    out.tangents.push_back(tangents[p]);
                if (t < texCoords.size())
                    out.texCoords.push_back(texCoords[t]);
            }
            triangles[k][c] = vertex;
        }
    out.positionTriangles = triangles;
    out.normalTriangles = triangles;
    out.texCoordTriangles = std::move(triangles);
    // Triangles keep their order, so the per-face data carries over unchanged.
    out.faceNormals = faceNormals;
    out.faceTangents = faceTangents;
    out.computeBoundingBox();
}

// Writes six indices per triangle: each corner followed by the vertex facing it across the edge
// that starts there. For triangles (0,1,2) and (2,1,3) the first gets 0, 2, 1, 3, 2, 1, where 3
// comes from the neighbour.
template <typename T> void SimpleTriMesh<T>::computeAdjacency()
{
    FlatTable<std::uint64_t, EdgeHash> third(positions.size() + positionTriangles.size());
    for (const Triangle& t : positionTriangles)
        for (std::size_t e = 0; e < 3; ++e) {
            bool added = false;
            const std::uint32_t stored
                = third.insert(edgeKey(t[e], t[(e + 1) % 3]), t[(e + 2) % 3], added);
            // The first triangle stored for a directed edge wins. A second one with another
            // opposite vertex only causes the warning.
            if (!added && stored != t[(e + 2) % 3])
                std::fputs("Warning: Encountered non-manifold edge in triangle mesh!\n", stdout);
        }
    adjacency.resize(positionTriangles.size() * 6);
    std::uint32_t* out = adjacency.data();
    for (const Triangle& t : positionTriangles)
        for (std::size_t e = 0; e < 3; ++e) {
            // A neighbour with the same orientation runs through the shared edge in the opposite
            // direction, hence the swapped key. On a border the triangle's own third vertex stands
            // in.
            const std::uint32_t* found = third.find(edgeKey(t[(e + 1) % 3], t[e]));
            *out++ = t[e];
            *out++ = found ? *found : t[(e + 2) % 3];
        }
}

// The member templates are defined in this source file, so another scalar type needs its own
// instantiation here.
template class SimpleTriMesh<float>;

} // namespace MIRAVEL::mview
