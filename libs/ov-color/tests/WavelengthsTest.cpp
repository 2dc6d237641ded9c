/*
 * Fixes how regular wavelength sets are built, how two sets are merged into a common one and how
 * integration weights follow from the spacing of the samples. The merged sets are compared exactly
 * with sets built from the same ends and step, so both routes must yield identical floats.
 * Impossible requests give an empty set, whereas spectra whose value count doesn't match their
 * wavelengths throw.
 */
#include <ov/color/SpectrumArray.h>
#include <ov/color/SpectrumMaps.h>
#include <ov/color/Wavelengths.h>

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <initializer_list>
#include <stdexcept>

namespace {

using ov::VectorXf;
using ov::WavelengthCount;
using ov::WavelengthInterval;

VectorXf values(std::initializer_list<float> list)
{
    VectorXf v(Eigen::Index(list.size()));
    Eigen::Index i = 0;
    for (float x : list)
        v[i++] = x;
    return v;
}

using ov::test::range;

TEST(RegularWavelengths, EndExactlyAtTheLastValue)
{
    const VectorXf byCount = ov::getRegularWavelengths(380, 780, WavelengthCount(81));
    ASSERT_EQ(byCount.size(), 81);
    for (Eigen::Index i = 0; i < 81; ++i)
        EXPECT_FLOAT_EQ(byCount[i], 380.0f + 5.0f * float(i));
    // Inner values may be off by rounding, but the last one must be exact, because overlaps are
    // found by comparing ends.
    EXPECT_EQ(byCount[80], 780.0f);

    EXPECT_TRUE(range(380, 780, 5) == byCount);
    // The step is adjusted to fit a whole number of intervals: 400 / 10.4 = 38.46 is rounded to
    // 38, which gives 39 values about 10.53 apart.
    const VectorXf uneven = range(380, 780, 10.4f);
    ASSERT_EQ(uneven.size(), 39);
    EXPECT_EQ(uneven[38], 780.0f);
    // Here the rounding goes up: 300 / 7 = 42.86 becomes 43 intervals, so 44 values and a step
    // just under 7.
    const VectorXf seven = range(400, 700, 7);
    ASSERT_EQ(seven.size(), 44);
    EXPECT_NEAR(seven[1] - seven[0], 300.0 / 43.0, 1e-4);

    // Counted from the end of smaller magnitude, so that end is exact.
    const VectorXf negative = ov::getRegularWavelengths(-700, 10, WavelengthCount(72));
    EXPECT_EQ(negative[0], -700.0f);
    EXPECT_EQ(negative[71], 10.0f);
    EXPECT_FLOAT_EQ(negative[70], 0.0f);
}

TEST(RegularWavelengths, DegenerateArgumentsGiveEmptyOrSingleSets)
{
    // Built from a start and a step, a set needs at least two values, so a count of one gives an
    // empty set. Built from two ends, a count of one gives the last end, as checked below.
    EXPECT_EQ(ov::getRegularWavelengths(380, WavelengthInterval(5), WavelengthCount(1)).size(), 0);
    EXPECT_EQ(ov::getRegularWavelengths(380, WavelengthInterval(5), WavelengthCount(0)).size(), 0);
    EXPECT_TRUE(ov::getRegularWavelengths(380, WavelengthInterval(5), WavelengthCount(2))
        == values({ 380, 385 }));
    EXPECT_EQ(ov::getRegularWavelengths(700, 400, WavelengthCount(31)).size(), 0);
    EXPECT_EQ(range(700, 400, 10).size(), 0);
    EXPECT_EQ(ov::getRegularWavelengths(400, 700, WavelengthCount(0)).size(), 0);
    EXPECT_TRUE(ov::getRegularWavelengths(400, 700, WavelengthCount(1)) == values({ 700 }));
    // At least two values, however large the step; a step without a count
    // of its own gives just the ends.
    EXPECT_TRUE(range(400, 700, 1000) == values({ 400, 700 }));
    EXPECT_TRUE(range(400, 700, 0) == values({ 400, 700 }));
    EXPECT_TRUE(range(400, 700, -5) == values({ 400, 700 }));
}

TEST(RegularWavelengths, RegularityAndMeanInterval)
{
    // Floats near 420 are about 0.00003 apart, so the first set is one such step off regular and
    // passes, while the second is about three off and fails.
    EXPECT_TRUE(ov::is_regular(values({ 400, 410, 420.00003f })));
    EXPECT_FALSE(ov::is_regular(values({ 400, 410, 420.0001f })));
    EXPECT_TRUE(ov::is_regular(values({ 400, 500 })));
    // Only the ends and the count matter: (410 - 400) / 2 = 5, although the steps are 1 and 9. A
    // single value has no interval and gives 0.
    EXPECT_EQ(ov::mean_interval(values({ 400, 401, 410 })).value, 5.0f);
    EXPECT_EQ(ov::mean_interval(values({ 400 })).value, 0.0f);
}

TEST(CommonWavelengths, UseTheOverlapAtTheFinerStepUnlessOneSetIsASubset)
{
    struct Case {
        const char* title;
        VectorXf a, b;
        VectorXf expected;
        bool firstSubset, secondSubset;
    };
    // A set counts as a subset when it is itself the common set, not when its values occur in the
    // other. 400 to 700 by 10 lies inside 380 to 780 by 5, but the result takes the finer step, so
    // neither flag is set. 400 to 700 by 5 inside a set by 10 is kept whole and is flagged.
    const Case cases[] = {
        { "coarser inside finer", range(400, 700, 10), range(380, 780, 5), range(400, 700, 5),
            false, false },
        { "finer outside coarser", range(380, 780, 5), range(400, 700, 10), range(400, 700, 5),
            false, false },
        { "finer inside coarser", range(400, 700, 5), range(380, 780, 10), range(400, 700, 5), true,
            false },
        { "coarser around finer", range(380, 780, 10), range(400, 700, 10), range(400, 700, 10),
            false, true },
        { "not overlapping", range(400, 500, 10), range(600, 700, 10), VectorXf(), false, false },
        { "partial overlap", range(360, 600, 10), range(500, 830, 5), range(500, 600, 5), false,
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const ov::CommonWavelengths common(c.a, c.b);
        EXPECT_TRUE(common.getCommonWavelengths() == c.expected)
            << common.getCommonWavelengths().transpose();
        EXPECT_EQ(common.isFirstSubsetOfSecond(), c.firstSubset);
        EXPECT_EQ(common.isSecondSubsetOfFirst(), c.secondSubset);
        EXPECT_TRUE(ov::getCommonWavelengths(c.a, c.b) == c.expected);
    }
}

TEST(CommonWavelengths, RequiredResolutionSkipsTheSubsetTests)
{
    // The requested step of 1 is finer than 10 and 5, so the overlap from 400 to 700 gets 300
    // intervals and 301 values.
    const ov::CommonWavelengths fine(
        range(400, 700, 10), range(360, 830, 5), WavelengthInterval(1));
    EXPECT_TRUE(fine.getCommonWavelengths() == range(400, 700, 1));
    EXPECT_EQ(fine.getCommonWavelengths().size(), 301);
    EXPECT_FALSE(fine.isFirstSubsetOfSecond());
    ASSERT_TRUE(fine.getRequiredResolution().has_value());
    EXPECT_EQ(fine.getRequiredResolution()->value, 1.0f);

    // A set finer than the resolution sets the step.
    const ov::CommonWavelengths finer(
        range(400, 500, 0.5f), range(360, 830, 5), WavelengthInterval(1));
    EXPECT_TRUE(finer.getCommonWavelengths() == range(400, 500, 0.5f));
}

TEST(CommonWavelengths, SetWavelengthsStartsAfresh)
{
    ov::CommonWavelengths common;
    EXPECT_EQ(common.getCommonWavelengths().size(), 0);
    EXPECT_FALSE(common.getRequiredResolution().has_value());
    common.setWavelengths(range(400, 700, 5), range(380, 780, 10));
    EXPECT_TRUE(common.isFirstSubsetOfSecond());
    // The first set was a subset in the previous call, so a flag left over from it would show
    // here.
    common.setWavelengths(range(400, 700, 10), range(380, 780, 5));
    EXPECT_FALSE(common.isFirstSubsetOfSecond());
    EXPECT_FALSE(common.isSecondSubsetOfFirst());
    common.setWavelengths(VectorXf(), range(380, 780, 5));
    EXPECT_EQ(common.getCommonWavelengths().size(), 0);
}

TEST(IntegrationWeights, GiveTheEndSamplesAWholeInterval)
{
    ov::Spectrum spectrum { { 400, 410, 430 }, { 1, 2, 3 } };
    // Without the flag, an inner sample weighs half the sum of its two intervals and an end sample
    // its whole single one: 10, (10 + 20) / 2 = 15 and 20, times the values 1, 2 and 3.
    EXPECT_TRUE(ov::rectangularIntegrationVector(spectrum, false) == values({ 10, 30, 60 }));
    // With the flag, each sample weighs the mean interval, (430 - 400) / 2 = 15.
    EXPECT_TRUE(ov::rectangularIntegrationVector(spectrum, true) == values({ 15, 30, 45 }));
    // A lone sample has no interval and is weighted by 1.
    EXPECT_TRUE(ov::rectangularIntegrationVector({ { 550 }, { 2 } }, false) == values({ 2 }));

    // Spectra are rows here but columns in the result, which has a row per wavelength. The second
    // spectrum, 0, 1, 0, becomes the column 0, 15, 0.
    ov::SpectrumArray array { values({ 400, 410, 430 }), ov::RowMajorMatrixXf(2, 3) };
    array.values << 1, 2, 3, 0, 1, 0;
    ov::RowMajorMatrixXf expected(3, 2);
    expected << 10, 0, 30, 15, 60, 0;
    EXPECT_TRUE(ov::rectangularIntegrationMatrix(array, false) == expected);
    expected << 15, 0, 30, 15, 45, 0;
    EXPECT_TRUE(ov::rectangularIntegrationMatrix(array, true) == expected);

    // Two values per spectrum no longer match the three wavelengths. Only the shape matters, since
    // the sizes alone make the call throw.
    array.values.resize(2, 2);
    EXPECT_THROW(ov::rectangularIntegrationMatrix(array, false), std::invalid_argument);
    spectrum.values.resize(4);
    EXPECT_THROW(ov::rectangularIntegrationVector(spectrum, false), std::invalid_argument);
}

} // namespace
