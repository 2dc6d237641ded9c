/*
 * Tests ran2 and the non-negative factorisation that takes its RandomState, which approximates a
 * table V by a product W H. Tables made as outer products have an exact rank-one answer, so
 * results can be checked against known numbers. nmfMultiplicative is also called directly with
 * plain arrays to observe its callback, costs and progress, and the small helpers are checked by
 * hand-worked values. Fresh RandomState objects start alike, so runs repeat exactly.
 */
#include <miravel/utils/NonNegativeFactorization.h>

#include <gtest/gtest.h>

#include <numeric>

using namespace MIRAVEL::utils;

namespace {

class FractionListener : public ov::ProgressListener {
public:
    void log(const std::wstring&) override { }
    bool wasCanceled() override { return false; }
    void setProgress(double fraction) override { fractions.push_back(fraction); }
    using ov::ProgressListener::setActionText;
    void setActionText(const std::wstring&) override { }
    std::vector<double> fractions;
};

/// u v^T with positive u (a values) and v (b values).
FloatTable outerProduct(const std::vector<float>& u, const std::vector<float>& v)
{
    FloatTable table(u.size(), v.size());
    for (std::size_t i = 0; i < u.size(); ++i)
        for (std::size_t j = 0; j < v.size(); ++j)
            table(i, j) = u[i] * v[j];
    return table;
}

} // namespace

TEST(Ran2, StartsWithThePublishedSequence)
{
    // Seed word 0 and -1 both initialise with 1.
    for (std::int32_t seed : { 0, -1 }) {
        RandomState state;
        state.seed = seed;
        EXPECT_NEAR(ran2(state), 0.2853808991, 1e-10);
        EXPECT_NEAR(ran2(state), 0.2533581893, 1e-10);
        EXPECT_NEAR(ran2(state), 0.0934685310, 1e-10);
    }
    // A positive seed word continues without initialising.
    RandomState state;
    // The first call initialises the state. Copying it then carries along all that the next draw
    // depends on, so both copies must continue alike.
    ran2(state);
    const RandomState copy = state;
    RandomState again = copy;
    EXPECT_EQ(ran2(state), ran2(again));
}

TEST(NonNegativeFactorization, RankOneRecoversTheNormalisedFactor)
{
    const std::vector<float> u { 1, 2, 3, 4, 0.5f }, v { 2, 1, 0.25f, 3 };
    const FloatTable table = outerProduct(u, v);
    RandomState state;
    const auto [w, h] = factorizeNonNegative(table, 1, state, nullptr);
    ASSERT_EQ(w.rows, 5u);
    ASSERT_EQ(w.columns, 1u);
    ASSERT_EQ(h.rows, 1u);
    ASSERT_EQ(h.columns, 4u);
    const float sum = std::accumulate(u.begin(), u.end(), 0.0f);
    // The columns of W are scaled to sum 1 and H takes up the factor. Here the sum is 10.5, so
    // w[0] is 1 / 10.5, about 0.095, and h[0] is 2 * 10.5 = 21.
    for (std::size_t i = 0; i < u.size(); ++i)
        EXPECT_NEAR(w.values[i], u[i] / sum, 1e-5);
    for (std::size_t j = 0; j < v.size(); ++j)
        EXPECT_NEAR(h.values[j], v[j] * sum, 1e-3);

    // The same state and table give the same factors.
    RandomState second;
    const auto [w2, h2] = factorizeNonNegative(table, 1, second, nullptr);
    EXPECT_EQ(w2.values, w.values);
    EXPECT_EQ(h2.values, h.values);
}

