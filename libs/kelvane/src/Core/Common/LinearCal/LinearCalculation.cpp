/*
 * Fits a weighted sum of basis functions to samples by least squares and evaluates that sum. fit
 * reduces the samples to one column of coefficients through the normal equations, setCoefficients
 * loads such a column directly, and evaluate needs one of the two to have succeeded first.
 * CMultiLinearCalculation runs two such calculations on one basis, each over its own half of an
 * interleaved output array.
 */
#include <kelvane/Core/Common/LinearCal/LinearCalculation.h>

#include <kelvane/Core/Common/LinearCal/CalcFunction.h>

#include <algorithm>

namespace kelvane {

CLinearCalculation::CLinearCalculation(int outputStride, const CCalcFunction* basis)
    : m_outputStride(outputStride)
    , m_inputStride(basis->m_numInputs)
    , m_basis(basis)
{
    // Scratch for one evaluation of the basis, overwritten for each sample by both fit and
    // evaluate, so one object cannot serve two threads at once.
    if (basis->m_numOutputs > 0)
        m_terms = std::make_unique<double[]>(static_cast<std::size_t>(basis->m_numOutputs));
}

CLinearCalculation::~CLinearCalculation() = default;

// With D holding basis function k at sample s in row k, column s, the coefficients are pinv(D D^T)
// (D y). The matrix to invert is terms x terms however many samples there are. An early return
// leaves the previous coefficients in place.
int CLinearCalculation::fit(int count, const double* inputs, const double* outputs)
{
    const int terms = m_basis->m_numOutputs;
    if (const int status = m_design.resize(terms, count))
        return status;
    for (int s = 0; s < count; ++s) {
        m_basis->evaluate(inputs + static_cast<std::ptrdiff_t>(s) * m_inputStride, m_terms.get());
        for (int k = 0; k < terms; ++k)
            m_design.setElement(k, s, m_terms[k]);
    }
    m_designTransposed = m_design.transposed();
    m_normal = m_design * m_designTransposed;
    if (const int status = m_moment.multiplyVector(m_design, outputs, m_outputStride))
        return status;
    m_normal = m_normal.pseudoInverse();
    m_coefficients = m_normal * m_moment;
    return 0;
}

void CLinearCalculation::evaluate(int count, const double* inputs, double* outputs)
{
    const int terms = m_basis->m_numOutputs;
    for (int s = 0; s < count; ++s) {
        m_basis->evaluate(inputs + static_cast<std::ptrdiff_t>(s) * m_inputStride, m_terms.get());
        double sum = 0.0;
        for (int k = 0; k < terms; ++k)
            sum += m_coefficients.valueAt(k) * m_terms[k];
        outputs[static_cast<std::ptrdiff_t>(s) * m_outputStride] = sum;
    }
}

int CLinearCalculation::setCoefficients(const double* source)
{
    return m_coefficients.resizeAndCopy(m_basis->m_numOutputs, 1, source);
}

CMultiLinearCalculation::CMultiLinearCalculation(const CCalcFunction* basis)
    : m_numInputs(basis->m_numInputs)
    , m_outputs { std::make_unique<CLinearCalculation>(2, basis),
        std::make_unique<CLinearCalculation>(2, basis) }
{
}

int CMultiLinearCalculation::fit(int count, const double* inputs, const double* outputs)
{
    for (int k = 0; k < 2; ++k) {
        // Output k starts at outputs + k and advances by 2, so output 1 reads outputs[1], [3],
        // [5]. If output 1 fails, output 0 keeps its new fit.
        if (const int status = m_outputs[k]->fit(count, inputs, outputs + k))
            return status;
    }
    return 0;
}

void CMultiLinearCalculation::evaluate(int count, const double* inputs, double* outputs)
{
    for (int k = 0; k < 2; ++k)
        m_outputs[k]->evaluate(count, inputs, outputs + k);
}

CMultiLinearCalculation::~CMultiLinearCalculation() = default;

int CMultiLinearCalculation::getCoefficients(int index, double* destination) const
{
    if (index < 0 || index >= m_numOutputs)
        return badOutputIndex;
    const CLinearCalculation& calculation = *m_outputs[index];
    const cMatrixDC& coefficients = calculation.coefficients();
    // An output never fitted has no coefficients: reading its first one
    // fails the collection's item check instead of copying nothing.
    const int terms = std::max(coefficients.getNumItems(), 1);
    // The caller must provide room for every coefficient; no size is passed to check against.
    for (int k = 0; k < terms; ++k)
        destination[k] = coefficients.getItem(k)[0];
    return calculation.m_status;
}

int CMultiLinearCalculation::setCoefficients(int index, const double* source)
{
    if (index < 0 || index >= m_numOutputs)
        return badOutputIndex;
    if (const int status = m_outputs[index]->setCoefficients(source))
        return status;
    return m_outputs[index]->m_status;
}

} // namespace kelvane
