#include <kelvane/Core/Common/ColorTransform/UVOnOff.h>

#include "Core/Common/ColorTransform/CompoundDescriptorRules.h"

#include <kelvane/Core/Common/Assorted/Check.h>
#include <kelvane/Core/Common/Interpolate/pchipInterp.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvane {

namespace {

constexpr int builtInExcitationCount = 13;
constexpr double builtInExcitation[builtInExcitationCount]
    = { 0, 5, 28, 49, 70, 76, 78, 71, 58, 35, 14, 2, 0 };

int bandsOf(double start, double end, double step)
{
    const double bands = (end - start) / step + 0.5;
    if (!(bands > -1.0 && bands < 2147483646.0))
        return 0;
    return static_cast<int>(bands) + 1;
}

std::vector<double> gridOf(double start, double step, int count)
{
    std::vector<double> grid(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        grid[i] = start + i * step;
    return grid;
}

std::unique_ptr<double[]> copyArray(const double* source, int count)
{
    if (!source || count <= 0)
        return nullptr;
    auto copy = std::make_unique<double[]>(static_cast<std::size_t>(count));
    std::copy_n(source, count, copy.get());
    return copy;
}

bool sameArray(const double* a, const double* b, int count)
{
    if (!a || !b)
        return !a && !b;
    return std::equal(a, a + std::max(count, 0), b);
}

/// PCHIP of `values` over `x` at the points `at`.
void pchip(
    const std::vector<double>& x, const double* values, const std::vector<double>& at, double* out)
{
    const int n = static_cast<int>(x.size());
    std::vector<double> slopes(x.size());
    pchipDerivatives(n, x.data(), values, slopes.data());
    pchipEvaluate(n, x.data(), values, slopes.data(), static_cast<int>(at.size()), at.data(), out);
}

} // namespace

// --- descriptor ----------------------------------------------------------

ColorSpaceStructUVOnOff::ColorSpaceStructUVOnOff()
{
    mType = 54;
}

ColorSpaceStructUVOnOff::ColorSpaceStructUVOnOff(const ColorSpaceStructUVOnOff& other)
    : ColorSpaceStruct()
{
    copyFrom(other);
}

ColorSpaceStructUVOnOff& ColorSpaceStructUVOnOff::operator=(const ColorSpaceStructUVOnOff& other)
{
    copyFrom(other);
    return *this;
}

ColorSpaceStructUVOnOff::~ColorSpaceStructUVOnOff() = default;

void ColorSpaceStructUVOnOff::copyFrom(const ColorSpaceStructUVOnOff& other)
{
    if (this == &other)
        return;
    UVOnspectStart = other.UVOnspectStart;
    UVOnspectEnd = other.UVOnspectEnd;
    UVOnspectStep = other.UVOnspectStep;
    compound::copyPlainPart(*this, other);
    mUseDifference = other.mUseDifference;
    mMeasurementIlluminant = other.mMeasurementIlluminant;
    mNumberOfCorectionFactorSteps = other.mNumberOfCorectionFactorSteps;
    const int rows = std::max(mNumberOfCorectionFactorSteps, 0);
    mCorrectionSteps = copyArray(other.mCorrectionSteps.get(), rows);
    mCorrectionFactors = copyArray(other.mCorrectionFactors.get(), rows * getNumberOfBands());
    mExcitationStart = other.mExcitationStart;
    mExcitationEnd = other.mExcitationEnd;
    mExcitationStep = other.mExcitationStep;
    mExcitation = copyArray(other.mExcitation.get(), getNumberOfExcitationValues());
}

std::unique_ptr<DescriptionStruct> ColorSpaceStructUVOnOff::clone() const
{
    return std::make_unique<ColorSpaceStructUVOnOff>(*this);
}

int ColorSpaceStructUVOnOff::getNumberOfUVOnBands() const
{
    return bandsOf(UVOnspectStart, UVOnspectEnd, UVOnspectStep);
}

int ColorSpaceStructUVOnOff::getNumberOfExcitationValues() const
{
    return bandsOf(mExcitationStart, mExcitationEnd, mExcitationStep);
}

int ColorSpaceStructUVOnOff::getNumberOfDataElements() const
{
    return ColorSpaceStruct::getNumberOfDataElements() + getNumberOfUVOnBands();
}

bool ColorSpaceStructUVOnOff::isEqual(const DescriptionStruct* other) const
{
    const auto* o = dynamic_cast<const ColorSpaceStructUVOnOff*>(other);
    if (!o || !compound::sameBaseFields(*this, *o))
        return false;
    const int rows = mNumberOfCorectionFactorSteps;
    return mUseDifference == o->mUseDifference
        && mMeasurementIlluminant.equals(o->mMeasurementIlluminant)
        && UVOnspectStart == o->UVOnspectStart && UVOnspectEnd == o->UVOnspectEnd
        && UVOnspectStep == o->UVOnspectStep
        && sameArray(mCorrectionFactors.get(), o->mCorrectionFactors.get(), getNumberOfBands())
        && rows == o->mNumberOfCorectionFactorSteps
        && sameArray(mCorrectionSteps.get(), o->mCorrectionSteps.get(), rows)
        && mExcitationStart == o->mExcitationStart && mExcitationEnd == o->mExcitationEnd
        && mExcitationStep == o->mExcitationStep
        && sameArray(mExcitation.get(), o->mExcitation.get(), getNumberOfExcitationValues());
}

bool ColorSpaceStructUVOnOff::setType(int code)
{
    if (code != 54)
        return false;
    storeType(code);
    return true;
}

double ColorSpaceStructUVOnOff::getCorrectionFactor(int wlNum, int stepNum) const
{
    if (!mCorrectionFactors)
        return 1.0;
    // The factors belong to the first sampling, on which the fluorescent
    // part lies: rows of N values.
    const int n = getNumberOfBands();
    KV_CHECK(wlNum >= 0, "wlNum >= 0");
    KV_CHECK(wlNum < n, "wlNum < getNumberOfBands()");
    KV_CHECK(stepNum >= 0, "stepNum >=0");
    KV_CHECK(stepNum < mNumberOfCorectionFactorSteps, "stepNum < mNumberOfCorectionFactorSteps");
    return mCorrectionFactors[static_cast<std::size_t>(stepNum) * n + wlNum];
}

double ColorSpaceStructUVOnOff::getCorrectionStep(int num) const
{
    KV_CHECK(num >= 0, "num >=0");
    KV_CHECK(num < mNumberOfCorectionFactorSteps, "num < mNumberOfCorectionFactorSteps");
    return mCorrectionSteps[num];
}

// --- conversion ----------------------------------------------------------

cColorSpaceUVOnOff::cColorSpaceUVOnOff(const ColorSpaceStructUVOnOff& descriptor)
    : mDescriptor(descriptor)
{
    const ColorSpaceStructUVOnOff& d = mDescriptor;
    mN = d.getNumberOfBands();
    mM = d.getNumberOfUVOnBands();

    // The ratio of UV excitation delivered by the viewing and the measuring
    // illuminant.
    std::vector<double> excitation;
    double excitationStart = 300.0;
    double excitationStep = 10.0;
    if (d.mExcitation && d.getNumberOfExcitationValues() > 0) {
        excitation.assign(
            d.mExcitation.get(), d.mExcitation.get() + d.getNumberOfExcitationValues());
        excitationStart = d.mExcitationStart;
        excitationStep = d.mExcitationStep;
    } else {
        excitation.assign(builtInExcitation, builtInExcitation + builtInExcitationCount);
    }
    const int count = static_cast<int>(excitation.size());
    std::vector<double> measuring(excitation.size());
    std::vector<double> viewing(excitation.size());
    d.mMeasurementIlluminant.resampleTo(measuring.data(), excitationStart, excitationStep, count);
    d.mIlluminant.resampleTo(viewing.data(), excitationStart, excitationStep, count);
    if (!d.mUseDifference && d.mIlluminant.mKind != 1) {
        const double peak = *std::max_element(viewing.begin(), viewing.end());
        if (peak != 0.0)
            for (double& v : viewing)
                v *= 100.0 / peak;
    }
    double viewingSum = 0.0;
    double measuringSum = 0.0;
    for (int i = 0; i < count; ++i) {
        viewingSum += viewing[i] * excitation[i];
        measuringSum += measuring[i] * excitation[i];
    }
    mUVRatio = viewingSum / measuringSum;

    mSpectral = std::make_unique<cColorSpaceSpectral>(d, d);
    // The fluorescent part lies on the first sampling, so its equal-energy
    // step is built there.
    ColorSpaceStruct equalEnergy;
    equalEnergy.setType(2);
    equalEnergy.mIlluminant.setIlluminant(6, 0.0);
    equalEnergy.mUseIlluminant = true;
    equalEnergy.spectStart = d.spectStart;
    equalEnergy.spectEnd = d.spectEnd;
    equalEnergy.spectStep = d.spectStep;
    mEqualEnergy = std::make_unique<cColorSpaceSpectral>(equalEnergy, equalEnergy);

    const int rows = std::max(d.mNumberOfCorectionFactorSteps, 0);
    mFactors.resize(static_cast<std::size_t>(rows) * mN);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < mN; ++j)
            mFactors[static_cast<std::size_t>(i) * mN + j] = d.getCorrectionFactor(j, i);
    mSteps.resize(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i)
        mSteps[i] = d.getCorrectionStep(i);

