/*
 * Tests the CIE observer and illuminant tables and the reflectances of a 24-patch target against
 * known values and against each other. The observers and illuminants are sampled every 5 nm, so
 * chromaticityOf can pair their samples by exact wavelength without interpolation. Broad
 * properties, such as equal areas, unit mean and flat greys, can reveal shifted, swapped or
 * wrongly scaled rows that spot checks of single values would miss.
 */
#include <ov/color/CIEData.h>
#include <ov/color/SpectrumMaps.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <stdexcept>
#include <string>

namespace {

using ov::CIEIlluminant;

// Exact float comparison is enough for whole nanometres, which floats hold exactly. The caller
// must handle -1 or be sure of a match.
Eigen::Index indexOf(const ov::VectorXf& wavelengths, float nm)
{
    for (Eigen::Index i = 0; i < wavelengths.size(); ++i)
        if (wavelengths[i] == nm)
            return i;
    return -1;
}

// xy of a spectrum under the 1931 observer, both on 5 nm steps.
ov::Chromaticity chromaticityOf(const ov::Spectrum& spectrum)
{
    const ov::SpectrumArray observer = ov::getCIEXYZ_1931();
    double XYZ[3] = { 0, 0, 0 };
    for (std::size_t i = 0; i < spectrum.wavelengths.size(); ++i) {
        // Not checked for -1: every wavelength of the spectrum must occur in the observer, as 380
        // to 780 does within 360 to 830.
        const Eigen::Index o = indexOf(observer.wavelengths, spectrum.wavelengths[i]);
        for (int c = 0; c < 3; ++c)
            XYZ[c] += double(spectrum.values[i]) * observer.values(c, o);
    }
    // The common 5 nm step would scale all three sums alike and cancels in these ratios, so the
    // sums above leave it out.
    const double sum = XYZ[0] + XYZ[1] + XYZ[2];
    return { float(XYZ[0] / sum), float(XYZ[1] / sum) };
}

TEST(CIEObservers, Cie1931MatchesThePublishedRowsToEveryPrintedDigit)
{
    struct Row {
        float nm, x, y, z;
    };
    const Row rows[] = {
        { 360, 0.00014775f, 0.00000445f, 0.00068983f },
        { 380, 0.0013713f, 0.00003922f, 0.00646492f },
        { 450, 0.3359821f, 0.03810031f, 1.77163f },
        { 555, 0.5122746f, 0.9994484f, 0.00581421f },
        { 600, 1.061077f, 0.6309933f, 0.00080286f },
        { 700, 0.01142008f, 0.00412413f, 0.0f },
        { 830, 0.00000135f, 0.00000049f, 0.0f },
    };
    const ov::SpectrumArray observer = ov::getCIEXYZ_1931();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.nm);
        const Eigen::Index i = indexOf(observer.wavelengths, row.nm);
        // Stops the test on a missing wavelength, as -1 is no valid column below.
        ASSERT_GE(i, 0);
        // No tolerance: the table must hold the very float that each literal rounds to.
        EXPECT_EQ(observer.values(0, i), row.x);
        EXPECT_EQ(observer.values(1, i), row.y);
        EXPECT_EQ(observer.values(2, i), row.z);
    }
    Eigen::Index peak;
    // maxCoeff also stores the column of the maximum in peak.
    EXPECT_EQ(observer.values.row(1).maxCoeff(&peak), 0.9994484f);
    EXPECT_EQ(observer.wavelengths[peak], 555.0f);
}

