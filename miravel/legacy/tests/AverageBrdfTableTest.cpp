/*
 * Checks the average BRDF table against an independent calculation and at its limits. A fake
 * decoder supplies the colours, either a constant grey or a shade that varies with view and light.
 * The expected value of a cell comes from the directions at its centre, for tables indexed by
 * light direction and for tables indexed by half vector. Further tests pin which surface positions
 * are sampled, what dark cells hold and how bad cell counts are refused.
 */
#include "FakeDecoders.h"

#include <miravel/legacy/AverageBrdfTable.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <stdexcept>
#include <utility>

using namespace MIRAVEL::legacy::btfdecode;
using MIRAVEL::legacy::test::FakeBtfDecoder;
using MIRAVEL::utils::FloatTable;

namespace {

struct Direction {
    double x, y, z;
};

// Unit vector at angle theta from the z axis and phi from the x axis, so its z is the cosine to
// the pole: polar(0, phi) is (0, 0, 1).
Direction polar(double theta, double phi)
{
    return { std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta) };
}

/// Grey level of a cell's colour: differs with view and light, so a value in
/// the wrong cell shows.
float shadeByDirections(const float* view, const float* light, const float*)
{
    // The four weights differ, so swapped components change the result. They sum to 0.9375, which
    // keeps the grey above zero even if all four components were -1.
    return 1.0f + 0.5f * view[0] + 0.25f * view[1] + 0.125f * light[0] + 0.0625f * light[1];
}

/// The table entry of view cell (j, l) and light-side cell (p, q), worked out
/// in double precision from the cell centres.
double expectedEntry(int j, int l, int p, int q, int nThetaOut, int nPhiOut, int nThetaIn,
    int nPhiIn, bool halfVector)
{
    const double pi = 3.14159265358979323846;
    const double phiOut = (l + 0.5) / nPhiOut * 2 * pi;
    const Direction view = polar((j + 0.5) / nThetaOut * pi / 2, phiOut);
    // p steps through azimuth and q through the polar range. The added 0.5 picks the centre, so q
    // = 0 of 4 gives t = 0.125.
    double phi = (p + 0.5) / nPhiIn * 2 * pi;
    const double t = (q + 0.5) / nThetaIn;
    // With half vectors t is the cosine of the polar angle, hence the acos, and the azimuth counts
    // from that of the view. Otherwise t is a fraction of the quarter circle and the azimuth is
    // absolute.
    Direction light
        = polar(halfVector ? std::acos(t) : t * pi / 2, phi + (halfVector ? phiOut : 0));
    double weight = halfVector ? 1.0 : std::sin(t * pi / 2);
    if (halfVector) {
        const Direction h = light;
        double c = h.x * view.x + h.y * view.y + h.z * view.z;
        // Flips the half vector to the side of the view together with its cosine, so the
        // reflection below works with a non-negative c.
        const double sign = c < 0 ? -1.0 : 1.0;
        c *= sign;
        light = { 2 * c * sign * h.x - view.x, 2 * c * sign * h.y - view.y,
            2 * c * sign * h.z - view.z };
        const double length = std::sqrt(light.x * light.x + light.y * light.y + light.z * light.z);
        light = { light.x / length, light.y / length, light.z / length };
    }
    // A reflected light on or below the horizon contributes nothing, so the cell gets the floor
    // value instead of a negative cosine.
    if (light.z <= 0)
        return 1.1920929e-7;
    const double grey = 1.0 + 0.5 * view.x + 0.25 * view.y + 0.125 * light.x + 0.0625 * light.y;
    return std::max(grey * light.z * weight, 1.1920929e-7);
}

} // namespace

