// makeSingleIndexMesh + computeAdjacency of a grid of about 1 M triangles
// against std::unordered_map inserts of the same keys (three corner
// triples and three directed edges per triangle); target: at most 2x and
// under 1 s. Then the CPU part of depth-sorted drawing (depths, sort,
// index rewrite) at 100 k and 1 M triangles against std::sort of the same
// float keys plus memcpy of the index bytes; target: at most 3x.
// Usage: mview-mesh-bench

#include <BenchTiming.h>

#include <miravel/mview/SimpleTriMesh.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <unordered_map>

using namespace MIRAVEL::mview;

namespace {

/// A side x side grid of quads, two triangles each, on a wavy surface; the
/// normal and texture indices equal the position indices.
SimpleTriMesh<float> grid(std::uint32_t side)
{
    SimpleTriMesh<float> mesh;
    const std::uint32_t n = side + 1;
    for (std::uint32_t y = 0; y < n; ++y)
        for (std::uint32_t x = 0; x < n; ++x) {
            mesh.positions.push_back({ float(x), float(y), 0.1f * float((x * 7 + y * 3) % 11) });
            mesh.normals.push_back({ 0.0f, 0.0f, 1.0f });
            mesh.texCoords.push_back({ float(x) / float(side), float(y) / float(side) });
        }
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x) {
            const std::uint32_t a = y * n + x, b = a + 1, c = a + n, d = c + 1;
            mesh.positionTriangles.push_back({ a, b, d });
            mesh.positionTriangles.push_back({ a, d, c });
        }
    mesh.normalTriangles = mesh.positionTriangles;
    mesh.texCoordTriangles = mesh.positionTriangles;
    return mesh;
}

struct TripleHash {
    std::size_t operator()(const std::array<std::uint32_t, 3>& key) const noexcept
    {
        std::uint64_t h = key[0];
        h = h * 0x9E3779B97F4A7C15ull + key[1];
        h = h * 0x9E3779B97F4A7C15ull + key[2];
        return std::size_t(h ^ (h >> 29));
    }
};

} // namespace

int main()
{
    const SimpleTriMesh<float> mesh = grid(708);
    const std::size_t triangles = mesh.positionTriangles.size();
    std::size_t sink = 0;

    const auto [convert, baseline] = ov::bench::bestOfAlternating(
        3,
        [&] {
            SimpleTriMesh<float> single;
            mesh.makeSingleIndexMesh(single);
            single.computeAdjacency();
            sink += single.adjacency.size();
        },
        [&] {
            std::unordered_map<std::array<std::uint32_t, 3>, std::uint32_t, TripleHash> corners;
            std::unordered_map<std::uint64_t, std::uint32_t> edges;
            corners.reserve(mesh.positions.size() + triangles);
            edges.reserve(mesh.positions.size() + triangles);
            for (std::size_t k = 0; k < triangles; ++k) {
                const auto& p = mesh.positionTriangles[k];
                for (std::size_t c = 0; c < 3; ++c) {
                    corners.try_emplace({ p[c], p[c], p[c] }, std::uint32_t(corners.size()));
                    edges.try_emplace((std::uint64_t(p[c]) << 32) | p[(c + 1) % 3], p[(c + 2) % 3]);
                }
            }
            sink += corners.size() + edges.size();
        });
    std::printf("single-index mesh + adjacency, %zu triangles: %.3f s, hash-map inserts %.3f s, "
                "ratio %.2f (target <= 2, and under 1 s)\n",
        triangles, convert, baseline, convert / baseline);

    std::array<float, 16> clip { 0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, -1.002f, -0.2002f, 0, 0, -1,
        0 };
    for (const std::uint32_t side : { 224u, 708u }) {
        const SimpleTriMesh<float> sortMesh = grid(side);
        std::vector<float> positions;
        std::vector<std::uint32_t> indices;
        for (const auto& p : sortMesh.positions)
            positions.insert(positions.end(), { p[0], p[1], p[2] - 1000.0f });
        for (const auto& t : sortMesh.positionTriangles)
            indices.insert(indices.end(), t.begin(), t.end());
        std::mt19937 random(1);
        std::vector<float> keys(indices.size() / 3);
        for (float& key : keys)
            key = std::uniform_real_distribution<float>(-1.0f, 1.0f)(random);
        std::vector<std::uint32_t> copy(indices.size());
        bool ascending = false;
        const auto [sorted, reference] = ov::bench::bestOfAlternating(
            5,
            [&] {
                ascending = !ascending;
                sortTrianglesByDepth(positions, indices, clip, ascending);
                sink += indices[0];
            },
            [&] {
                std::vector<float> shuffled = keys;
                std::sort(shuffled.begin(), shuffled.end());
                std::memcpy(copy.data(), indices.data(), indices.size() * sizeof(std::uint32_t));
                sink += copy[0] + std::size_t(shuffled[0] > 0);
            });
        std::printf("depth sort, %zu triangles: %.4f s, std::sort + memcpy %.4f s, ratio %.2f "
                    "(target <= 3)\n",
            keys.size(), sorted, reference, sorted / reference);
    }
    return sink == 0 ? 1 : 0;
}