    mViewing.resize(static_cast<std::size_t>(mN));
    d.mIlluminant.resampleTo(mViewing.data(), d.spectStart, d.spectStep, mN);
    mWavelengths = gridOf(d.spectStart, d.spectStep, mN);
    mUVOnWavelengths = gridOf(d.UVOnspectStart, d.UVOnspectStep, mM);
    mMeasuring.resize(static_cast<std::size_t>(mN));
    d.mMeasurementIlluminant.resampleTo(mMeasuring.data(), d.spectStart, d.spectStep, mN);
    mSameSampling = d.spectStart == d.UVOnspectStart && d.spectEnd == d.UVOnspectEnd
        && d.spectStep == d.UVOnspectStep;
}

cColorSpaceUVOnOff::~cColorSpaceUVOnOff() = default;

void cColorSpaceUVOnOff::fluorescentPart(const double* in, double* f) const
{
    const double* r = in;
    std::vector<double> u(static_cast<std::size_t>(mN));
    if (mSameSampling)
        std::copy_n(in + mN, mN, u.begin());
    else
        pchip(mUVOnWavelengths, in + mN, mWavelengths, u.data());
    for (int j = 0; j < mN; ++j) {
        f[j] = mDescriptor.mUseDifference ? (u[j] - r[j]) * mMeasuring[j] / std::numbers::pi : u[j];
        f[j] *= mUVRatio;
    }
    const int rows = static_cast<int>(mSteps.size());
    if (rows == 1) {
        for (int j = 0; j < mN; ++j)
            f[j] *= mFactors[j];
    } else if (rows >= 2) {
        const double key = in[0];
        std::vector<double> row(static_cast<std::size_t>(mN));
        if (key >= mSteps.back()) {
            std::copy_n(mFactors.data() + static_cast<std::size_t>(rows - 1) * mN, mN, row.begin());
        } else if (mSteps.front() >= key) {
            std::copy_n(mFactors.data(), mN, row.begin());
        } else {
            // Each wavelength's factor along the key values, at the key.
            std::vector<double> slopes(mFactors.size());
            pchipDerivativesMultiChannel(rows, mSteps.data(), mFactors.data(), slopes.data(), mN);
            pchipEvaluateMultiChannel(
                rows, mSteps.data(), mFactors.data(), slopes.data(), 1, &key, row.data(), mN);
        }
        for (int j = 0; j < mN; ++j)
            f[j] *= row[j];
    }
    for (int j = 0; j < mN; ++j) {
        f[j] *= std::numbers::pi;
        // No viewing light there: nothing to see, rather than a division
        // by a stand-in near zero.
        f[j] = mViewing[j] > 0.0 ? f[j] / mViewing[j] : 0.0;
    }
}

