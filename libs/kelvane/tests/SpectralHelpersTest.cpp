/*
 * Checks the numerical parts beneath the spectral conversions: the age and field-size dependent
 * observer, resampling, Sprague and Lagrange interpolation, colour temperature and illuminant
 * tables. Expected values come from published figures, a reference file or small cases that can be
 * worked by hand. Interpolation and weight distribution are tested as a pair, because folding
 * weights onto a coarse grid must give the same integral as interpolating the samples to the fine
 * one. Several tests preset their outputs to odd values to show whether a call writes to them.
 */
#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>
#include <kelvane/Core/Common/ColorTransform/CorrelatedColorTemperature.h>
#include <kelvane/Core/Common/ColorTransform/IlluminantEntry.h>
#include <kelvane/Core/Common/ColorTransform/PhysiologicalObserver.h>
#include <kelvane/Core/Common/Interpolate/Lagrange.h>
#include <kelvane/Core/Common/Interpolate/Sprague.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <numeric>
#include <vector>

namespace kelvane {
namespace {

TEST(PhysiologicalObserver, HuntPointerEstevezInverse)
{
    // The last row is 0, 0, 1, so the third cone response passes unchanged into the third
    // colour-matching function. The tests below rely on this when they read column 2 as S.
    const cMatrixDC inverse = huntPointerEstevezInverse();
    const double expected[9] = { 1.91020, -1.11212, 0.20191, 0.37095, 0.62905, 0, 0, 0, 1 };
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(inverse.valueAt(i), expected[i], 1e-5) << i;
}

TEST(PhysiologicalObserver, ThirdFunctionIsExactlyZeroFrom620nm)
{
    ColorSpaceStruct observer;
    cMatrixDC cmfs;
    ASSERT_TRUE(computePhysiologicalObserver(observer, cmfs));
    // 79 rows run from 390 to 780 nm in 5 nm steps, so a wavelength w sits in row (w - 390) / 5.
    ASSERT_EQ(cmfs.numberOfRows(), 79);
    ASSERT_EQ(cmfs.numberOfColumns(), 3);
    // Starts at row 46. The comparison is exact: a tiny residue from the model would fail.
    for (int j = (620 - 390) / 5; j < 79; ++j)
        EXPECT_EQ(cmfs.getElement(j, 2), 0.0) << j;
    // Row 12, near the peak, shows that the column is not simply zero everywhere.
    EXPECT_GT(cmfs.getElement((450 - 390) / 5, 2), 0.5);
}

// The model for 32 years and 2 degrees against the published CIE 2006 2
// degree cone fundamentals: the Hunt-Pointer-Estevez matrix takes the
// colour-matching functions back to the normalised fundamentals. The model
// tables are the 5 nm tabulations, the published fundamentals were derived
// at finer steps, so S differs by up to 0.85 % of its peak (near 445 nm).
TEST(PhysiologicalObserver, GivesThePublishedConeFundamentals)
{
    std::ifstream in(KELVANE_CONE_REFERENCE);
    std::vector<double> reference(
        (std::istream_iterator<double>(in)), std::istream_iterator<double>());
    // An unreadable file yields an empty vector, so this check stops the test before the loops
    // index into it, and the message names the path. The file holds three values per wavelength,
    // 237 in all.
    ASSERT_EQ(reference.size(), 79u * 3u) << KELVANE_CONE_REFERENCE;
    cMatrixDC cmfs;
    computePhysiologicalObserver(ColorSpaceStruct(), cmfs);
    const double hpe[3][3]
        = { { 0.38971, 0.68898, -0.07868 }, { -0.22981, 1.18340, 0.04641 }, { 0, 0, 1 } };
    // One tolerance per cone, in the order L, M, S. The last one, 9e-3, leaves just enough room
    // for the 0.85 % difference in S.
    const double tolerance[3] = { 3e-4, 3e-3, 9e-3 };
    for (int j = 0; j < 79; ++j) {
        for (int c = 0; c < 3; ++c) {
            double cone = 0.0;
            for (int k = 0; k < 3; ++k)
                cone += hpe[c][k] * cmfs.getElement(j, k);
            EXPECT_NEAR(cone, reference[3 * j + c], tolerance[c]) << 390 + 5 * j << " nm, " << c;
        }
    }
}

TEST(PhysiologicalObserver, FieldSizeIsClampedAndAgeScalesTheLens)
{
    // Field sizes 0.5 and 20 must give exactly the results of 1 and 10, the limits of the range.
    // The age check compares 70 years with a default descriptor and only asks that some value
    // differs.
    ColorSpaceStruct small, one, large, ten, older;
    small.m_observerFieldSize = 0.5;
    one.m_observerFieldSize = 1.0;
    large.m_observerFieldSize = 20.0;
    ten.m_observerFieldSize = 10.0;
    older.m_observerAge = 70.0;
    cMatrixDC a, b, c, d, e, f;
    computePhysiologicalObserver(small, a);
    computePhysiologicalObserver(one, b);
    computePhysiologicalObserver(large, c);
    computePhysiologicalObserver(ten, d);
    computePhysiologicalObserver(older, e);
    computePhysiologicalObserver(ColorSpaceStruct(), f);
    bool differs = false;
    for (int i = 0; i < 79 * 3; ++i) {
        EXPECT_EQ(a.valueAt(i), b.valueAt(i));
        EXPECT_EQ(c.valueAt(i), d.valueAt(i));
        differs = differs || e.valueAt(i) != f.valueAt(i);
    }
    EXPECT_TRUE(differs);
}

TEST(ResampleToWavelengths, TrimsToThePositiveStretch)
{
    const double values[5] = { -1, 0, 2, 4, 0 }; // 400..440 nm
    cMatrixDC out;
    // Preset to a value no valid index can have, so that an index left unset shows up.
    int first = -7, last = -7;
    // The target runs from 400 to 440 nm in 5 nm steps and interpolates to -1, -0.5, 0, 1, 2, 3,
    // 4, 2, 0. Trimming keeps indices 3 to 7, and the output columns count from `first`: column 2
    // is index 5, or 425 nm, with the value 3.
    resampleToWavelengths(values, { 400, 440, 10 }, out, 400, 5, 9, first, last, true);
    EXPECT_EQ(first, 3); // 415 nm: 1
    EXPECT_EQ(last, 7); // 435 nm: 2
    ASSERT_EQ(out.numberOfColumns(), 5);
    EXPECT_DOUBLE_EQ(out.valueAt(0), 1.0);
    EXPECT_DOUBLE_EQ(out.valueAt(2), 3.0);

    // Without trimming every target sample stays, so the indices span the whole request and
    // negative values become 0 instead of being cut off.
    resampleToWavelengths(values, { 400, 440, 10 }, out, 400, 10, 3, first, last, false);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 2);
    EXPECT_EQ(out.valueAt(0), 0.0); // clamped at 0
    EXPECT_EQ(out.valueAt(2), 2.0);

