/*
 * Checks the resampling of spectra from one wavelength grid to another. A natural cubic spline
 * goes through the source samples, and when the target grid is coarser the samples are first
 * smoothed with a Gaussian. The resampler is compared with outside reference values, with weights
 * worked out by hand and with a plain dense implementation of the same two steps. The later tests
 * go through the functions for whole spectra and arrays of spectra, which must leave matching
 * grids alone, refuse bad sizes and grids, and give the same values for a row as for a single
 * spectrum.
 */
#include <ov/color/ColorDataError.h>
#include <ov/color/SpectrumArray.h>
#include <ov/color/SpectrumMaps.h>
#include <ov/color/SpectrumResampler.h>
#include <ov/color/Wavelengths.h>

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using ov::VectorXf;

using ov::test::range;

VectorXf fromVector(const std::vector<float>& v)
{
    // The map is only a view of the vector's memory; returning a VectorXf copies the values, so
    // the result outlives `v`.
    return Eigen::Map<const VectorXf>(v.data(), Eigen::Index(v.size()));
}

TEST(SpectrumResampler, MatchesAnIndependentNaturalSpline)
{
    // Generated once with scipy.interpolate.CubicSpline(x, y, bc_type='natural')
    // evaluated at the listed wavelengths.
    const VectorXf x = fromVector({ 400, 410, 425, 440, 460, 470, 500, 520 });
    const VectorXf y = fromVector({ 0.12f, 0.35f, 0.31f, 0.58f, 0.91f, 0.77f, 0.42f, 0.50f });
    const struct {
        float nm, value;
    } reference[] = {
        { 400.0f, 0.12f },
        { 402.5f, 0.193088657f },
        { 407.0f, 0.304744643f },
        { 410.0f, 0.35f },
        { 418.0f, 0.339851279f },
        { 431.25f, 0.377209553f },
        { 440.0f, 0.58f },
        { 455.0f, 0.89413977f },
        { 463.0f, 0.885518899f },
        { 470.0f, 0.77f },
        { 481.0f, 0.586664266f },
        { 499.0f, 0.422215865f },
        { 506.0f, 0.423345975f },
        { 517.5f, 0.482881195f },
        { 520.0f, 0.5f },
    };
    std::vector<float> targets;
    for (const auto& r : reference)
        targets.push_back(r.nm);
    const ov::SpectrumResampler resampler(x, fromVector(targets));
    // The first target step is 2.5 nm against a first source step of 10 nm, so no smoothing is
    // due. The reference values belong to the bare spline and would not match smoothed samples.
    ASSERT_FALSE(resampler.isSmoothing());
    const VectorXf result = resampler.resample(y);
    for (std::size_t i = 0; i < targets.size(); ++i)
        EXPECT_NEAR(result[Eigen::Index(i)], reference[i].value, 2e-6) << reference[i].nm << " nm";
}

TEST(SpectrumResampler, SmoothsWithAGaussianWhenTheTargetIsCoarser)
{
    // From 5 nm to 10 nm: sigma = 2/3 source samples, weights reach four
    // samples to each side. Targets fall on source samples, so the outputs are
    // the smoothed samples themselves.
    const VectorXf source = range(380, 780, 5);
    // The targets stay 20 nm or more inside the source range, which is the four samples the
    // weights reach, so no target sees a window cut off by an end.
    const VectorXf target = range(400, 700, 10);
    const ov::SpectrumResampler resampler(source, target);
    ASSERT_TRUE(resampler.isSmoothing());

    VectorXf impulse = VectorXf::Zero(source.size());
    // A single 1 among zeros makes the output show the weights themselves. Index 34 is (550 - 380)
    // / 5.
    impulse[34] = 1.0f; // 550 nm
    const VectorXf smoothed = resampler.resample(impulse);

    const double sigma = 2.0 / 3.0;
    double sum = 0;
    for (int d = -4; d <= 4; ++d)
        sum += std::exp(-0.5 * (d / sigma) * (d / sigma));
    // Dividing by the sum makes the nine weights add up to 1. With this sigma weight(0) is about
    // 0.598 and weight(2) about 0.0066.
    const auto weight = [&](int d) { return std::exp(-0.5 * (d / sigma) * (d / sigma)) / sum; };
    // Index 15 is (550 - 400) / 10. Neighbouring targets are two source samples apart, so they
    // show the weights for distances 0, 2 and 4 but not the odd ones.
    EXPECT_NEAR(smoothed[15], weight(0), 1e-6); // 550 nm
    EXPECT_NEAR(smoothed[16], weight(2), 1e-6); // 560 nm
    EXPECT_NEAR(smoothed[14], weight(2), 1e-6); // 540 nm
    EXPECT_NEAR(smoothed[17], weight(4), 1e-7); // 570 nm: the last weight
    // Exactly zero, because this target is six samples away and the spline passes through a sample
    // without mixing in its neighbours.
    EXPECT_EQ(smoothed[18], 0.0f); // 580 nm: beyond the cut
    // The targets take every second sample, so this sum lacks the odd weights and comes to about
    // 0.61 instead of 1.
    EXPECT_NEAR(smoothed.sum(), weight(0) + 2 * weight(2) + 2 * weight(4), 1e-6);
}

