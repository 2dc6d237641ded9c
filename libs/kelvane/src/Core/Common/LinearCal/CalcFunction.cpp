/*
 * Expands an input vector into the terms of a polynomial, such as one row of a least-squares fit.
 * Terms come out in a fixed order: the optional constant 1, then the monomials degree by degree.
 * Counting and writing walk the same recursion, so the output count set at construction is the
 * number of doubles evaluate needs room for.
 */
#include <kelvane/Core/Common/LinearCal/CalcFunction.h>

namespace kelvane {

namespace {

/// Monomials of `degree` over the inputs from `firstIndex` on, each times
/// `factor`, appended at `out`; answers the position after the last.
double* writeMonomials(
    const double* in, int numInputs, int firstIndex, int degree, double factor, double* out)
{
    // Starting again at j, not 0, yields each product once: two inputs at degree 2 give x0*x0,
    // x0*x1, x1*x1. `degree` must be at least 1, or the recursion misses its end.
    for (int j = firstIndex; j < numInputs; ++j) {
        if (degree == 1)
            *out++ = factor * in[j];
        else
            out = writeMonomials(in, numInputs, j, degree - 1, factor * in[j], out);
    }
    return out;
}

int countMonomials(int numInputs, int firstIndex, int degree)
{
    if (degree == 1)
        return numInputs - firstIndex;
    int count = 0;
    for (int j = firstIndex; j < numInputs; ++j)
        count += countMonomials(numInputs, j, degree - 1);
    return count;
}

} // namespace

CCalcFunction::CCalcFunction(int numInputs, int numOutputs)
    : m_numInputs(numInputs)
    , m_numOutputs(numOutputs)
{
}

CCalcFunction::~CCalcFunction() = default;

void CCalcFunction::evaluate(const double*, double*) const
{
}

CPolynomialFunction::CPolynomialFunction(int numInputs, int order, bool constantTerm)
    : CCalcFunction(numInputs, 0)
    , m_order(order)
    , m_constantTerm(constantTerm)
{
    // Counted here because countTerms reads members that are not yet set when the base is
    // constructed. Three inputs, order 2 and a constant give 1 + 3 + 6 = 10.
    m_numOutputs = countTerms();
}

CPolynomialFunction::~CPolynomialFunction() = default;

int CPolynomialFunction::countTerms() const
{
    int count = m_constantTerm ? 1 : 0;
    for (int degree = 1; degree <= m_order; ++degree)
        count += countMonomials(m_numInputs, 0, degree);
    return count;
}

void CPolynomialFunction::evaluate(const double* in, double* out) const
{
    if (m_constantTerm)
        *out++ = 1.0;
    for (int degree = 1; degree <= m_order; ++degree)
        out = writeMonomials(in, m_numInputs, 0, degree, 1.0, out);
}

} // namespace kelvane