TEST(NonNegativeFactorization, StopsAtTheFirstCheckThatNoLongerFalls)
{
    const FloatTable table = outerProduct({ 1, 2, 3 }, { 4, 5, 6, 7 });
    std::vector<float> w(3 * 2), h(2 * 4), x(table.values);
    RandomState state;
    // The callback captures nothing, and static locals can be used without a capture. They outlive
    // the test body, so they are cleared below in case the test runs again in the same process.
    static std::vector<int> iterations;
    static std::vector<float> columnSums;
    iterations.clear();
    columnSums.clear();
    auto callback = [](int j, const float* wValues, const float*, int a, int, int r) {
        iterations.push_back(j);
        for (int c = 0; c < r; ++c) {
            float sum = 0;
            // W is stored by rows with r values each, so column c of row i is at i * r + c.
            for (int i = 0; i < a; ++i)
                sum += wValues[i * r + c];
            columnSums.push_back(sum);
        }
    };
    std::vector<double> times, costs;
    FractionListener listener;
    nmfMultiplicative(
        table.values.data(), nullptr, 3, 4, w.data(), h.data(), 2, x.data(), 10, 3000, &state,
        &state, callback, &times, &costs,
        [](void* context, double fraction) {
            static_cast<FractionListener*>(context)->setProgress(fraction);
        },
        &listener);
    // An exact product converges before the check at 100, which still fell
    // from the check at 0; the check at 200 no longer falls and stops it.
    ASSERT_FALSE(iterations.empty());
    EXPECT_EQ(iterations.back(), 200);
    ASSERT_EQ(costs.size(), 4u); // start, j = 0, 100, 200
    EXPECT_EQ(times.size(), 4u);
    EXPECT_GE(costs[1] - costs[2], 0.001);
    EXPECT_LT(costs[2] - costs[3], 0.001);
    for (float sum : columnSums)
        EXPECT_NEAR(sum, 1.0f, 1e-5f);
    ASSERT_GE(listener.fractions.size(), 3u);
    // The denominator is the iteration limit plus two, 3000 + 2. The last report is 1 all the
    // same, although the run stops at 200.
    EXPECT_DOUBLE_EQ(listener.fractions[0], 1.0 / 3002);
    EXPECT_DOUBLE_EQ(listener.fractions[1], 20.0 / 3002);
    EXPECT_DOUBLE_EQ(listener.fractions[2], 40.0 / 3002);
    EXPECT_EQ(listener.fractions.back(), 1.0);
}

TEST(NonNegativeFactorization, UnitWeightsChangeNothingAndTheInputStays)
{
    const FloatTable table = outerProduct({ 1, 2, 3, 1 }, { 4, 5, 6 });
    const std::vector<float> ones(table.values.size(), 1.0f);
    auto run = [&](const float* weights) {
        // Both runs start from a fresh state and fresh arrays, so the weights are the only
        // difference and the results can be compared for exact equality.
        std::vector<float> w(4 * 2), h(2 * 3), x(table.values);
        RandomState state;
        const float cost = nmfMultiplicative(table.values.data(), weights, 4, 3, w.data(), h.data(),
            2, x.data(), 10, 300, &state, &state, nullptr, nullptr, nullptr, nullptr, nullptr);
        return std::make_tuple(w, h, cost);
    };
    const FloatTable before = table;
    EXPECT_EQ(run(ones.data()), run(nullptr));
    EXPECT_EQ(table.values, before.values);
}

TEST(NonNegativeFactorization, Helpers)
{
    std::vector<float> x { 1, 2, 3 };
    nmfMultiplyInPlace(x.data(), std::vector<float> { 2, 0, -1 }.data(), 3);
    EXPECT_EQ(x, (std::vector<float> { 2, 0, -3 }));

    std::vector<float> w { 1, 0, 3, 2 }; // 2 x 2
    // Column 0 holds 1 and 3 with sum 4, giving 0.25 and 0.75; column 1 holds 0 and 2 and becomes
    // 0 and 1.
    nmfNormalizeColumns(w.data(), 2, 2);
    EXPECT_EQ(w, (std::vector<float> { 0.25f, 0, 0.75f, 1 }));

    const std::vector<float> v { 1, 2 }, approx { 0, 4 }, weights { 2, 1 };
    // Half the sum of the squared differences: ((1 - 0)^2 + (2 - 4)^2) / 2 = 2.5.
    EXPECT_FLOAT_EQ(nmfCost(v.data(), approx.data(), nullptr, 1, 2), 2.5f);
    EXPECT_FLOAT_EQ(nmfCost(v.data(), approx.data(), weights.data(), 1, 2), 4.0f);
    const std::vector<float> wf { 1 }, hf { 1, 1 };
    std::vector<float> out(2);
    EXPECT_FLOAT_EQ(
        nmfInitialCost(v.data(), weights.data(), 1, 2, wf.data(), hf.data(), 1, out.data()), 1.0f);
    // The call also stores the product W H in its last array: 1 * 1 in both places.
    EXPECT_EQ(out, (std::vector<float> { 1, 1 }));
}
