/*
 * Exercises the tabulated 1D density and the BRDF sampler that holds a theta density, a phi
 * density and a weight table per component. The density tests cover normalisation, degenerate
 * input and the limits on the count. The sampler tests build from given factors, then from a full
 * table whose factors are handed back through output pointers. Refused builds are also checked for
 * leaving the earlier state in place.
 */
#include <miravel/utils/FactorizedBRDFSampler.h>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace MIRAVEL::utils;

TEST(Density1D, CumulativeTable)
{
    Density1D density;
    EXPECT_EQ(density.count, 1);
    // The integral is the mean of the bins, (1 + 1 + 2 + 0) / 4 = 1; the running sums 0, 1, 2, 4,
    // 4 divided by the total 4 give the table below.
    const float values[] = { 1, 1, 2, 0 };
    density.build(values, 4);
    EXPECT_EQ(density.count, 4);
    EXPECT_FLOAT_EQ(density.funcInt, 1.0f);
    EXPECT_FLOAT_EQ(density.invFuncInt, 1.0f);
    const float cdf[] = { 0, 0.25f, 0.5f, 1, 1 };
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(density.cdf[i], cdf[i]) << i;

    const float zeros[] = { 0, 0, 0 };
    // Rebuilding the same object must replace all of its earlier state: an all-zero function falls
    // back to one bin, with an inverse of 0 rather than a division by zero.
    density.build(zeros, 3);
    EXPECT_EQ(density.count, 1);
    EXPECT_EQ(density.funcInt, 0.0f);
    EXPECT_EQ(density.invFuncInt, 0.0f);
}

TEST(Density1D, HoldsAtMost128Bins)
{
    // One value more than fits, so the refused call still passes a count that matches its array.
    std::vector<float> values(129, 1.0f);
    Density1D density;
    density.build(values.data(), 128);
    EXPECT_EQ(density.count, 128);
    EXPECT_FLOAT_EQ(density.cdf[128], 1.0f);
    try {
        density.build(values.data(), 129);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Static data assumption violated (Density1D)");
    }
    EXPECT_EQ(density.count, 128);
}

TEST(Density1D, RefusesANegativeCountAndTakesNoneAsDegenerate)
{
    const float values[1] = { 1.0f };
    Density1D density;
    density.build(values, 1);
    try {
        density.build(values, -1);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Negative value count (Density1D)");
    }
    EXPECT_EQ(density.count, 1);
    EXPECT_EQ(density.funcInt, 1.0f);
    density.build(values, 0);
    EXPECT_EQ(density.count, 1);
    EXPECT_EQ(density.funcInt, 0.0f);
    EXPECT_EQ(density.invFuncInt, 0.0f);
}

TEST(FactorizedBRDFSampler, BuildsOneComponentPerFactorPair)
{
    // 4 theta_h x 2 phi_h half-vector cells, 2 x 3 outgoing cells; the
    // second column of G is zero.
    FloatTable g(8, 2), f(2, 6);
    // Theta is the fast index of a row, i % 4, and phi the slow one, so both phi rows hold 1, 2,
    // 3, 4.
    for (std::uint64_t i = 0; i < 8; ++i)
        g(i, 0) = 1.0f + float(i % 4);
    for (std::uint64_t j = 0; j < 6; ++j) {
        f(0, j) = 0.5f;
        // Nonzero on purpose: the zero weights of the second component can then come only from the
        // zero column of G.
        f(1, j) = 1.0f;
    }
    FactorizedBRDFSampler sampler;
    sampler.buildFromFactors(2, 3, 4, 2, 1, g, f);
    ASSERT_EQ(sampler.componentCount, 2u);
    EXPECT_EQ(sampler.resolution[2], 4);
    EXPECT_EQ(sampler.thetaDensities[0].count, 4);
    EXPECT_EQ(sampler.phiDensities[0].count, 2);
    EXPECT_EQ(sampler.weights[0].rows, 2u);
    EXPECT_EQ(sampler.weights[0].columns, 3u);
    const float p
        = sampler.thetaDensities[0].funcInt * sampler.phiDensities[0].funcInt * 2.0f * 3.1415927f;
    EXPECT_GT(p, 0.0f);
    EXPECT_FLOAT_EQ(sampler.weights[0](1, 2), p * 0.5f);
    // Theta follows 1, 2, 3, 4.
    EXPECT_NEAR(sampler.thetaDensities[0].cdf[1], 0.1f, 1e-4f);
    // The zero column: degenerate densities, zero weights.
    EXPECT_EQ(sampler.thetaDensities[1].funcInt, 0.0f);
    for (float weight : sampler.weights[1].values)
        EXPECT_EQ(weight, 0.0f);
}

TEST(FactorizedBRDFSampler, RefusesFactorsThatDoNotMatchTheResolution)
{
    struct Case {
        const char* what;
        int resolution[4];
        int k;
        std::uint64_t gRows, gColumns, fRows, fColumns;
    };
    // Each case breaks one condition. The last two have matching products, 0 * 3 = 0 columns and
    // -4 * -2 = 8 rows, so comparing table sizes alone would let them through.
    const Case cases[] = {
        { "G rows", { 2, 3, 4, 2 }, 1, 9, 2, 2, 6 },
        { "F columns", { 2, 3, 4, 2 }, 1, 8, 2, 2, 7 },
        { "F rows", { 2, 3, 4, 2 }, 1, 8, 2, 3, 6 },
        { "K", { 2, 3, 4, 2 }, 0, 8, 2, 2, 6 },
        { "resolution", { 0, 3, 4, 2 }, 1, 8, 2, 2, 0 },
        { "negative resolution", { 2, 3, -4, -2 }, 1, 8, 2, 2, 6 },
    };
    for (const Case& c : cases) {
        FactorizedBRDFSampler sampler;
        // A marker value that shows whether a refused build wrote the resolution before it threw.
        sampler.resolution[0] = 99;
        const FloatTable g(c.gRows, c.gColumns), f(c.fRows, c.fColumns);
        EXPECT_THROW(sampler.buildFromFactors(c.resolution[0], c.resolution[1], c.resolution[2],
                         c.resolution[3], c.k, g, f),
            std::runtime_error)
            << c.what;
        EXPECT_EQ(sampler.resolution[0], 99) << c.what;
        EXPECT_EQ(sampler.componentCount, 0u) << c.what;
    }
}

TEST(FactorizedBRDFSampler, BuildsFromATable)
{
    FloatTable v(8, 6);
    // A product of a row term and a column term, positive everywhere, from 1 * 1 = 1 to 8 * 3 =
    // 24.
    for (std::uint64_t i = 0; i < 8; ++i)
        for (std::uint64_t j = 0; j < 6; ++j)
            v(i, j) = (1.0f + float(i)) * (1.0f + float(j % 3));
    FactorizedBRDFSampler sampler;
    FloatTable g, f;
    sampler.buildFromTable(2, 3, 4, 2, 2, 1, v, &g, &f);
    EXPECT_EQ(sampler.componentCount, 2u);
    EXPECT_EQ(g.rows, 8u);
    EXPECT_EQ(g.columns, 2u);
    EXPECT_EQ(f.rows, 2u);
    EXPECT_EQ(f.columns, 6u);
}
