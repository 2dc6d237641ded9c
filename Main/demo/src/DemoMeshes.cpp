/*
 * Generates the demo's sphere and rounded box and writes them as OBJ text. Both shapes are sampled
 * on regular grids: every grid point becomes a vertex of a Mesh, neighbouring points are joined by
 * addQuad, and writeObj prints the result. Vertices are repeated along texture seams, because one
 * index selects position, normal and texture coordinate together.
 */
#include "Demo/DemoData.h"

#include "DemoTextFile.h"

#include <array>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace Vistrel::Demo {

namespace {

using Vector = std::array<double, 3>;

// The vector must not be zero, since its length is the divisor.
Vector normalised(const Vector& v)
{
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return { v[0] / length, v[1] / length, v[2] / length };
}

/// An indexed mesh whose vertices carry their own normal and texture
/// coordinate, so that a vertex index serves all three OBJ references.
struct Mesh {
    // The three vertex arrays grow together in add and must stay equally long.
    std::vector<Vector> positions;
    std::vector<Vector> normals;
    std::vector<std::array<double, 2>> texCoords;
    std::vector<std::array<std::size_t, 3>> triangles;

    // Returns the index of the new vertex, counted from 0.
    std::size_t add(const Vector& position, const Vector& normal, double u, double v)
    {
        positions.push_back(position);
        normals.push_back(normal);
        texCoords.push_back({ u, v });
        return positions.size() - 1;
    }

    /// Two counter-clockwise triangles of the quad a, b, c, d; a triangle
    /// that collapses at a pole is left out.
    void addQuad(std::size_t a, std::size_t b, std::size_t c, std::size_t d)
    {
        // The two triangles share the diagonal from a to c. Positions are compared rather than
        // indices, because the vertices at a pole have different indices but the same place.
        for (const auto& triangle : { std::array { a, b, c }, std::array { a, c, d } })
            if (positions[triangle[0]] != positions[triangle[1]]
                && positions[triangle[1]] != positions[triangle[2]]
                && positions[triangle[2]] != positions[triangle[0]])
                triangles.push_back(triangle);
    }
};

void writeObj(const std::filesystem::path& path, const Mesh& mesh, const std::string& name)
{
    std::ostringstream out;
    out.precision(7);
    out << "# " << name << ", written by the viewer's demo generator\no " << name << '\n';
    for (const auto& p : mesh.positions)
        out << "v " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
    for (const auto& t : mesh.texCoords)
        out << "vt " << t[0] << ' ' << t[1] << '\n';
    for (const auto& n : mesh.normals)
        out << "vn " << n[0] << ' ' << n[1] << ' ' << n[2] << '\n';
    for (const auto& triangle : mesh.triangles) {
        out << 'f';
        // OBJ counts from 1, so index 0 is written as 1/1/1.
        for (const std::size_t index : triangle)
            out << ' ' << index + 1 << '/' << index + 1 << '/' << index + 1;
        out << '\n';
    }
    writeTextFile(path, out.str());
}

} // namespace

void writeSphere(const std::filesystem::path& path)
{
    constexpr int columns = 64;
    constexpr int rows = 32;
    constexpr double radius = 0.5;
    Mesh mesh;
    // Both loops include their end value, which gives 33 x 65 vertices. The last column lies on
    // the first but has u = 1 instead of 0; without it the last strip would run the whole texture
    // backwards.
    for (int row = 0; row <= rows; ++row) {
        const double v = double(row) / rows;
        // Row 0 is the south pole with v = 0, and row 32 the north pole with v = 1.
        const double theta = std::numbers::pi * (1.0 - v); // polar angle from +z
        for (int column = 0; column <= columns; ++column) {
            const double u = double(column) / columns;
            const double phi = 2.0 * std::numbers::pi * u;
            // The poles get exact coordinates so that the collapsed triangles
            // there are recognised.
            const double ring = (row == 0 || row == rows) ? 0.0 : std::sin(theta);
            const Vector normal { ring * std::cos(phi), ring * std::sin(phi),
                row == 0          ? -1.0
                    : row == rows ? 1.0
                                  : std::cos(theta) };
            mesh.add({ radius * normal[0], radius * normal[1], radius * normal[2] }, normal, u, v);
        }
    }
    const auto at = [](int row, int column) { return std::size_t(row * (columns + 1) + column); };
    // Each pole row loses one triangle per column, so 2 x 32 x 64 - 128 = 3968 triangles remain.
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            mesh.addQuad(
                at(row, column), at(row, column + 1), at(row + 1, column + 1), at(row + 1, column));
    writeObj(path, mesh, "Sphere");
}

void writeRoundedBox(const std::filesystem::path& path)
{
    // A superellipsoid |x|^n + |y|^n + |z|^n = h^n: flat faces that round
    // smoothly into each other, sampled through a grid on each cube face.
    constexpr double exponent = 8.0;
    constexpr double halfSize = 0.5;
    constexpr int steps = 24;
    Mesh mesh;
    for (int axis = 0; axis < 3; ++axis)
        for (const double side : { -1.0, 1.0 }) {
            const int uAxis = (axis + 1) % 3;
            const int vAxis = (axis + 2) % 3;
            // Each face adds its own 25 x 25 vertices, so its indices start at this offset.
            const std::size_t first = mesh.positions.size();
            for (int j = 0; j <= steps; ++j)
                for (int i = 0; i <= steps; ++i) {
                    const double u = double(i) / steps;
                    const double v = double(j) / steps;
                    Vector direction {};
                    // One component is always 1 or -1, so the sum below is at least 1 and the root
                    // never divides by zero.
                    direction[axis] = side;
                    // Mirrored on the negative side to keep the winding outwards.
                    direction[uAxis] = side * (2.0 * u - 1.0);
                    direction[vAxis] = 2.0 * v - 1.0;
                    double sum = 0.0;
                    for (const double c : direction)
                        sum += std::pow(std::abs(c), exponent);
                    // Moves the cube point along its ray onto the surface. A face centre has sum 1
                    // and stays at 0.5; a corner has sum 3, the eighth root of 3 is about 1.147,
                    // and each coordinate shrinks to about 0.436.
                    const double scale = halfSize / std::pow(sum, 1.0 / exponent);
                    Vector position {};
                    Vector gradient {};
                    for (int c = 0; c < 3; ++c) {
                        position[c] = direction[c] * scale;
                        // The surface's gradient is the normal's direction: each coordinate to the
                        // power 7 with its sign put back, as the absolute value drops it. The
                        // constant factor is left out because normalised removes it. Depending on
                        // position alone, normals agree where two faces meet, so no edge shows in
                        // the shading.
                        gradient[c] = std::copysign(
                            std::pow(std::abs(position[c]) / halfSize, exponent - 1.0),
                            position[c]);
                    }
                    mesh.add(position, normalised(gradient), u, v);
                }
            const auto at = [&](int i, int j) { return first + std::size_t(j * (steps + 1) + i); };
            for (int j = 0; j < steps; ++j)
                for (int i = 0; i < steps; ++i)
                    mesh.addQuad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
        }
    writeObj(path, mesh, "Rounded Box");
}

} // namespace Vistrel::Demo
