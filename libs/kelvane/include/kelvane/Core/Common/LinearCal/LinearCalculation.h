#pragma once

#include <kelvane/Core/Common/LinearCal/MatrixDC.h>
#include <kelvane/Export.h>

#include <memory>

namespace kelvane {

class CCalcFunction;

/// A least-squares fit of one output over the terms of a basis function:
/// coefficients c minimising the squared error of sum_k c_k t_k(input). The
/// normal matrix is inverted by the pseudo-inverse, so a singular one still
/// gives coefficients.
///
/// Ownership: does not own the basis, which must outlive it. Thread safety:
/// one thread at a time (`evaluate` reuses a term buffer).
/// Throws: `std::bad_alloc`.
class KELVANE_EXPORT CLinearCalculation {
public:
    /// `outputStride`: doubles between consecutive samples' outputs.
    CLinearCalculation(int outputStride, const CCalcFunction* basis);
    virtual ~CLinearCalculation();
    CLinearCalculation(const CLinearCalculation&) = delete;
    CLinearCalculation& operator=(const CLinearCalculation&) = delete;

    /// Fits from `count` samples (inputs with the basis's input count as
    /// stride, outputs with `m_outputStride`). 0, or a failed resize's status.
    virtual int fit(int count, const double* inputs, const double* outputs);
    /// Writes the fitted value of each sample to outputs (stride `m_outputStride`).
    virtual void evaluate(int count, const double* inputs, double* outputs);

    const cMatrixDC& coefficients() const { return m_coefficients; }
    /// The coefficients become the terms x 1 vector read from `source`.
    /// Returns the resize's status.
    int setCoefficients(const double* source);

    int m_status = 0;
    int m_outputStride;
    int m_inputStride;

private:
    const CCalcFunction* m_basis;
    std::unique_ptr<double[]> m_terms;
    cMatrixDC m_design;
    cMatrixDC m_designTransposed;
    cMatrixDC m_normal;
    cMatrixDC m_moment;
    cMatrixDC m_coefficients;
};

/// Two outputs fitted over one basis, interleaved (output k of sample s at
/// s * 2 + k): one `CLinearCalculation` per output, driven side by side.
///
/// Statuses: 0 success; 23 an output index outside 0..1 (nothing changes);
/// otherwise the status of the failing single-output fit, which stops `fit`
/// (output 0 may then hold new coefficients, output 1 its old ones).
/// Ownership: owns its two calculations, not the basis, which must outlive
/// it. Thread safety: one thread at a time.
/// Throws: `std::bad_alloc`; `getCoefficients` of an output neither fitted
/// nor given coefficients throws `CheckFailure`
/// "(itemNum < mNumItems) && (itemNum >=0)".
class KELVANE_EXPORT CMultiLinearCalculation {
public:
    static constexpr int badOutputIndex = 23;

    explicit CMultiLinearCalculation(const CCalcFunction* basis);
    virtual ~CMultiLinearCalculation();
    CMultiLinearCalculation(const CMultiLinearCalculation&) = delete;
    CMultiLinearCalculation& operator=(const CMultiLinearCalculation&) = delete;

    /// The first nonzero status of the two fits, else 0.
    virtual int fit(int count, const double* inputs, const double* outputs);
    virtual void evaluate(int count, const double* inputs, double* outputs);
    /// Copies output `index`'s coefficients (terms doubles, term order).
    virtual int getCoefficients(int index, double* destination) const;
    virtual int setCoefficients(int index, const double* source);
    const CLinearCalculation& output(int k) const { return *m_outputs[k]; }

    int m_numOutputs = 2;
    int m_numInputs;

private:
    std::unique_ptr<CLinearCalculation> m_outputs[2];
};

} // namespace kelvane