// The smoothing as the full matrix it stands for (Gaussian rows of sigma
// r / 3 samples, cut at ceil(2 r) samples, each normalised), then the natural
// spline through the smoothed samples, in double precision.
std::vector<double> denseReference(const VectorXf& x, const VectorXf& y, const VectorXf& target)
{
    const auto n = std::size_t(x.size());
    std::vector<double> smoothed(y.data(), y.data() + n);
    // Only the first step of each grid sets the ratio, even when later steps differ. Steps of 10
    // nm from 5 nm give r = 2, sigma = 2/3 and a cut of 4 samples.
    const float r = (target[1] - target[0]) / (x[1] - x[0]);
    if (r > 1.0f) {
        const float sigma = r / 3.0f;
        // Rounding up makes the cut sensitive: a ratio that lands a hair above a whole 2 r adds
        // one sample to each side.
        const auto cut = static_cast<long>(std::ceil(2.0f * r));
        for (std::size_t i = 0; i < n; ++i) {
            double weighted = 0.0, sum = 0.0;
            for (std::size_t j = 0; j < n; ++j) {
                // The distance counts samples, not nanometres, so uneven spacing does not change
                // the weights.
                const float d = float(long(j) - long(i)) / sigma;
                const double w
                    = std::labs(long(j) - long(i)) <= cut ? std::exp(-0.5f * d * d) : 0.0;
                weighted += w * y[Eigen::Index(j)];
                sum += w;
            }
            // Near the ends part of the window is missing. Dividing by the weights actually used
            // keeps a constant spectrum constant, and the sum is never zero because the sample
            // itself has weight 1.
            smoothed[i] = weighted / sum;
        }
    }
    // The tridiagonal system of the second derivatives, natural ends.
    std::vector<double> y2(n, 0.0), u(n, 0.0);
    // Forward sweep. It rewrites each second derivative as y2[k] * next + u[k], so until the
    // backward loop y2 holds factors, not derivatives. The zeros at index 0 are the natural start.
    for (std::size_t k = 1; k + 1 < n; ++k) {
        const double h0 = double(x[Eigen::Index(k)]) - x[Eigen::Index(k - 1)];
        const double h1 = double(x[Eigen::Index(k + 1)]) - x[Eigen::Index(k)];
        const double p = h0 * y2[k - 1] + 2.0 * (h0 + h1);
        y2[k] = -h1 / p;
        const double slopes
            = (smoothed[k + 1] - smoothed[k]) / h1 - (smoothed[k] - smoothed[k - 1]) / h0;
        u[k] = (6.0 * slopes - h0 * u[k - 1]) / p;
    }
    // Back substitution from n - 2 down to 1. The condition tests k before lowering it, so the
    // unsigned index cannot wrap, and both end values keep the zero that a natural spline needs.
    for (std::size_t k = n - 1; k-- > 1;)
        y2[k] = y2[k] * y2[k + 1] + u[k];
    std::vector<double> values;
    for (const float lambda : target) {
        // Targets outside the source range give 0 rather than an extrapolated value; the two end
        // wavelengths themselves count as inside.
        if (lambda < x[0] || lambda > x[Eigen::Index(n - 1)]) {
            values.push_back(0.0);
            continue;
        }
        // Finds the first sample at or above the target, starting at 1 so that `lo` is valid even
        // for a target on the first sample.
        std::size_t hi = 1;
        while (hi < n - 1 && x[Eigen::Index(hi)] < lambda)
            ++hi;
        const std::size_t lo = hi - 1;
        const double d = double(x[Eigen::Index(hi)]) - x[Eigen::Index(lo)];
        // a and b are the shares of the lower and upper sample and add up to 1. On a sample one is
        // 1 and the other 0, the cubic terms vanish and the sample comes back unchanged.
        const double a = (x[Eigen::Index(hi)] - double(lambda)) / d;
        const double b = (double(lambda) - x[Eigen::Index(lo)]) / d;
        values.push_back(a * smoothed[lo] + b * smoothed[hi]
            + ((a * a * a - a) * y2[lo] + (b * b * b - b) * y2[hi]) * d * d / 6.0);
    }
    return values;
}

