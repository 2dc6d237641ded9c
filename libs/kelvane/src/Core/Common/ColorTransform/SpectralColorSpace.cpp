#include <kelvane/Core/Common/ColorTransform/SpectralColorSpace.h>

#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>
#include <kelvane/Core/Common/ColorTransform/PhysiologicalObserver.h>
#include <kelvane/Core/Common/Interpolate/Lagrange.h>
#include <kelvane/Core/Common/Interpolate/Sprague.h>
#include <kelvane/Core/Common/Interpolate/pchipInterp.h>
#include <kelvane/Core/Common/LinearCal/MatrixDC.h>

#include <algorithm>
#include <cmath>

namespace kelvane {

namespace {

constexpr double emissiveScale = 68.3;

int modeOf(int method, double step)
{
    const bool coarse = step == 10.0 || step == 5.0;
    switch (method) {
    case 1:
        return 1;
    // 2 and 3 would read the ASTM E308 tables; where those do not apply
    // they distribute the 1 nm data by the Sprague transpose, and on steps
    // that transpose does not serve they resample like 1.
    case 2:
    case 3:
    case 4:
        return coarse ? 2 : 1;
    case 5:
        return coarse ? 3 : 1;
    default:
        return 0;
    }
}

std::vector<double> gridOf(double start, double step, int count)
{
    std::vector<double> grid(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        grid[i] = start + i * step;
    return grid;
}

bool sampleFunction(const SpectralDefinition& observer, int function, cMatrixDC& out, double start,
    double step, int count, int& first, int& last, bool trim)
{
    if (observer.mObserver == 2) {
        ColorSpaceStruct description;
        description.mObserverAge = observer.mObserverAge;
        description.mObserverFieldSize = observer.mObserverFieldSize;
        using Cmf
            = bool (*)(const ColorSpaceStruct&, cMatrixDC&, double, double, int, int&, int&, bool);
        constexpr Cmf cmfs[3] = { physiologicalCmfX, physiologicalCmfY, physiologicalCmfZ };
        return cmfs[function](description, out, start, step, count, first, last, trim);
    }
    return sampleColourMatchingFunction(
        observer.mObserver, function, out, start, step, count, first, last, trim);
}

} // namespace

bool loadE308Weights(const ColorSpaceStruct&, double*, double*, double*, double, double, int, int*)
{
    return false;
}

cColorSpaceSpectral::cColorSpaceSpectral(const ColorSpaceStruct& d1, const ColorSpaceStruct& d2)
{
    const int method = d1.mSpectralMethod;
    mInputStep = d1.spectStep;
    mStart = d1.spectStart;
    mEnd = d1.spectEnd;
    mEmissive = d1.mEmissive;
    mMode = modeOf(method, mInputStep);
    mComputeStep = mMode == 0 ? mInputStep : 1.0;

    mSameGrid = d1.spectStart == d2.spectStart && d1.spectEnd == d2.spectEnd
        && d1.spectStep == d2.spectStep;
    if (!mSameGrid) {
        mFirstGrid = gridOf(d1.spectStart, d1.spectStep, d1.getNumberOfBands());
        mSecondGrid = gridOf(d2.spectStart, d2.spectStep, d2.getNumberOfBands());
    }

    if (mEmissive)
        mIlluminant.setIlluminant(6, 0.0);
    else if (d1.mUseIlluminant)
        mIlluminant = d1.mIlluminant;

    mInputCount = d1.getNumberOfBands();
    if (mStart == mEnd || mComputeStep == 0.0 || mInputCount < 2) {
        mComputeCount = 0;
        return;
    }
    mComputeCount = static_cast<int>((mEnd - mStart) / mComputeStep + 0.5) + 1;

    mIlluminant.mObserver = d1.mObserver;
    mIlluminant.mObserverAge = d1.mObserverAge;
    mIlluminant.mObserverFieldSize = d1.mObserverFieldSize;
    mIlluminant.computeWhite();

    // The computation grid: from the 360 nm end of the CIE tables (shifted
    // onto the input's phase) to 830 nm.
    const double offset
        = (mStart - 360.0) - static_cast<int>((mStart - 360.0) / mComputeStep) * mComputeStep;
    const double gridStart = 360.0 + offset;
    int gridCount = static_cast<int>(470.0 / mComputeStep + 1.0);
    if (offset > 0.0)
        --gridCount;
    std::vector<double> illuminant(static_cast<std::size_t>(gridCount));
    if (mMode == 2)
        mIlluminant.resampleSprague(illuminant.data(), gridStart, mComputeStep, gridCount);
    else if (mMode == 3)
        mIlluminant.resampleLagrange(illuminant.data(), gridStart, mComputeStep, gridCount);
    else
        mIlluminant.resampleTo(illuminant.data(), gridStart, mComputeStep, gridCount);
    if (offset > 1e-10 && mMode >= 2)
        mMode = 1;

    const bool trim = mMode <= 1;
    std::vector<double> products[3];
    int firstPositive[3];
    int lastPositive[3];
    for (int f = 0; f < 3; ++f) {
        cMatrixDC cmf;
        sampleFunction(mIlluminant, f, cmf, gridStart, mComputeStep, gridCount, firstPositive[f],
            lastPositive[f], trim);
        products[f].assign(cmf.data(), cmf.data() + cmf.numberOfColumns());
        for (int i = 0; i < cmf.numberOfColumns(); ++i)
            products[f][i] *= illuminant[firstPositive[f] + i];
    }
    if (mMode >= 2)
        buildDistributedWeights(products, gridStart, gridCount);
    else
        buildSampledWeights(products, firstPositive, lastPositive, gridStart);

    const double white[3] = { mIlluminant.mWhitePoint[0], 1.0, mIlluminant.mWhitePoint[2] };
    for (int f = 0; f < 3; ++f) {
        double sum = 0.0;
        for (double w : mWeights[f].values)
            sum += w;
        // No weight at all (a range outside the visible): zeros, not NaN.
        mNorm[f] = sum != 0.0 ? white[f] / sum : 0.0;
    }
    mNoResampling = mInputStep == mComputeStep && mComputeCount == mInputCount;
    if (mMode >= 1) {
        mInputWavelengths = gridOf(mStart, mInputStep, mInputCount);
        mComputeWavelengths = gridOf(mStart, mComputeStep, mComputeCount);
    }
}

cColorSpaceSpectral::~cColorSpaceSpectral() = default;

void cColorSpaceSpectral::buildDistributedWeights(
    const std::vector<double>* products, double gridStart, int gridCount)
{
    for (int f = 0; f < 3; ++f) {
        Weights& w = mWeights[f];
        w.first = 0;
        w.values.assign(static_cast<std::size_t>(mInputCount), 0.0);
        const int fineStart = static_cast<int>(std::lround(gridStart));
        const int coarseStart = static_cast<int>(std::lround(mStart));
        const int coarseStep = static_cast<int>(std::lround(mInputStep));
        if (mMode == 2)
            spragueWeights(fineStart, 1, gridCount, coarseStart, coarseStep, mInputCount,
                products[f].data(), w.values.data());
        else
            lagrangeDistribute(fineStart, 1, gridCount, coarseStart, coarseStep, mInputCount, 3,
                products[f].data(), w.values.data());
    }
    mComputeStep = mInputStep;
    mComputeCount = mInputCount;
}

void cColorSpaceSpectral::buildSampledWeights(const std::vector<double>* products,
    const int* firstPositive, const int* lastPositive, double gridStart)
{
    const int u = static_cast<int>(std::lround((gridStart - mStart) / mComputeStep));
    for (int f = 0; f < 3; ++f) {
        Weights& w = mWeights[f];
        const int first = std::max(0, u + firstPositive[f]);
        const int last = std::min(u + lastPositive[f], mComputeCount - 1);
        w.first = first;
        w.values.assign(static_cast<std::size_t>(std::max(last - first + 1, 0)), 0.0);
        if (w.values.empty())
            continue;
        for (int i = firstPositive[f]; i <= lastPositive[f]; ++i) {
            const int sample = std::clamp(u + i, first, last);
            w.values[sample - first] += products[f][i - firstPositive[f]];
        }
    }
}

double cColorSpaceSpectral::weigh(const Weights& w, const double* samples) const
{
    double sum = 0.0;
    const double* s = samples + w.first;
    for (std::size_t i = 0; i < w.values.size(); ++i)
        sum += w.values[i] * s[i];
    return sum;
}

void cColorSpaceSpectral::toXYZ(const double* in, double* out) const
{
    if (mComputeCount == 0)
        return;
    const double* samples = in;
    thread_local std::vector<double> resampled;
    if (mMode == 1 && !mNoResampling) {
        thread_local std::vector<double> slopes;
        resampled.resize(static_cast<std::size_t>(mComputeCount));
        slopes.resize(static_cast<std::size_t>(mInputCount));
        pchipDerivatives(mInputCount, mInputWavelengths.data(), in, slopes.data());
        pchipEvaluate(mInputCount, mInputWavelengths.data(), in, slopes.data(), mComputeCount,
            mComputeWavelengths.data(), resampled.data());
        samples = resampled.data();
    }
    const double scale = mEmissive ? emissiveScale : 1.0;
    for (int f = 0; f < 3; ++f)
        out[f] = scale * mNorm[f] * weigh(mWeights[f], samples);
}

void cColorSpaceSpectral::resampleGrid(const std::vector<double>& from,
    const std::vector<double>& to, const double* in, double* out) const
{
    const int n = static_cast<int>(from.size());
    std::vector<double> slopes(from.size());
    pchipDerivatives(n, from.data(), in, slopes.data());
    pchipEvaluate(n, from.data(), in, slopes.data(), static_cast<int>(to.size()), to.data(), out);
}

void cColorSpaceSpectral::toSpectrum(const double* in, double* out) const
{
    if (mSameGrid)
        std::copy_n(in, mInputCount, out);
    else
        resampleGrid(mFirstGrid, mSecondGrid, in, out);
}

void cColorSpaceSpectral::fromSpectrum(const double* in, double* out) const
{
    if (mSameGrid)
        std::copy_n(in, mInputCount, out);
    else
        resampleGrid(mSecondGrid, mFirstGrid, in, out);
}

} // namespace kelvane