    // Nothing positive: an empty row, not a negative size.
    const double negative[3] = { -1, -2, -3 };
    // With nothing to keep, last ends up one below first, so the usual count last - first + 1
    // still works and gives 0.
    resampleToWavelengths(negative, { 400, 420, 10 }, out, 400, 10, 3, first, last, true);
    EXPECT_EQ(out.numberOfRows(), 1);
    EXPECT_EQ(out.numberOfColumns(), 0);
    EXPECT_EQ(last - first + 1, 0);
}

TEST(Sprague, CoefficientsAndInterpolation)
{
    // Six integer weights for a point 1/10 and 5/10 of the way between two samples. Each row sums
    // to 160000, so a constant survives once that sum is divided out, and the midpoint row is
    // symmetric.
    const double tenth[6] = { 1215, -9381, 157614, 12094, -1581, 39 };
    const double half[6] = { 1875, -15625, 93750, 93750, -15625, 1875 };
    for (int j = 0; j < 6; ++j) {
        EXPECT_EQ(spragueCoefficient(10, 1, j), tenth[j]);
        EXPECT_EQ(spragueCoefficient(10, 5, j), half[j]);
    }
    std::vector<double> coarse(31);
    for (int i = 0; i < 31; ++i)
        coarse[i] = std::sin(0.3 * i) + 0.1 * i;
    // 320 points at 1 nm from 395 nm. The first five lie before the source data, where the first
    // sample is held, and source sample i falls on index 5 + 10 * i.
    std::vector<double> fine(320);
    ASSERT_TRUE(spragueInterpolate(400, 10, 31, 395, 1, 320, coarse.data(), fine.data()));
    EXPECT_EQ(fine[0], coarse[0]); // 395 nm
    for (int i = 0; i < 31; ++i)
        EXPECT_NEAR(fine[5 + 10 * i], coarse[i], 1e-12) << i;
    // A source step of 20 nm is refused, so callers must look at the return value before they use
    // the output.
    EXPECT_FALSE(spragueInterpolate(400, 20, 16, 400, 1, 10, coarse.data(), fine.data()));

    std::vector<double> constant(31, 2.5);
    ASSERT_TRUE(spragueInterpolate(400, 10, 31, 400, 1, 301, constant.data(), fine.data()));
    for (int k = 0; k < 301; ++k)
        EXPECT_NEAR(fine[k], 2.5, 1e-12) << k;
}

TEST(Sprague, WeightsAreTheTransposeOfTheInterpolation)
{
    std::vector<double> coarse(21), weights(301), fine(301), coarseWeights(21);
    for (int i = 0; i < 21; ++i)
        coarse[i] = std::cos(0.4 * i) * i;
    for (int k = 0; k < 301; ++k)
        weights[k] = std::sin(0.05 * k) + 1.5;
    // If interpolation is a matrix S, then (S c) . w must equal c . (S^T w), and spragueWeights
    // computes the second form. The fine grid runs from 380 to 680 nm while the coarse one covers
    // 400 to 500, so the held ends on both sides are tested as well. The two calls take the grids
    // in opposite order.
    ASSERT_TRUE(spragueInterpolate(400, 5, 21, 380, 1, 301, coarse.data(), fine.data()));
    ASSERT_TRUE(spragueWeights(380, 1, 301, 400, 5, 21, weights.data(), coarseWeights.data()));
    const double direct = std::inner_product(fine.begin(), fine.end(), weights.begin(), 0.0);
    const double viaWeights
        = std::inner_product(coarse.begin(), coarse.end(), coarseWeights.begin(), 0.0);
    EXPECT_NEAR(direct, viaWeights, 1e-9);

    // Each fine point shares out its weight completely, so 101 weights of 1 must still add up to
    // 101 on the coarse grid.
    std::vector<double> ones(101, 1.0), sums(21);
    ASSERT_TRUE(spragueWeights(400, 1, 101, 400, 5, 21, ones.data(), sums.data()));
    EXPECT_NEAR(std::accumulate(sums.begin(), sums.end(), 0.0), 101.0, 1e-9);
}

TEST(Lagrange, ReproducesALineAndNeedsEnoughNodes)
{
    const double line[6] = { 1, 3, 5, 7, 9, 11 }; // 400..450 at 10
    double out[51];
    ASSERT_TRUE(lagrangeResample(400, 10, 6, 400, 1, 51, 3, line, out));
    for (int k = 0; k < 51; ++k)
        EXPECT_NEAR(out[k], 1.0 + 0.2 * k, 1e-12) << k;
    // Three nodes are too few for the order 3 passed here; the call reports that instead of
    // lowering the order.
    EXPECT_FALSE(lagrangeResample(400, 10, 3, 400, 1, 5, 3, line, out));

    // Away from the end intervals (where the interpolation shifts its nodes
    // inwards and the distribution hands outside nodes to the end samples)
    // the distribution is the transpose.
    std::vector<double> coarse(21), weights(201), fine(201), coarseWeights(21);
    for (int i = 0; i < 21; ++i)
        coarse[i] = std::cos(0.4 * i) * i;
    // The weights stay 0 below index 10 and from 190 on, which switches off the first and last 10
    // nm interval, where the two functions are not transposes of each other.
    for (int k = 10; k < 190; ++k)
        weights[k] = std::sin(0.05 * k) + 1.5;
    ASSERT_TRUE(lagrangeResample(400, 10, 21, 400, 1, 201, 3, coarse.data(), fine.data()));
    ASSERT_TRUE(
        lagrangeDistribute(400, 1, 201, 400, 10, 21, 3, weights.data(), coarseWeights.data()));
    EXPECT_NEAR(std::inner_product(fine.begin(), fine.end(), weights.begin(), 0.0),
        std::inner_product(coarse.begin(), coarse.end(), coarseWeights.begin(), 0.0), 1e-9);
}

TEST(CorrelatedColorTemperature, AgreesWithLittleCmsAndKnowsItsRange)
{
    // Little CMS's cmsTempFromWhitePoint gives 6502.1 K and 5001.8 K.
    const double d65[3] = { 95.047, 100, 108.883 };
    const double d50[3] = { 96.422, 100, 82.521 };
    double t = 0.0;
    ASSERT_TRUE(correlatedColorTemperature(d65, &t));
    EXPECT_NEAR(t, 6502.1, 2.0);
    ASSERT_TRUE(correlatedColorTemperature(d50, &t));
    EXPECT_NEAR(t, 5001.8, 2.0);
    // Black has no chromaticity. The call still succeeds and returns the fixed value 5004, so a
    // true result does not prove that a temperature was measured.
    const double black[3] = { 0, 0, 0 };
    ASSERT_TRUE(correlatedColorTemperature(black, &t));
    EXPECT_EQ(t, 5004.0);
    // A saturated red lies too far from the white curve. The call returns false and must leave the
    // caller's value alone, hence the preset 123.
    const double red[3] = { 0.64, 0.33, 0.03 };
    t = 123.0;
    EXPECT_FALSE(correlatedColorTemperature(red, &t));
    EXPECT_EQ(t, 123.0);
}

TEST(Illuminants, TablesWhitesAndBlackbody)
{
    SpectralDefinition f12;
    f12.setIlluminant(18, 0.0);
    EXPECT_EQ(f12.m_kind, 18);
    EXPECT_EQ(f12.m_count, 81);
    EXPECT_EQ(f12.m_start, 380.0);
    EXPECT_DOUBLE_EQ(f12.m_whitePoint[0], 1.081148);
    EXPECT_DOUBLE_EQ(f12.m_whitePoint[2], 0.392875);

    SpectralDefinition a;
    // At 2856 K a blackbody peaks near 1015 nm, beyond the table, so the values climb up to the
    // last sample, which is exactly 100.
    a.makeBlackbody(2856.0);
    EXPECT_EQ(a.m_values.back(), 100.0); // 830 nm
    EXPECT_LT(a.m_values[a.m_count - 2], 100.0);

    SpectralDefinition c;
    // Kind 5 is not kept: the definition ends up as kind 0 with a white X of 1.
    c.setIlluminant(5, 0.0);
    EXPECT_EQ(c.m_kind, 0);
    EXPECT_EQ(c.m_whitePoint[0], 1.0);

    SpectralDefinition d50;
    initDaylightD50(d50);
    EXPECT_EQ(d50.m_count, 107);
    EXPECT_DOUBLE_EQ(d50.m_whitePoint[0], 0.96422);

    // Another daylight temperature: a computed white near that temperature.
    SpectralDefinition d;
    d.setIlluminant(1, 5500.0);
    EXPECT_NEAR(d.m_temperature, 5500.0, 50.0);
    EXPECT_NEAR(d.m_whitePoint[0], 0.9568, 0.005);

    // The number given to makePredefinedIlluminant is a separate numbering from m_kind: 16 gives
    // kind 1 at 5003 K and 4 gives kind 3. The entry is reused, so the second call has to replace
    // what the first one stored.
    IlluminantEntry entry;
    makePredefinedIlluminant(entry, 16);
    EXPECT_EQ(entry.m_definition.m_kind, 1);
    EXPECT_EQ(entry.m_definition.m_temperature, 5003.0);
    makePredefinedIlluminant(entry, 4);
    EXPECT_EQ(entry.m_definition.m_kind, 3);
    EXPECT_DOUBLE_EQ(entry.m_definition.m_whitePoint[0], 1.0985);
}

TEST(Illuminants, ResampleToKeepsLinesAndZeroesOutside)
{
    std::vector<double> line(101);
    for (int i = 0; i < 101; ++i)
        line[i] = 10.0 + 0.5 * i; // 400..500 nm at 1 nm
    SpectralDefinition d;
    d.setTable(line.data(), 400, 500, 1);
    // The targets are 380 + 10 * k nm. Indices 0 and 1 lie before the table and become 0; index 2
    // is 400 nm with the value 10, and index 12 is 500 nm with 60.
    double out[13];
    // A coarser target: a straight line leaves nothing to take in.
    d.resampleTo(out, 380, 10, 13);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 0.0);
    for (int k = 2; k <= 12; ++k)
        EXPECT_NEAR(out[k], 10.0 + 0.5 * (10 * k - 20), 1e-9) << k;
    // A definition without a table acts as a flat spectrum of 100, not as zeros.
    SpectralDefinition none;
    none.resampleTo(out, 400, 10, 3);
    EXPECT_EQ(out[2], 100.0);
}

// The generated tables integrated over the 1 nm CIE 1931 observer give the
// published CIE whites (to the precision a 5 nm table allows).
TEST(Illuminants, ComputedWhitesMatchThePublishedOnes)
{
    struct Case {
        int kind;
        double temperature;
        double x, z;
    };
    const Case cases[] = {
        { 1, 6504.0, 0.95047, 1.08883 }, // D65
        { 1, 5003.0, 0.96422, 0.82521 }, // D50
        { 2, 2856.0, 1.0985, 0.3558 }, // A as a Planckian radiator
        { 18, 0.0, 1.081148, 0.392875 }, // F12
        { 13, 0.0, 0.95041, 1.08747 }, // F7
    };
    for (const Case& c : cases) {
        SpectralDefinition d;
        d.setIlluminant(c.kind, c.temperature);
        double xyz[3];
        d.computeXYZ(xyz);
        // Dividing by Y removes the scale of the table, so only the ratios are compared with
        // whites normalised to Y = 1.
        EXPECT_NEAR(xyz[0] / xyz[1], c.x, 2e-3) << c.kind;
        EXPECT_NEAR(xyz[2] / xyz[1], c.z, 2e-3) << c.kind;
    }
}

} // namespace
} // namespace kelvane