TEST(CIEObservers, HaveTheirWavelengthSetsAndAWhiteOfEqualEnergyAtOneThird)
{
    struct Case {
        const char* name;
        ov::SpectrumArray observer;
        Eigen::Index count;
        float first;
    };
    // The counts include both ends: (830 - 360) / 5 + 1 = 95 and (830 - 390) / 5 + 1 = 89.
    const Case cases[] = {
        { "1931", ov::getCIEXYZ_1931(), 95, 360.0f },
        { "1964", ov::getCIEXYZ_1960(), 95, 360.0f },
        { "2006", ov::getCIEXYZ_2006(), 89, 390.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.observer.wavelengths.size(), c.count);
        ASSERT_EQ(c.observer.values.rows(), 3);
        ASSERT_EQ(c.observer.values.cols(), c.count);
        EXPECT_EQ(c.observer.wavelengths[0], c.first);
        EXPECT_EQ(c.observer.wavelengths[c.count - 1], 830.0f);
        EXPECT_FLOAT_EQ(c.observer.wavelengths[1] - c.observer.wavelengths[0], 5.0f);
        // The CIE scales the three functions to equal areas.
        const Eigen::Vector3f areas = c.observer.values.rowwise().sum();
        EXPECT_NEAR(areas[0] / areas.sum(), 1.0 / 3.0, 2e-3);
        // The third share needs no check of its own, as the three add up to 1.
        EXPECT_NEAR(areas[1] / areas.sum(), 1.0 / 3.0, 2e-3);
        EXPECT_NEAR(c.observer.values.row(1).maxCoeff(), 1.0, 2e-3);
    }
}

TEST(CIEIlluminants, SpectraHave81ValuesOfMeanOne)
{
    // Walks 0 to 23; a later test expects the values on either side, -1 and 24, to be rejected.
    for (int value = 0; value <= 23; ++value) {
        const auto illuminant = CIEIlluminant(value);
        // The high-pressure lamps are in no data package this build reads.
        if (illuminant == CIEIlluminant::HP1 || illuminant == CIEIlluminant::HP2
            || illuminant == CIEIlluminant::HP3 || illuminant == CIEIlluminant::HP4
            || illuminant == CIEIlluminant::HP5)
            continue;
        SCOPED_TRACE(value);
        const ov::Spectrum s = ov::getCIEIlluminantSpectrum(illuminant);
        ASSERT_EQ(s.values.size(), 81u);
        ASSERT_EQ(s.wavelengths.size(), 81u);
        EXPECT_EQ(s.wavelengths[0], 380.0f);
        EXPECT_EQ(s.wavelengths[80], 780.0f);
        // The spectra are relative, so their mean fixes the scale; chromaticities do not depend on
        // it.
        EXPECT_NEAR(ov::asEigen(s.values).mean(), 1.0f, 1e-6f);
    }
    // A mean of one would also fit a sloped spectrum, so E is checked sample by sample.
    EXPECT_TRUE(
        (ov::asEigen(ov::getCIEIlluminantSpectrum(CIEIlluminant::E).values).array() == 1.0f).all());
}

TEST(CIEIlluminants, SpectraGiveTheTabulatedWhitePoints)
{
    // C is left out: it has a spectrum but no tabulated chromaticity, which the next test
    // confirms.
    const CIEIlluminant withWhitePoint[] = { CIEIlluminant::A, CIEIlluminant::D50,
        CIEIlluminant::D55, CIEIlluminant::D65, CIEIlluminant::D75, CIEIlluminant::FL1,
        CIEIlluminant::FL2, CIEIlluminant::FL4, CIEIlluminant::FL7, CIEIlluminant::FL8,
        CIEIlluminant::FL11, CIEIlluminant::FL12, CIEIlluminant::E };
    for (CIEIlluminant illuminant : withWhitePoint) {
        SCOPED_TRACE(int(illuminant));
        const ov::Chromaticity tabulated = ov::getCIEIlluminantChromaticity(illuminant);
        const ov::Chromaticity computed = chromaticityOf(ov::getCIEIlluminantSpectrum(illuminant));
        // Ties three tables together: an error in the spectrum, the observer or the white point
        // can show up as a difference here.
        EXPECT_NEAR(computed[0], tabulated[0], 1e-3);
        EXPECT_NEAR(computed[1], tabulated[1], 1e-3);
    }
}