void cColorSpaceUVOnOff::toSpectrum(const double* in, double* out) const
{
    std::vector<double> f(static_cast<std::size_t>(mN));
    fluorescentPart(in, f.data());
    for (int j = 0; j < mN; ++j)
        out[j] = std::max(in[j] + f[j], -0.00001);
}

void cColorSpaceUVOnOff::toXYZ(const double* in, double* out) const
{
    std::vector<double> f(static_cast<std::size_t>(mN));
    fluorescentPart(in, f.data());
    double reflected[3] = { 0.0, 0.0, 0.0 };
    double emitted[3] = { 0.0, 0.0, 0.0 };
    mSpectral->toXYZ(in, reflected);
    mEqualEnergy->toXYZ(f.data(), emitted);
    for (int i = 0; i < 3; ++i)
        out[i] = reflected[i] + emitted[i];
}

// --- Yxy -----------------------------------------------------------------

cColorSpaceYxy::cColorSpaceYxy(const ColorSpaceStruct& descriptor)
{
    const auto white = descriptor.getWhitePoint();
    const double s = white[0] + white[1] + white[2];
    xw = s != 0.0 ? white[0] / s : 1.0 / 3.0;
    yw = s != 0.0 ? white[1] / s : 1.0 / 3.0;
}

void cColorSpaceYxy::fromXYZ(const double* in, double* out) const
{
    const double s = in[0] + in[1] + in[2];
    const double y = in[1];
    out[0] = y;
    out[1] = s == 0.0 ? xw : in[0] / s;
    out[2] = s == 0.0 ? yw : y / s;
}

void cColorSpaceYxy::toXYZ(const double* in, double* out) const
{
    const double Y = in[0], x = in[1], y = in[2];
    if (y == 0.0) {
        out[0] = out[1] = out[2] = 0.0;
        return;
    }
    out[0] = Y * x / y;
    out[1] = Y;
    out[2] = (1.0 - x - y) * Y / y;
}

} // namespace kelvane
