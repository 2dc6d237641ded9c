#include <kelvane/Core/Common/LinearCal/LinearCalculation.h>

#include <kelvane/Core/Common/LinearCal/CalcFunction.h>

#include <algorithm>

namespace kelvane {

CLinearCalculation::CLinearCalculation(int outputStride, const CCalcFunction* basis)
    : mOutputStride(outputStride)
    , mInputStride(basis->mNumInputs)
    , mBasis(basis)
{
    if (basis->mNumOutputs > 0)
        mTerms = std::make_unique<double[]>(static_cast<std::size_t>(basis->mNumOutputs));
}

CLinearCalculation::~CLinearCalculation() = default;

int CLinearCalculation::fit(int count, const double* inputs, const double* outputs)
{
    const int terms = mBasis->mNumOutputs;
    if (const int status = mDesign.resize(terms, count))
        return status;
    for (int s = 0; s < count; ++s) {
        mBasis->evaluate(inputs + static_cast<std::ptrdiff_t>(s) * mInputStride, mTerms.get());
        for (int k = 0; k < terms; ++k)
            mDesign.setElement(k, s, mTerms[k]);
    }
    mDesignTransposed = mDesign.transposed();
    mNormal = mDesign * mDesignTransposed;
    if (const int status = mMoment.multiplyVector(mDesign, outputs, mOutputStride))
        return status;
    mNormal = mNormal.pseudoInverse();
    mCoefficients = mNormal * mMoment;
    return 0;
}

void CLinearCalculation::evaluate(int count, const double* inputs, double* outputs)
{
    const int terms = mBasis->mNumOutputs;
    for (int s = 0; s < count; ++s) {
        mBasis->evaluate(inputs + static_cast<std::ptrdiff_t>(s) * mInputStride, mTerms.get());
        double sum = 0.0;
        for (int k = 0; k < terms; ++k)
            sum += mCoefficients.valueAt(k) * mTerms[k];
        outputs[static_cast<std::ptrdiff_t>(s) * mOutputStride] = sum;
    }
}

int CLinearCalculation::setCoefficients(const double* source)
{
    return mCoefficients.resizeAndCopy(mBasis->mNumOutputs, 1, source);
}

CMultiLinearCalculation::CMultiLinearCalculation(const CCalcFunction* basis)
    : mNumInputs(basis->mNumInputs)
    , mOutputs { std::make_unique<CLinearCalculation>(2, basis),
        std::make_unique<CLinearCalculation>(2, basis) }
{
}

int CMultiLinearCalculation::fit(int count, const double* inputs, const double* outputs)
{
    for (int k = 0; k < 2; ++k) {
        if (const int status = mOutputs[k]->fit(count, inputs, outputs + k))
            return status;
    }
    return 0;
}

void CMultiLinearCalculation::evaluate(int count, const double* inputs, double* outputs)
{
    for (int k = 0; k < 2; ++k)
        mOutputs[k]->evaluate(count, inputs, outputs + k);
}

CMultiLinearCalculation::~CMultiLinearCalculation() = default;

int CMultiLinearCalculation::getCoefficients(int index, double* destination) const
{
    if (index < 0 || index >= mNumOutputs)
        return badOutputIndex;
    const CLinearCalculation& calculation = *mOutputs[index];
    const cMatrixDC& coefficients = calculation.coefficients();
    // An output never fitted has no coefficients: reading its first one
    // fails the collection's item check instead of copying nothing.
    const int terms = std::max(coefficients.getNumItems(), 1);
    for (int k = 0; k < terms; ++k)
        destination[k] = coefficients.getItem(k)[0];
    return calculation.mStatus;
}

int CMultiLinearCalculation::setCoefficients(int index, const double* source)
{
    if (index < 0 || index >= mNumOutputs)
        return badOutputIndex;
    if (const int status = mOutputs[index]->setCoefficients(source))
        return status;
    return mOutputs[index]->mStatus;
}

} // namespace kelvane
