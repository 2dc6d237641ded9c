/*
 * Checks the PCHIP routines, which first derive a slope at each knot and then evaluate piecewise
 * cubics from knots, values and slopes. slopesOf and valuesAt wrap the one-channel calls and
 * expect status 0. Small cases cover shape, statuses and extrapolation, and a table of scipy
 * results covers random data in the one-channel and multi-channel forms. The multi-channel arrays
 * are interleaved, with the channels of one knot next to each other. Their bad arguments are
 * reported as failed checks, while the one-channel forms return a status.
 */
#include "CheckCapture.h"

#include <kelvane/Core/Common/Interpolate/pchipInterp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace kelvane {
namespace {

std::vector<double> slopesOf(const std::vector<double>& x, const std::vector<double>& f)
{
    // The filler -7 makes a slope that was not written stand out; valuesAt does the same for
    // values.
    std::vector<double> d(x.size(), -7.0);
    EXPECT_EQ(pchipDerivatives(static_cast<int>(x.size()), x.data(), f.data(), d.data()), 0);
    return d;
}

std::vector<double> valuesAt(const std::vector<double>& x, const std::vector<double>& f,
    const std::vector<double>& d, const std::vector<double>& xe)
{
    std::vector<double> fe(xe.size(), -7.0);
    EXPECT_EQ(pchipEvaluate(static_cast<int>(x.size()), x.data(), f.data(), d.data(),
                  static_cast<int>(xe.size()), xe.data(), fe.data()),
        0);
    return fe;
}

TEST(Pchip, FlatSegmentsStayFlat)
{
    const std::vector<double> x = { 0, 1, 2, 3 };
    const std::vector<double> f = { 0, 1, 1, 2 };
    const std::vector<double> d = slopesOf(x, f);
    // The segment from 1 to 2 is level, so the slopes at both its ends must be zero. Equal end
    // values and zero slopes make that cubic the constant 1, and the curve can't leave the range
    // of the data.
    EXPECT_EQ(d[1], 0.0);
    EXPECT_EQ(d[2], 0.0);
    std::vector<double> xe;
    for (int i = 0; i <= 300; ++i)
        xe.push_back(i / 100.0);
    for (const double v : valuesAt(x, f, d, xe)) {
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 2.0);
    }
    for (const double v : valuesAt(x, f, d, { 1.2, 1.5, 1.9 }))
        EXPECT_EQ(v, 1.0);
}

TEST(Pchip, StatusesOfBadArguments)
{
    std::vector<double> d(3);
    const std::vector<double> f = { 1, 2, 3 };
    const std::vector<double> twoKnots = { 0, 2 };
    ASSERT_EQ(pchipDerivatives(2, twoKnots.data(), f.data(), d.data()), 0);
    // With two knots the curve is a straight line, and both slopes are (2 - 1) / (2 - 0) = 0.5.
    EXPECT_EQ(d[0], 0.5);
    EXPECT_EQ(d[1], 0.5);

    // Knots must strictly increase, so the repeated 0 is refused with -3 by both routines.
    const std::vector<double> repeated = { 0, 0, 1 };
    EXPECT_EQ(pchipDerivatives(3, repeated.data(), f.data(), d.data()), -3);
    EXPECT_EQ(pchipDerivatives(1, twoKnots.data(), f.data(), d.data()), -1);

    const double xe = 0.5;
    double fe = 0;
    EXPECT_EQ(pchipEvaluate(3, repeated.data(), f.data(), d.data(), 1, &xe, &fe), -3);
    EXPECT_EQ(pchipEvaluate(1, twoKnots.data(), f.data(), d.data(), 1, &xe, &fe), -1);
    EXPECT_EQ(pchipEvaluate(2, twoKnots.data(), f.data(), d.data(), 0, &xe, &fe), -4);

    int next[2] = { 5, 5 };
    // A single cubic whose interval has both ends at 1 has no length to divide by.
    EXPECT_EQ(hermiteCubicEvaluate(1, 1, 0, 1, 0, 0, 1, &xe, &fe, next), -2);
}