TEST(SpectrumResampler, EqualsTheDenseSmoothingFollowedByTheSpline)
{
    // Uneven steps, a first step far below the rest (a reach past every
    // sample), and coarse targets from fine sources.
    VectorXf uneven(60);
    // The steps grow from 4.05 nm to 9.85 nm and the grid ends at 810.05 nm. Against the first
    // step, 3 nm targets are finer and stay unsmoothed, while 20 nm targets are smoothed.
    for (Eigen::Index k = 0; k < uneven.size(); ++k)
        uneven[k] = 400.0f + 4.0f * float(k) + 0.05f * float(k * k);
    VectorXf tinyFirstStep = range(400, 700, 5);
    // Against targets 4 nm apart the ratio is about 80, so the cut of about 160 samples exceeds
    // the 61 in the grid.
    tinyFirstStep[1] = 400.05f;
    // A reach past all 601 samples and hundreds of targets: spectra are
    // smoothed whole before the spline.
    VectorXf fineTinyFirstStep = range(400, 700, 0.5f);
    fineTinyFirstStep[1] = 400.01f;
    VectorXf unevenTargets = range(399, 700, 1);
    // Moving the first target from 399 to 390 makes the first target step 10 nm. Over a source
    // step of 0.01 nm that is a ratio of about 1000, and the target itself falls outside the
    // source range.
    unevenTargets[0] = 390.0f;
    unevenTargets[5] = 404.25f;
    const struct {
        const char* name;
        VectorXf source, target;
    } cases[] = {
        { "5 nm to 10 nm", range(380, 780, 5), range(400, 700, 10) },
        { "1 nm to 2 nm", range(380, 780, 1), range(380, 730, 2) },
        { "0.5 nm to 8 wavelengths", range(390, 710, 0.5f),
            ov::getRegularWavelengths(400.0f, 700.0f, ov::WavelengthCount(8)) },
        { "uneven to 3 nm", uneven, range(395, 780, 3) },
        { "uneven to 20 nm", uneven, range(400, 760, 20) },
        { "tiny first step", tinyFirstStep, range(390, 710, 4) },
        { "finer target", range(400, 700, 10), range(398, 702, 3) },
        { "tiny first step to many uneven targets", fineTinyFirstStep, unevenTargets },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VectorXf values(c.source.size());
        // A slow sine with a ripple that repeats every five samples: the ripple is what smoothing
        // visibly changes, so a wrong weight shows in the result.
        for (Eigen::Index i = 0; i < values.size(); ++i)
            values[i] = 1.0f + std::sin(0.05f * c.source[i]) + 0.3f * float(i % 5);
        const VectorXf result = ov::SpectrumResampler(c.source, c.target).resample(values);
        const std::vector<double> expected = denseReference(c.source, values, c.target);
        for (Eigen::Index t = 0; t < c.target.size(); ++t)
            EXPECT_NEAR(result[t], expected[std::size_t(t)], 2e-6) << c.target[t] << " nm";
    }
}

