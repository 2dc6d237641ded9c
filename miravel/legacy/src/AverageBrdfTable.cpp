/*
 * Averages a decoder's cosine-weighted luminance over the surface into a table with one row per
 * incoming cell and one column per outgoing cell. The directions of every cell are worked out
 * once, then each of 128 pseudo-random surface positions adds one sample to every cell, and the
 * sums are scaled by 1/128. In half-vector mode the incoming cell describes the half vector, and
 * the light is found by reflecting the view about it.
 */
#include <miravel/legacy/AverageBrdfTable.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <stdexcept>
#include <vector>

namespace MIRAVEL::legacy::btfdecode {

namespace {

constexpr float pi = 3.14159265358979323846f;
constexpr float twoPi = 2.0f * pi;
constexpr float smallestSample = 1.1920929e-7f; // 2^-23
// The closing scale factor in computeAverageBrdfTable is written out as 1/128, so both must change
// together.
constexpr int positionCount = 128;

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

Vector3 fromAngles(float theta, float phi)
{
    return { std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta) };
}

float dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

/// The view and light of one table cell, with the cell's solid-angle weight.
/// They do not depend on the surface position, so they are made once.
struct CellDirections {
    Vector3 view;
    Vector3 light;
    float weight = 1.0f;
};

// Computes 2(h.v)h - v and normalises it: half (0, 0, 1) and view (0.6, 0, 0.8) give (-0.6, 0,
// 0.8). The light may end up below the surface; computeAverageBrdfTable tests its z.
Vector3 mirroredAboutHalfVector(Vector3 half, const Vector3& view)
{
    float cosine = dot(half, view);
    if (cosine < 0.0f) {
        half = { -half.x, -half.y, -half.z };
        cosine = -cosine;
    }
    Vector3 light { 2.0f * cosine * half.x - view.x, 2.0f * cosine * half.y - view.y,
        2.0f * cosine * half.z - view.z };
    const float length = std::sqrt(dot(light, light));
    if (length != 0.0f)
        light = { light.x / length, light.y / length, light.z / length };
    return light;
}

/// Cell directions in table order: row by row, each row's columns in turn.
std::vector<CellDirections> cellDirections(
    int nThetaOut, int nPhiOut, int nThetaIn, int nPhiIn, bool halfVector)
{
    const auto columns = static_cast<std::size_t>(nThetaOut) * static_cast<std::size_t>(nPhiOut);
    const auto rows = static_cast<std::size_t>(nThetaIn) * static_cast<std::size_t>(nPhiIn);
    std::vector<CellDirections> cells(rows * columns);
    for (int j = 0; j < nThetaOut; ++j)
        for (int l = 0; l < nPhiOut; ++l) {
            const float thetaOut = (float(j) + 0.5f) / float(nThetaOut) * (pi / 2.0f);
            const float phiOut = (float(l) + 0.5f) / float(nPhiOut) * twoPi;
            const Vector3 view = fromAngles(thetaOut, phiOut);
            const auto column = static_cast<std::size_t>(j) * std::size_t(nPhiOut) + std::size_t(l);
            for (int p = 0; p < nPhiIn; ++p) {
                float phi = (float(p) + 0.5f) / float(nPhiIn) * twoPi;
                if (halfVector) {
                    // The half vector's azimuth is counted from the view's. Both angles are below
                    // a full turn, so one subtraction is enough.
                    phi += phiOut;
                    if (phi > twoPi)
                        phi -= twoPi;
                }
                for (int q = 0; q < nThetaIn; ++q) {
                    const float t = (float(q) + 0.5f) / float(nThetaIn);
                    // Half-vector cells are even in the cosine, so their rings cover equal solid
                    // angles and get weight 1; direct cells are even in the angle and need
                    // sin(theta). With two rings, t = 0.25 and 0.75 give about 75.5 and 41.4
                    // degrees, against 22.5 and 67.5.
                    const float theta = halfVector ? std::acos(t) : t * (pi / 2.0f);
                    const Vector3 direction = fromAngles(theta, phi);
                    const auto row
                        = static_cast<std::size_t>(p) * std::size_t(nThetaIn) + std::size_t(q);
                    // With 2 x 3 outgoing and 4 x 5 incoming cells (theta x phi), j = 1, l = 2, p
                    // = 1, q = 2 give column 5, row 6 and index 6 * 6 + 5 = 41.
                    CellDirections& cell = cells[row * columns + column];
                    cell.view = view;
                    cell.light = halfVector ? mirroredAboutHalfVector(direction, view) : direction;
                    cell.weight = halfVector ? 1.0f : std::sin(theta);
                }
            }
        }
    return cells;
}

} // namespace

void computeAverageBrdfTable(const DecodeWrapper& decoder, utils::FloatTable& table, int nThetaOut,
    int nPhiOut, int nThetaIn, int nPhiIn, bool halfVector)
{
    if (nThetaOut < 1 || nPhiOut < 1 || nThetaIn < 1 || nPhiIn < 1)
        throw std::invalid_argument("Average BRDF table: cell counts must be positive");
    const auto rows = static_cast<std::uint64_t>(nThetaIn) * static_cast<std::uint64_t>(nPhiIn);
    const auto columns
        = static_cast<std::uint64_t>(nThetaOut) * static_cast<std::uint64_t>(nPhiOut);
    if (table.rows != rows || table.columns != columns)
        table = utils::FloatTable(rows, columns);

    const std::vector<CellDirections> cells
        = cellDirections(nThetaOut, nPhiOut, nThetaIn, nPhiIn, halfVector);
    // The fixed seed repeats the same positions on every run, and all cells share them. Drawing v
    // before u is part of that sequence: swapping the two changes the table.
    std::mt19937 generator(5489u);
    for (int i = 0; i < positionCount; ++i) {
        const float v = std::generate_canonical<float, 24>(generator);
        const float u = std::generate_canonical<float, 24>(generator);
        const float position[2] = { u, v };
        for (std::size_t e = 0; e < cells.size(); ++e) {
            const CellDirections& cell = cells[e];
            float sample = smallestSample;
            // A light at or below the horizon is not evaluated and adds just the floor value,
            // which also replaces zero and negative products.
            if (cell.light.z > 0.0f) {
                float colour[3] = {};
                const float view[3] = { cell.view.x, cell.view.y, cell.view.z };
                const float light[3] = { cell.light.x, cell.light.y, cell.light.z };
                decoder.evaluateDirections(colour, nullptr, view, light, position, false);
                const float luminance
                    = 0.299f * colour[0] + 0.587f * colour[1] + 0.114f * colour[2];
                sample = std::max(luminance * cell.light.z * cell.weight, smallestSample);
            }
            table.values[e] += sample;
        }
    }
    for (float& value : table.values)
        value *= 0.0078125f; // 1/128
}

} // namespace MIRAVEL::legacy::btfdecode