TEST(CIEIlluminants, RejectUnknownValuesAndNameMissingTables)
{
    using ov::test::expectRuntimeError;
    expectRuntimeError([] { ov::getCIEIlluminantChromaticity(CIEIlluminant::C); },
        "Unsupported CIE Illuminant value");
    expectRuntimeError([] { ov::getCIEIlluminantChromaticity(CIEIlluminant::HP1); },
        "Unsupported CIE Illuminant value");
    expectRuntimeError([] { ov::getCIEIlluminantSpectrum(CIEIlluminant(24)); },
        "Unsupported CIE Illuminant value");
    expectRuntimeError([] { ov::getCIEIlluminantSpectrum(CIEIlluminant(-1)); },
        "Unsupported CIE Illuminant value");
    // HP3 is a known value without a table, so the message must name it. Only that part of the
    // text is checked, hence the handwritten catch.
    try {
        ov::getCIEIlluminantSpectrum(CIEIlluminant::HP3);
        ADD_FAILURE() << "HP3 has no table in this build";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("HP3"));
    }
    EXPECT_NO_THROW(ov::getCIEIlluminantSpectrum(CIEIlluminant::C));
}

// Mean reflectance of one target row over [from, to] nm.
float meanReflectance(const ov::SpectrumArray& target, Eigen::Index row, float from, float to)
{
    float sum = 0;
    int count = 0;
    for (Eigen::Index i = 0; i < target.wavelengths.size(); ++i)
        if (target.wavelengths[i] >= from && target.wavelengths[i] <= to) {
            sum += target.values(row, i);
            ++count;
        }
    // At least one sample must lie in the range, or this is 0 / 0 and the resulting NaN fails the
    // comparisons made with it.
    return sum / float(count);
}

TEST(TintboardClassic, HoldsTheTargetsReflectancesInLayoutOrder)
{
    const ov::SpectrumArray target = ov::getTintboardClassic();
    ASSERT_EQ(target.values.rows(), 24);
    ASSERT_EQ(target.values.cols(), 36);
    ASSERT_EQ(target.wavelengths.size(), 36);
    EXPECT_EQ(target.wavelengths[0], 380.0f);
    EXPECT_EQ(target.wavelengths[35], 730.0f);
    EXPECT_FLOAT_EQ(target.wavelengths[1] - target.wavelengths[0], 10.0f);
    EXPECT_TRUE((target.values.array() >= 0.0f).all() && (target.values.array() <= 1.0f).all());

    // Every fourth row is a grey, from black (row 0) to white (row 20).
    EXPECT_LT(meanReflectance(target, 0, 400, 700), 0.05f);
    EXPECT_NEAR(meanReflectance(target, 20, 400, 700), 0.9f, 0.05f);
    // Starts at 4 so that grey - 4 is a valid row; each grey must reflect over 1.3 times as much
    // as the one before.
    for (Eigen::Index grey = 4; grey <= 20; grey += 4) {
        SCOPED_TRACE(grey);
        EXPECT_GT(meanReflectance(target, grey, 400, 700),
            meanReflectance(target, grey - 4, 400, 700) * 1.3f);
        // A grey is flat: no part of the visible range departs far from its mean.
        const float mean = meanReflectance(target, grey, 420, 680);
        // Equal bounds pick out the single sample at nm; steps of 10 stay exact in float.
        for (float nm = 420; nm <= 680; nm += 10)
            EXPECT_NEAR(meanReflectance(target, grey, nm, nm), mean, 0.25f * mean);
    }

    // Row 13 is the red patch (third layout row, third column), row 21 the
    // blue one (third row, first column) and row 9 the yellow one (third
    // row, fourth column).
    EXPECT_GT(meanReflectance(target, 13, 630, 700), 4 * meanReflectance(target, 13, 420, 500));
    // With rows and columns counted from 1 in a layout of 4 by 6, the index is 4 * (6 - column) +
    // (4 - row): blue at row 3, column 1 gives 4 * 5 + 1 = 21.
    EXPECT_GT(meanReflectance(target, 21, 420, 480), 4 * meanReflectance(target, 21, 600, 700));
    EXPECT_GT(meanReflectance(target, 9, 560, 700), 4 * meanReflectance(target, 9, 400, 440));
}

} // namespace