TEST(SpectrumResampler, FinerTargetsKeepTheSourceSamplesExactly)
{
    const VectorXf source = range(400, 700, 10);
    const ov::SpectrumResampler resampler(source, range(400, 700, 5));
    ASSERT_FALSE(resampler.isSmoothing());
    VectorXf values(source.size());
    for (Eigen::Index i = 0; i < values.size(); ++i)
        values[i] = std::sin(0.3f * float(i)) + 1.5f;
    const VectorXf result = resampler.resample(values);
    ASSERT_EQ(result.size(), 61);
    // Even target indices fall on source samples, such as index 2 on 410 nm. There the values must
    // be equal to the last bit, not merely close.
    for (Eigen::Index i = 0; i < values.size(); ++i)
        EXPECT_EQ(result[2 * i], values[i]);
}

TEST(SpectrumResampler, ReproducesAStraightLineAndZeroesOutsideTheRange)
{
    const VectorXf source = range(400, 700, 10);
    // A straight line has no curvature, so the natural spline must return it between the samples
    // too. It is 0.9 at 390 nm, which tells the required zero outside the range from an
    // extrapolated value.
    const VectorXf line = (source.array() * 0.01f - 3.0f).matrix();
    const VectorXf target = range(390, 710, 2.5f);
    const VectorXf result = ov::SpectrumResampler(source, target).resample(line);
    for (Eigen::Index i = 0; i < target.size(); ++i) {
        SCOPED_TRACE(target[i]);
        if (target[i] < 400 || target[i] > 700)
            EXPECT_EQ(result[i], 0.0f);
        else
            EXPECT_NEAR(result[i], target[i] * 0.01f - 3.0f, 1e-5);
    }
}

TEST(SpectrumResampler, ResamplesInPlaceThroughPointers)
{
    const VectorXf source = range(400, 700, 10);
    const VectorXf target = range(405, 695, 10); // fewer values, same buffer
    const ov::SpectrumResampler resampler(source, target);
    VectorXf values = (source.array() / 100.0f).sin().matrix();
    // Computed before the next call, which overwrites the samples it reads.
    const VectorXf expected = resampler.resample(values);
    // Input and output are the same buffer, so a result written before the samples it replaces
    // have been used would spoil later results.
    resampler.resample(values.data(), values.data());
    // Only the first 30 values are results; the source had 31, and the one left over is not
    // compared.
    EXPECT_TRUE(values.head(target.size()) == expected);
}

TEST(Resample, LeavesMatchingOrEmptySpectraAlone)
{
    ov::Spectrum spectrum = ov::makeSpectrum(range(400, 700, 10), VectorXf::LinSpaced(31, 0, 1));
    const ov::Spectrum same = ov::resampled(spectrum, range(400, 700, 10));
    EXPECT_TRUE(same.values == spectrum.values);

    // A spectrum without values keeps its old 31 wavelengths as well; it is not moved to the new
    // grid and does not raise an error.
    ov::Spectrum noValues = ov::makeSpectrum(range(400, 700, 10), VectorXf());
    ov::resample(noValues, range(380, 780, 5));
    EXPECT_EQ(noValues.wavelengths.size(), 31u);
    EXPECT_EQ(noValues.values.size(), 0u);

    ov::resample(spectrum, range(400, 700, 5));
    EXPECT_EQ(spectrum.wavelengths.size(), 61u);
    EXPECT_EQ(spectrum.values.size(), 61u);
}

TEST(Resample, RefusesValuesThatDoNotMatchTheirWavelengths)
{
    const ov::SpectrumResampler resampler(range(400, 700, 10), range(400, 700, 5));
    // One value fewer than the 61 targets. The first call has the right input and a wrong output
    // size, the second a wrong input size.
    VectorXf tooShort(60);
    EXPECT_THROW(resampler.resample(VectorXf::Zero(31), tooShort), std::invalid_argument);
    EXPECT_THROW(resampler.resample(VectorXf::Zero(30)), std::invalid_argument);
    ov::Spectrum spectrum = ov::makeSpectrum(range(400, 700, 10), VectorXf::Zero(30));
    EXPECT_THROW(ov::resample(spectrum, range(400, 700, 5)), std::invalid_argument);
    // In an array each row is a spectrum, so the 30 columns are what disagrees with the 31
    // wavelengths.
    ov::SpectrumArray array { range(400, 700, 10), ov::RowMajorMatrixXf::Zero(2, 30) };
    EXPECT_THROW(ov::resample(array, range(400, 700, 5)), std::invalid_argument);
}