TEST(Pchip, OneCubicCountsPointsOutsideItsInterval)
{
    const double xe[] = { -1, 0, 0.5, 1, 2, 3 };
    double fe[6];
    // Starts at 9 so that counts added to old contents would be noticed. Only -1 lies below the
    // interval and 2 and 3 lie above; the ends 0 and 1 belong to it. Points outside are still
    // evaluated, by extending the cubic.
    int next[2] = { 9, 9 };
    ASSERT_EQ(hermiteCubicEvaluate(0, 1, 0, 1, 1, 1, 6, xe, fe, next), 0);
    EXPECT_EQ(next[0], 1);
    EXPECT_EQ(next[1], 2);
    EXPECT_EQ(fe[2], 0.5); // the line y = x
    EXPECT_EQ(fe[5], 3.0);
}

TEST(Pchip, KnotsAreReproducedAndPointOrderDoesNotMatter)
{
    const std::vector<double> x = { 0, 1, 2, 3, 4 };
    const std::vector<double> f = { 1, 3, 2, 5, 4 };
    const std::vector<double> d = slopesOf(x, f);
    const std::vector<double> atKnots = valuesAt(x, f, d, x);
    // The first four knots each start an interval, where the distance is zero and the value comes
    // back unrounded. The last knot can only be the end of one, so it gets a tolerance.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(atKnots[i], f[i]) << i;
    EXPECT_NEAR(atKnots[4], f[4], 1e-12);

    const std::vector<double> sorted = valuesAt(x, f, d, { 0.5, 1.5, 2.5, 5.0 });
    // The same four points in another order, so the search for an interval also has to move
    // backwards. The point 5.0 lies beyond the last knot.
    const std::vector<double> unsorted = valuesAt(x, f, d, { 2.5, 0.5, 5.0, 1.5 });
    EXPECT_EQ(unsorted[0], sorted[2]);
    EXPECT_EQ(unsorted[1], sorted[0]);
    EXPECT_EQ(unsorted[2], sorted[3]);
    EXPECT_EQ(unsorted[3], sorted[1]);
}

// --- against scipy's PchipInterpolator ------------------------------------------

struct ReferenceCase {
    int knots = 0;
    int channels = 0;
    std::map<std::string, std::vector<double>> rows;
};

// Reads words separated by white space. A line "case" gives name, knot count, channel count and
// point count; the rows after it are a label and its numbers. Row lengths come from those counts,
// so the case line must precede its rows. An unreadable file gives an empty map, which the caller
// detects by the number of cases.
std::map<std::string, ReferenceCase> readReferenceTable()
{
    std::map<std::string, ReferenceCase> cases;
    std::ifstream in(KELVANE_PCHIP_REFERENCE);
    std::string word;
    ReferenceCase* current = nullptr;
    int points = 0;
    while (in >> word) {
        if (word == "case") {
            std::string name;
            ReferenceCase c;
            in >> name >> c.knots >> c.channels >> points;
            // The pointer stays valid while further cases are added, because inserting into a
            // std::map doesn't move its elements.
            current = &(cases[name] = c);
            continue;
        }
        // x has one value per knot and xe one per point; fe has one per point and channel. Other
        // labels, here f and d, have one per knot and channel.
        const std::size_t count = (word == "x") ? current->knots
            : (word == "xe")                    ? points
            : (word == "fe")                    ? std::size_t(points) * current->channels
                                                : std::size_t(current->knots) * current->channels;
        std::vector<double>& row = current->rows[word];
        row.resize(count);
        for (double& v : row)
            in >> v;
    }
    return cases;
}

void expectClose(
    const std::vector<double>& actual, const std::vector<double>& expected, const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    // The tolerance is absolute up to magnitude 1 and relative above it: an expected 500 allows
    // 5e-10.
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-12 * std::max(1.0, std::fabs(expected[i])))
            << what << " value " << i;
}