TEST(AverageBrdfTable, CellsHoldLuminanceTimesLightCosineAtTheirCentres)
{
    // All four counts differ, so a mixed-up index shows. Light cell p = 1, q = 2 is row 1 * 4 + 2
    // = 6, and view cell j = 1, l = 2 is column 1 * 3 + 2 = 5.
    const int nThetaOut = 2, nPhiOut = 3, nThetaIn = 4, nPhiIn = 5;
    for (const bool halfVector : { false, true }) {
        SCOPED_TRACE(halfVector ? "half vectors" : "light directions");
        FakeBtfDecoder decoder;
        decoder.shade = shadeByDirections;
        FloatTable table(nThetaIn * nPhiIn, nThetaOut * nPhiOut);
        computeAverageBrdfTable(decoder, table, nThetaOut, nPhiOut, nThetaIn, nPhiIn, halfVector);

        ASSERT_EQ(table.rows, 20u);
        ASSERT_EQ(table.columns, 6u);
        EXPECT_FALSE(decoder.lastFast);
        for (int j = 0; j < nThetaOut; ++j)
            for (int l = 0; l < nPhiOut; ++l)
                for (int p = 0; p < nPhiIn; ++p)
                    for (int q = 0; q < nThetaIn; ++q) {
                        const double expected = expectedEntry(
                            j, l, p, q, nThetaOut, nPhiOut, nThetaIn, nPhiIn, halfVector);
                        ASSERT_NEAR(table(p * nThetaIn + q, j * nPhiOut + l), expected,
                            2e-5 * std::max(1.0, expected))
                            << "view cell " << j << "," << l << " light cell " << p << "," << q;
                    }
    }
}

TEST(AverageBrdfTable, AveragesOver128PositionsOfTheDefaultSeededMersenneTwister)
{
    FakeBtfDecoder decoder;
    decoder.recordPositions = true;
    FloatTable table(1, 1);
    computeAverageBrdfTable(decoder, table, 1, 1, 1, 1, false);

    ASSERT_EQ(decoder.positions.size(), 128u);
    // mt19937's first two outputs, 3499211612 and 581869302, over 2^32:
    // v is drawn first, then u.
    EXPECT_FLOAT_EQ(decoder.positions[0][0], float(581869302.0 / 4294967296.0));
    EXPECT_FLOAT_EQ(decoder.positions[0][1], float(3499211612.0 / 4294967296.0));
    // A set drops duplicates, so 128 elements mean that no position was sampled twice.
    EXPECT_EQ(std::set(decoder.positions.begin(), decoder.positions.end()).size(), 128u);
    // A position-independent grey averages to itself.
    const double pi = 3.14159265358979323846;
    // A single cell has its centre at 45 degrees, so the result is 0.5 * 0.7071 * 0.7071 = 0.25.
    EXPECT_NEAR(table(0, 0), 0.5 * std::cos(pi / 4) * std::sin(pi / 4), 1e-5);
}

TEST(AverageBrdfTable, BlackOrUnlitCellsHoldTheSmallestSample)
{
    for (const bool halfVector : { false, true }) {
        FakeBtfDecoder decoder;
        decoder.grey = 0.0f;
        FloatTable table; // of the wrong shape: replaced by the right one
        computeAverageBrdfTable(decoder, table, 2, 2, 3, 2, halfVector);
        ASSERT_EQ(table.rows, 6u);
        ASSERT_EQ(table.columns, 4u);
        for (const float value : table.values)
            EXPECT_EQ(value, 1.1920929e-7f) << (halfVector ? "half vectors" : "lights");
    }
}

TEST(AverageBrdfTable, RefusesEmptyCellCounts)
{
    FakeBtfDecoder decoder;
    FloatTable table;
    // One zero and one negative count, at opposite ends of the argument list.
    for (const auto& counts : { std::array { 0, 1, 1, 1 }, std::array { 1, 1, 1, -2 } }) {
        try {
            computeAverageBrdfTable(
                decoder, table, counts[0], counts[1], counts[2], counts[3], true);
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Average BRDF table: cell counts must be positive");
        }
    }
    // The counts must be checked before the decoder is asked for a colour.
    EXPECT_EQ(decoder.evaluations, 0u);
}