TEST(Resample, RefusesGridsThatDoNotStrictlyAscendInsteadOfGivingNaN)
{
    struct Case {
        const char* title;
        VectorXf source;
        VectorXf target;
        const char* message;
    };
    const VectorXf good = range(400, 700, 10);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Positions in the messages count from 0. Equal neighbours are refused like descending ones,
    // since a step of zero would be a divisor in the spline.
    const Case cases[] = {
        { "each source wavelength twice", fromVector({ 400, 400, 500, 500, 600, 600 }), good,
            "spectrum resampling: source wavelength 1 (400.000000 nm) does not lie above the one "
            "before it (400.000000 nm)" },
        { "descending source", fromVector({ 700, 600, 500, 400 }), good,
            "spectrum resampling: source wavelength 1 (600.000000 nm) does not lie above the one "
            "before it (700.000000 nm)" },
        { "NaN in the source", fromVector({ 400, nan, 600, 700 }), good,
            "spectrum resampling: source wavelength 1 (nan nm) is not finite" },
        // finer than the source, so that the spline alone would meet it
        { "descending target", good, fromVector({ 455, 450, 445 }),
            "spectrum resampling: target wavelength 1 (450.000000 nm) does not lie above the one "
            "before it (455.000000 nm)" },
        { "NaN in the target", good, fromVector({ 450, nan }),
            "spectrum resampling: target wavelength 1 (nan nm) is not finite" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const ov::SpectrumArray array { c.source, ov::RowMajorMatrixXf::Ones(2, c.source.size()) };
        try {
            const ov::SpectrumArray result = ov::resampled(array, c.target);
            ADD_FAILURE() << "no error; first value " << result.values(0, 0);
        } catch (const ov::ColorDataError& e) {
            EXPECT_EQ(e.what(), std::string(c.message));
            // The error must also be a std::invalid_argument, so a handler for that standard type
            // catches it too.
            EXPECT_NE(dynamic_cast<const std::invalid_argument*>(&e), nullptr);
        }
        const ov::Spectrum spectrum = ov::makeSpectrum(c.source, VectorXf::Ones(c.source.size()));
        EXPECT_THROW(ov::resampled(spectrum, c.target), std::invalid_argument);
    }
}

TEST(Resample, ArrayRowsEqualSingleSpectra)
{
    // The grid has (780 - 380) / 5 + 1 = 81 samples, and the targets are twice as coarse, so the
    // rows go through the smoothing as well as the spline.
    ov::SpectrumArray array { range(380, 780, 5), ov::RowMajorMatrixXf(2, 81) };
    for (Eigen::Index j = 0; j < 81; ++j) {
        array.values(0, j) = std::cos(0.1f * float(j));
        array.values(1, j) = float(j % 7);
    }
    const VectorXf target = range(400, 700, 10);
    const ov::SpectrumArray result = ov::resampled(array, target);
    ASSERT_EQ(result.values.rows(), 2);
    ASSERT_EQ(result.values.cols(), 31);
    EXPECT_TRUE(result.wavelengths == target);
    for (Eigen::Index row = 0; row < 2; ++row) {
        const ov::Spectrum single
            = ov::resampled(ov::makeSpectrum(array.wavelengths, array.values.row(row)), target);
        // Exact equality: a row in an array and the same spectrum alone must round alike. The row
        // is transposed because a single spectrum is a column.
        EXPECT_TRUE(result.values.row(row).transpose() == ov::asEigen(single.values))
            << "row " << row;
    }

    // With no rows there is nothing to compute, yet the wavelengths and the column count must
    // still change to those of the target, so that the array stays consistent.
    ov::SpectrumArray empty { range(380, 780, 5), ov::RowMajorMatrixXf(0, 81) };
    ov::resample(empty, target);
    EXPECT_TRUE(empty.wavelengths == target);
    EXPECT_EQ(empty.values.cols(), 31);
}

} // namespace
