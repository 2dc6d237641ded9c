/*
 * Fits two outputs at once to a polynomial basis and checks the coefficients and the values
 * evaluated from them. Inputs and targets are interleaved by sample, two numbers each, and
 * coefficients follow the order of the basis terms. They come either from fit or from
 * setCoefficients, and must exist for an output before getCoefficients can read them.
 */
#include <kelvane/Core/Common/Assorted/Check.h>
#include <kelvane/Core/Common/LinearCal/CalcFunction.h>
#include <kelvane/Core/Common/LinearCal/LinearCalculation.h>

#include <gtest/gtest.h>

namespace kelvane {
namespace {

TEST(MultiLinearCalculation, RecoversExactLinearTargets)
{
    // Basis: constant, x1, x2.
    const CPolynomialFunction basis(2, 1, true);
    // Five (x1, x2) pairs for three unknowns per output. The targets are 2 + x1 and 3 - x2, so the
    // pair (2, 3) gives 4 and 0, and an exact solution exists.
    const double inputs[] = { 0, 0, 1, 0, 0, 1, 2, 3, -1, 4 };
    double targets[10];
    for (int s = 0; s < 5; ++s) {
        targets[2 * s] = 2.0 + inputs[2 * s];
        targets[2 * s + 1] = 3.0 - inputs[2 * s + 1];
    }
    CMultiLinearCalculation fit(&basis);
    ASSERT_EQ(fit.fit(5, inputs, targets), 0);
    double first[3];
    double second[3];
    ASSERT_EQ(fit.getCoefficients(0, first), 0);
    ASSERT_EQ(fit.getCoefficients(1, second), 0);
    const double expectedFirst[3] = { 2.0, 1.0, 0.0 };
    const double expectedSecond[3] = { 3.0, 0.0, -1.0 };
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(first[k], expectedFirst[k], 1e-9) << k;
        EXPECT_NEAR(second[k], expectedSecond[k], 1e-9) << k;
    }
    double evaluated[10];
    fit.evaluate(5, inputs, evaluated);
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(evaluated[i], targets[i], 1e-9) << i;
}

TEST(MultiLinearCalculation, CoefficientAccessByIndex)
{
    const CPolynomialFunction basis(2, 1, true);
    CMultiLinearCalculation fit(&basis);
    double values[3] = { 7.0, 7.0, 7.0 };
    // Valid outputs are 0 and 1. A bad index yields a status even before a fit, and leaves the
    // buffer at 7.
    EXPECT_EQ(fit.getCoefficients(2, values), CMultiLinearCalculation::badOutputIndex);
    EXPECT_EQ(fit.getCoefficients(-1, values), CMultiLinearCalculation::badOutputIndex);
    EXPECT_EQ(fit.setCoefficients(2, values), CMultiLinearCalculation::badOutputIndex);
    EXPECT_EQ(values[0], 7.0);
    // The index is valid but no coefficients exist yet, which is a failed check that throws, not a
    // status.
    EXPECT_THROW(fit.getCoefficients(0, values), CheckFailure);

    const double given[3] = { 0.5, -1.5, 4.0 };
    ASSERT_EQ(fit.setCoefficients(1, given), 0);
    double back[3];
    ASSERT_EQ(fit.getCoefficients(1, back), 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(back[k], given[k]);
    const double input[2] = { 2.0, 1.0 };
    double out[2] = { 0.0, 0.0 };
    // evaluate writes both outputs, so output 0 gets coefficients too.
    ASSERT_EQ(fit.setCoefficients(0, given), 0);
    fit.evaluate(1, input, out);
    // Constant 0.5, then -1.5 * 2 = -3 and 4 * 1 = 4, together 1.5.
    EXPECT_DOUBLE_EQ(out[1], 0.5 - 3.0 + 4.0);
}

TEST(MultiLinearCalculation, FewerSamplesThanTermsStillFits)
{
    // Degree 2 in two variables with a constant has six terms, but there are two samples. Many
    // coefficient sets fit, so the status alone is checked.
    const CPolynomialFunction basis(2, 2, true);
    const double inputs[] = { 1.0, 2.0, 3.0, 5.0 };
    const double targets[] = { 1.0, 2.0, 3.0, 4.0 };
    CMultiLinearCalculation fit(&basis);
    EXPECT_EQ(fit.fit(2, inputs, targets), 0);
}

} // namespace
} // namespace kelvane