TEST(Pchip, MatchesScipyOnRandomData)
{
    const auto cases = readReferenceTable();
    ASSERT_EQ(cases.size(), 3u) << "reference table " << KELVANE_PCHIP_REFERENCE;
    for (const auto& [name, c] : cases) {
        const auto& x = c.rows.at("x");
        const auto& f = c.rows.at("f");
        const auto& xe = c.rows.at("xe");
        const int ne = static_cast<int>(xe.size());

        // These computed slopes, not the reference ones, feed the evaluation below, so an error in
        // them would also show in the values.
        std::vector<double> d(f.size());
        ASSERT_EQ(
            pchipDerivativesMultiChannel(c.knots, x.data(), f.data(), d.data(), c.channels), 0);
        expectClose(d, c.rows.at("d"), name + " multi-channel slopes");
        std::vector<double> fe(c.rows.at("fe").size());
        ASSERT_EQ(pchipEvaluateMultiChannel(
                      c.knots, x.data(), f.data(), d.data(), ne, xe.data(), fe.data(), c.channels),
            0);
        expectClose(fe, c.rows.at("fe"), name + " multi-channel values");

        // The one-channel form, channel by channel.
        for (int channel = 0; channel < c.channels; ++channel) {
            std::vector<double> column;
            std::vector<double> expectedSlopes;
            std::vector<double> expectedValues;
            for (int i = 0; i < c.knots; ++i) {
                // Picks one channel out of the interleaved array: with 3 channels, knot 2 of
                // channel 1 is at 2 * 3 + 1 = 7.
                column.push_back(f[i * c.channels + channel]);
                expectedSlopes.push_back(c.rows.at("d")[i * c.channels + channel]);
            }
            for (int j = 0; j < ne; ++j)
                expectedValues.push_back(c.rows.at("fe")[j * c.channels + channel]);
            const std::vector<double> slopes = slopesOf(x, column);
            expectClose(slopes, expectedSlopes, name + " slopes");
            expectClose(valuesAt(x, column, slopes, xe), expectedValues, name + " values");
        }
    }
}

// --- checks of the multi-channel forms ------------------------------------------

TEST(Pchip, MultiChannelFormsReportTheirChecks)
{
    const double x[] = { 0, 1, 2 };
    double f[] = { 0, 1, 2, 3, 4, 5 };
    double d[6] = {};
    double fe[2] = { -7, -7 };
    const double xe = 0.5;

    {
        test::CheckCapture capture;
        EXPECT_EQ(pchipDerivativesMultiChannel(1, x, f, d, 2), -1);
        EXPECT_EQ(pchipEvaluateMultiChannel(1, x, f, d, 1, &xe, fe, 2), -1);
        EXPECT_EQ(test::CheckCapture::reports(), (std::vector<std::string> { "n >1", "n >1" }));
    }

    // NaN fails both comparisons of the range check. Index 3 is knot 1 of channel 1, and it is
    // restored afterwards so that the next call gets as far as the points.
    f[3] = NAN;
    EXPECT_EQ(test::failedCheckOf([&] { pchipDerivativesMultiChannel(3, x, f, d, 2); }),
        "f[i1*numberOfChannels+i2] >-1e20 && f[i1*numberOfChannels+i2] <1e20");
    EXPECT_EQ(d[0], 0.0); // nothing written before the check
    f[3] = 3;

    const double farAway = 1e21;
    EXPECT_EQ(
        test::failedCheckOf([&] { pchipEvaluateMultiChannel(3, x, f, d, 1, &farAway, fe, 2); }),
        "xe[i1] >-1e20 && xe[i1] <1e20");
    EXPECT_EQ(fe[0], -7.0);

    // The inputs are within 1e20, but the slope is not: with unit spacing and differences of 6e19
    // and -6e19, the three-point end formula gives (3 * 6e19 + 6e19) / 2 = 1.2e20. This check
    // therefore covers computed results, not arguments.
    double steep[] = { 0, 0, 6e19, 6e19, 0, 0 };
    EXPECT_EQ(test::failedCheckOf([&] { pchipDerivativesMultiChannel(3, x, steep, d, 2); }),
        "d[i1*numberOfChannels+i2] >-1e20 && d[i1*numberOfChannels+i2] <1e20");
}

} // namespace
} // namespace kelvane
