#pragma once

#include <kelvane/Export.h>

namespace kelvane {

/// A function object of `m_numInputs` values giving `m_numOutputs` values; the
/// basis of the least-squares fits. The base gives nothing.
/// Thread safety: `evaluate` changes nothing, so one object may serve threads.
class KELVANE_EXPORT CCalcFunction {
public:
    CCalcFunction(int numInputs, int numOutputs);
    virtual ~CCalcFunction();
    /// Writes `m_numOutputs` values for the `m_numInputs` values at `in`.
    virtual void evaluate(const double* in, double* out) const;

    int m_numInputs;
    int m_numOutputs;
};

/// The monomials of total degree 1 to `m_order` of its inputs (and 1 first,
/// with `m_constantTerm`), per degree in lexicographic order of non-decreasing
/// variable indices: (x, y) of order 3 give x, y, x², xy, y², x³, x²y, xy², y³.
class KELVANE_EXPORT CPolynomialFunction : public CCalcFunction {
public:
    CPolynomialFunction(int numInputs, int order, bool constantTerm);
    ~CPolynomialFunction() override;
    void evaluate(const double* in, double* out) const override;
    /// The number of terms for the inputs, the order and the constant term.
    int countTerms() const;

    int m_order;
    bool m_constantTerm;
};

} // namespace kelvane
