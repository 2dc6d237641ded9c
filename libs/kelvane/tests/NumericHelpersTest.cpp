/*
 * Checks four numeric helpers against published matrices, hand-computed terms and exact
 * polynomials. Adaptation matrices are compared element by element, the polynomial basis by term
 * count and order, and the least-squares fit by predicting its own samples. The random generator
 * is checked for its range and for repeating itself after a negative seed.
 */
#include <kelvane/Core/Common/Assorted/RandomUniform.h>
#include <kelvane/Core/Common/ColorTransform/AdaptationMatrix.h>
#include <kelvane/Core/Common/LinearCal/CalcFunction.h>
#include <kelvane/Core/Common/LinearCal/LinearCalculation.h>

#include <gtest/gtest.h>

#include <vector>

namespace kelvane {
namespace {

TEST(AdaptationMatrix, BradfordFromD65ToD50IsThePublishedMatrix)
{
    const double d65[3] = { 0.95047, 1.0, 1.08883 };
    const double d50[3] = { 0.96422, 1.0, 0.82521 };
    AdaptationMatrix m;
    // The matrix is stored row after row and maps the first white to the second: 1.0478112 *
    // 0.95047 + 0.0228866 - 0.0501270 * 1.08883 is about 0.96422, the first D50 value.
    buildAdaptationMatrix(m, 2, d65, d50);
    const double published[9] = { 1.0478112, 0.0228866, -0.0501270, 0.0295424, 0.9904844,
        -0.0170491, -0.0092345, 0.0150436, 0.7521316 };
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m.m_matrix[i], published[i], 1e-6) << i;
}

TEST(AdaptationMatrix, EqualWhitesGiveTheIdentityForEveryMethod)
{
    const double white[3] = { 0.96422, 1.0, 0.82521 };
    for (int method = 0; method <= 5; ++method) {
        AdaptationMatrix m;
        buildAdaptationMatrix(m, method, white, white);
        // Positions 0, 4 and 8 are the diagonal of a 3 x 3 matrix stored in nine elements.
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(m.m_matrix[i], i % 4 == 0 ? 1.0 : 0.0, 1e-12) << method << " " << i;
    }
}

TEST(PolynomialFunction, CountsAndOrdersItsTerms)
{
    // Degree k adds k + 1 products of two variables, so without a constant degree 2 has 2 + 3 = 5
    // terms, degree 3 has 9 and degree 6 has 27.
    EXPECT_EQ(CPolynomialFunction(2, 2, false).countTerms(), 5);
    EXPECT_EQ(CPolynomialFunction(2, 3, false).countTerms(), 9);
    EXPECT_EQ(CPolynomialFunction(2, 6, false).countTerms(), 27);

    const CPolynomialFunction cubic(2, 3, false);
    const double in[2] = { 2.0, 3.0 };
    double out[9];
    cubic.evaluate(in, out);
    // Terms go by rising degree, and within a degree from powers of the first variable to the
    // second: x, y, x*x, x*y, y*y, and so on. The cubic ones are 8, 12, 18 and 27. A constant, if
    // requested, comes first.
    const double expected[9] = { 2, 3, 4, 6, 9, 8, 12, 18, 27 };
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;

    const CPolynomialFunction linear(2, 1, true);
    double terms[3];
    linear.evaluate(in, terms);
    EXPECT_EQ(terms[0], 1.0);
    EXPECT_EQ(terms[1], 2.0);
    EXPECT_EQ(terms[2], 3.0);
}

TEST(LinearCalculation, FitsAnExactPolynomialAndTwoOutputs)
{
    const CPolynomialFunction basis(2, 2, true);
    std::vector<double> inputs;
    std::vector<double> outputs;
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            const double x = 0.3 * i - 0.5, y = 0.2 * j + 0.1;
            inputs.insert(inputs.end(), { x, y });
            // Both targets are combinations of the six basis terms, so the fit can reproduce them
            // up to rounding. They are stored alternately, two per sample.
            outputs.push_back(1.0 + 2.0 * x - y + 0.5 * x * y);
            outputs.push_back(3.0 * y * y - x);
        }
    }
    CMultiLinearCalculation fit(&basis);
    ASSERT_EQ(fit.fit(25, inputs.data(), outputs.data()), 0);
    std::vector<double> predicted(outputs.size());
    fit.evaluate(25, inputs.data(), predicted.data());
    for (std::size_t i = 0; i < outputs.size(); ++i)
        EXPECT_NEAR(predicted[i], outputs[i], 1e-9) << i;
}

TEST(RandomUniform, NegativeSeedRestartsTheSequence)
{
    // The negative seed restarts the sequence and is overwritten with 1, so the next call
    // continues and doesn't start over. Setting -1 again must repeat both numbers in the same
    // order.
    int seed = -1;
    const double first = randomUniform(&seed);
    EXPECT_EQ(seed, 1);
    const double second = randomUniform(&seed);
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 1.0);
    EXPECT_NE(first, second);
    seed = -1;
    EXPECT_EQ(randomUniform(&seed), first);
    EXPECT_EQ(randomUniform(&seed), second);
}

} // namespace
} // namespace kelvane
