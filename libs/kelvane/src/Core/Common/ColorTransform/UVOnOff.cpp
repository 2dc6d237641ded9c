/*
 * Converts a pair of spectra, the second measured on its own UV-on sampling, into one spectrum or
 * XYZ by rescaling the fluorescent share to the viewing light. The descriptor owns the samplings,
 * correction factors and excitation table and copies them deeply. The converter's constructor
 * turns these into a UV ratio, factor rows and illuminants resampled to the first sampling. For
 * each colour, fluorescentPart works out the emission from them, and toSpectrum or toXYZ adds it
 * to the first spectrum. A separate converter between XYZ and Yxy closes the code.
 */
#include <kelvane/Core/Common/ColorTransform/UVOnOff.h>

#include "Core/Common/ColorTransform/CompoundDescriptorRules.h"
#include "Core/Common/ColorTransform/SpectralGrid.h"

#include <kelvane/Core/Common/Assorted/Check.h>
#include <kelvane/Core/Common/Interpolate/pchipInterp.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvane {

namespace {

constexpr int builtInExcitationCount = 13;
// Sampled from 300 at a step of 10, the defaults set in the converter's constructor, so the 13
// values reach 420.
constexpr double builtInExcitation[builtInExcitationCount]
    = { 0, 5, 28, 49, 70, 76, 78, 71, 58, 35, 14, 2, 0 };

// Counts both ends of the range: 300 to 420 at 10 gives 12.5, cut to 12, plus 1, which is 13.
int bandsOf(double start, double end, double step)
{
    const double bands = (end - start) / step + 0.5;
    // Written as a negated test so that NaN, as from an all-zero range, also gives 0 bands. The
    // upper bound keeps both the cast and the added 1 within int.
    if (!(bands > -1.0 && bands < 2147483646.0))
        return 0;
    return static_cast<int>(bands) + 1;
}

using spectralgrid::gridOf;

std::unique_ptr<double[]> copyArray(const double* source, int count)
{
    // A missing source or a count below one becomes a null pointer, which the readers take as an
    // array that was not supplied.
    if (!source || count <= 0)
        return nullptr;
    auto copy = std::make_unique<double[]>(static_cast<std::size_t>(count));
    std::copy_n(source, count, copy.get());
    return copy;
}

bool sameArray(const double* a, const double* b, int count)
{
    // Two missing arrays are equal, while a missing and a present one differ.
    if (!a || !b)
        return !a && !b;
    return std::equal(a, a + std::max(count, 0), b);
}

/// PCHIP of `values` over `x` at the points `at`.
void pchip(
    const std::vector<double>& x, const double* values, const std::vector<double>& at, double* out)
{
    // The values must match x in length, and the slopes have to be computed before the curve can
    // be evaluated.
    const int n = static_cast<int>(x.size());
    std::vector<double> slopes(x.size());
    pchipDerivatives(n, x.data(), values, slopes.data());
    pchipEvaluate(n, x.data(), values, slopes.data(), static_cast<int>(at.size()), at.data(), out);
}

} // namespace

// --- descriptor ----------------------------------------------------------

ColorSpaceStructUVOnOff::ColorSpaceStructUVOnOff()
{
    m_type = 54;
}

// The arrays sit in unique pointers and cannot be copied member by member, so the base starts out
// default and copyFrom fills in everything.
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
    m_useDifference = other.m_useDifference;
    m_measurementIlluminant = other.m_measurementIlluminant;
    m_numberOfCorectionFactorSteps = other.m_numberOfCorectionFactorSteps;
    const int rows = std::max(m_numberOfCorectionFactorSteps, 0);
    m_correctionSteps = copyArray(other.m_correctionSteps.get(), rows);
    // The factors form one block with a full row of bands for each step, the layout
    // getCorrectionFactor indexes.
    m_correctionFactors = copyArray(other.m_correctionFactors.get(), rows * getNumberOfBands());
    m_excitationStart = other.m_excitationStart;
    m_excitationEnd = other.m_excitationEnd;
    m_excitationStep = other.m_excitationStep;
    // The length is computed from this object's own excitation range, so the three range fields
    // have to be copied first.
    m_excitation = copyArray(other.m_excitation.get(), getNumberOfExcitationValues());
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
    return bandsOf(m_excitationStart, m_excitationEnd, m_excitationStep);
}

// A colour holds the values of the first sampling followed directly by the UV-on values;
// fluorescentPart relies on that order.
int ColorSpaceStructUVOnOff::getNumberOfDataElements() const
{
    return ColorSpaceStruct::getNumberOfDataElements() + getNumberOfUVOnBands();
}

bool ColorSpaceStructUVOnOff::isEqual(const DescriptionStruct* other) const
{
    // The cast gives null both for a null argument and for a descriptor of another type, and
    // either compares unequal.
    const auto* o = dynamic_cast<const ColorSpaceStructUVOnOff*>(other);
    if (!o || !compound::sameBaseFields(*this, *o))
        return false;
    const int rows = m_numberOfCorectionFactorSteps;
    // The order of the tests matters: the row count and the excitation range are compared before
    // the step and excitation arrays, whose lengths come from this object, so the other's arrays
    // are not read past their end.
    return m_useDifference == o->m_useDifference
        && m_measurementIlluminant.equals(o->m_measurementIlluminant)
        && UVOnspectStart == o->UVOnspectStart && UVOnspectEnd == o->UVOnspectEnd
        && UVOnspectStep == o->UVOnspectStep
        && sameArray(m_correctionFactors.get(), o->m_correctionFactors.get(), getNumberOfBands())
        && rows == o->m_numberOfCorectionFactorSteps
        && sameArray(m_correctionSteps.get(), o->m_correctionSteps.get(), rows)
        && m_excitationStart == o->m_excitationStart && m_excitationEnd == o->m_excitationEnd
        && m_excitationStep == o->m_excitationStep
        && sameArray(m_excitation.get(), o->m_excitation.get(), getNumberOfExcitationValues());
}

// This descriptor has a single type; any other code is refused and changes nothing.
bool ColorSpaceStructUVOnOff::setType(int code)
{
    if (code != 54)
        return false;
    storeType(code);
    return true;
}

double ColorSpaceStructUVOnOff::getCorrectionFactor(int wlNum, int stepNum) const
{
    // Without a factor table each factor is neutral, whatever the indices are.
    if (!m_correctionFactors)
        return 1.0;
    // The factors belong to the first sampling, on which the fluorescent
    // part lies: rows of N values.
    const int n = getNumberOfBands();
    KV_CHECK(wlNum >= 0, "wlNum >= 0");
    KV_CHECK(wlNum < n, "wlNum < getNumberOfBands()");
    KV_CHECK(stepNum >= 0, "stepNum >=0");
    KV_CHECK(stepNum < m_numberOfCorectionFactorSteps, "stepNum < mNumberOfCorectionFactorSteps");
    // With 31 bands, step 2 and wavelength 4 read element 2 * 31 + 4 = 66.
    return m_correctionFactors[static_cast<std::size_t>(stepNum) * n + wlNum];
}

// There is no neutral value for a step as there is for a factor, so the step array must be present
// whenever the row count is above zero.
double ColorSpaceStructUVOnOff::getCorrectionStep(int num) const
{
    KV_CHECK(num >= 0, "num >=0");
    KV_CHECK(num < m_numberOfCorectionFactorSteps, "num < mNumberOfCorectionFactorSteps");
    return m_correctionSteps[num];
}

// --- conversion ----------------------------------------------------------

cColorSpaceUVOnOff::cColorSpaceUVOnOff(const ColorSpaceStructUVOnOff& descriptor)
    : m_descriptor(descriptor)
{
    const ColorSpaceStructUVOnOff& d = m_descriptor;
    m_n = d.getNumberOfBands();
    m_m = d.getNumberOfUVOnBands();

    // The ratio of UV excitation delivered by the viewing and the measuring
    // illuminant.
    std::vector<double> excitation;
    double excitationStart = 300.0;
    double excitationStep = 10.0;
    if (d.m_excitation && d.getNumberOfExcitationValues() > 0) {
        excitation.assign(
            d.m_excitation.get(), d.m_excitation.get() + d.getNumberOfExcitationValues());
        excitationStart = d.m_excitationStart;
        excitationStep = d.m_excitationStep;
    } else {
        excitation.assign(builtInExcitation, builtInExcitation + builtInExcitationCount);
    }
    const int count = static_cast<int>(excitation.size());
    std::vector<double> measuring(excitation.size());
    std::vector<double> viewing(excitation.size());
    d.m_measurementIlluminant.resampleTo(measuring.data(), excitationStart, excitationStep, count);
    d.m_illuminant.resampleTo(viewing.data(), excitationStart, excitationStep, count);
    // Unless differences are used, a viewing light other than kind 1 is scaled so that its largest
    // sample in the excitation range is 100; a peak of 40 multiplies the samples by 2.5. A light
    // that is dark over the range is left alone.
    if (!d.m_useDifference && d.m_illuminant.m_kind != 1) {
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
    // Each light is weighted by the excitation and summed. With excitation 50 and 10, viewing
    // light 20 and 40 gives 1400, measuring light 10 and 20 gives 700, and the ratio of 2 doubles
    // the fluorescent part.
    m_uvRatio = viewingSum / measuringSum;

    m_spectral = std::make_unique<cColorSpaceSpectral>(d, d);
    // The fluorescent part lies on the first sampling, so its equal-energy
    // step is built there.
    ColorSpaceStruct equalEnergy;
    equalEnergy.setType(2);
    // Kind 6 is the flat table of 100.
    equalEnergy.m_illuminant.setIlluminant(6, 0.0);
    equalEnergy.m_useIlluminant = true;
    equalEnergy.spectStart = d.spectStart;
    equalEnergy.spectEnd = d.spectEnd;
    equalEnergy.spectStep = d.spectStep;
    m_equalEnergy = std::make_unique<cColorSpaceSpectral>(equalEnergy, equalEnergy);

    // Reading through the accessor fills the rows with 1.0 when a row count is set but no factors
    // were given.
    const int rows = std::max(d.m_numberOfCorectionFactorSteps, 0);
    m_factors.resize(static_cast<std::size_t>(rows) * m_n);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < m_n; ++j)
            m_factors[static_cast<std::size_t>(i) * m_n + j] = d.getCorrectionFactor(j, i);
    m_steps.resize(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i)
        m_steps[i] = d.getCorrectionStep(i);

    m_viewing.resize(static_cast<std::size_t>(m_n));
    d.m_illuminant.resampleTo(m_viewing.data(), d.spectStart, d.spectStep, m_n);
    m_wavelengths = gridOf(d.spectStart, d.spectStep, m_n);
    m_uvOnWavelengths = gridOf(d.UVOnspectStart, d.UVOnspectStep, m_m);
    m_measuring.resize(static_cast<std::size_t>(m_n));
    d.m_measurementIlluminant.resampleTo(m_measuring.data(), d.spectStart, d.spectStep, m_n);
    // Exact equality is wanted here: it means both samplings have the same number of bands, so
    // fluorescentPart can copy the UV-on values without interpolating.
    m_sameSampling = d.spectStart == d.UVOnspectStart && d.spectEnd == d.UVOnspectEnd
        && d.spectStep == d.UVOnspectStep;
}

cColorSpaceUVOnOff::~cColorSpaceUVOnOff() = default;

// Brings the UV-on values to the first sampling, scales them by the UV ratio and the correction
// factors, and expresses them relative to the viewing light. The input holds m_n + m_m values and
// f receives m_n.
void cColorSpaceUVOnOff::fluorescentPart(const double* in, double* f) const
{
    const double* r = in;
    std::vector<double> u(static_cast<std::size_t>(m_n));
    if (m_sameSampling)
        std::copy_n(in + m_n, m_n, u.begin());
    else
        pchip(m_uvOnWavelengths, in + m_n, m_wavelengths, u.data());
    for (int j = 0; j < m_n; ++j) {
        // In difference mode the gain over the first spectrum becomes light by way of the
        // measuring illuminant; the division by pi is undone in the last loop. With u 0.9, r 0.8,
        // measuring light 100, viewing light 50, ratio 1 and no factors, the result is 0.1 * 100 /
        // 50 = 0.2. Otherwise u is taken as the emission itself.
        f[j] = m_descriptor.m_useDifference ? (u[j] - r[j]) * m_measuring[j] / std::numbers::pi
                                            : u[j];
        f[j] *= m_uvRatio;
    }
    const int rows = static_cast<int>(m_steps.size());
    if (rows == 1) {
        for (int j = 0; j < m_n; ++j)
            f[j] *= m_factors[j];
    } else if (rows >= 2) {
        // The first value of the first spectrum selects the factors. Beyond the outermost steps
        // the nearest row is used unchanged: with steps 0.1, 0.3 and 0.5, a key of 0.6 takes the
        // last row and 0.05 the first. The steps must ascend.
        const double key = in[0];
        std::vector<double> row(static_cast<std::size_t>(m_n));
        if (key >= m_steps.back()) {
            std::copy_n(
                m_factors.data() + static_cast<std::size_t>(rows - 1) * m_n, m_n, row.begin());
        } else if (m_steps.front() >= key) {
            std::copy_n(m_factors.data(), m_n, row.begin());
        } else {
            // Each wavelength's factor along the key values, at the key.
            std::vector<double> slopes(m_factors.size());
            // Each wavelength is a channel of its own, interpolated across the rows, so one call
            // yields a whole row of factors.
            pchipDerivativesMultiChannel(
                rows, m_steps.data(), m_factors.data(), slopes.data(), m_n);
            pchipEvaluateMultiChannel(
                rows, m_steps.data(), m_factors.data(), slopes.data(), 1, &key, row.data(), m_n);
        }
        for (int j = 0; j < m_n; ++j)
            f[j] *= row[j];
    }
    for (int j = 0; j < m_n; ++j) {
        f[j] *= std::numbers::pi;
        // No viewing light there: nothing to see, rather than a division
        // by a stand-in near zero.
        f[j] = m_viewing[j] > 0.0 ? f[j] / m_viewing[j] : 0.0;
    }
}

void cColorSpaceUVOnOff::toSpectrum(const double* in, double* out) const
{
    std::vector<double> f(static_cast<std::size_t>(m_n));
    fluorescentPart(in, f.data());
    // The sum may fall only slightly below zero. The fluorescent part is complete before the first
    // write, so out may be the same array as in.
    for (int j = 0; j < m_n; ++j)
        out[j] = std::max(in[j] + f[j], -0.00001);
}

// XYZ values add, so the reflected and the emitted light are integrated separately and summed. The
// lower limit used by toSpectrum is not applied here.
void cColorSpaceUVOnOff::toXYZ(const double* in, double* out) const
{
    std::vector<double> f(static_cast<std::size_t>(m_n));
    fluorescentPart(in, f.data());
    double reflected[3] = { 0.0, 0.0, 0.0 };
    double emitted[3] = { 0.0, 0.0, 0.0 };
    m_spectral->toXYZ(in, reflected);
    m_equalEnergy->toXYZ(f.data(), emitted);
    for (int i = 0; i < 3; ++i)
        out[i] = reflected[i] + emitted[i];
}

// --- Yxy -----------------------------------------------------------------

cColorSpaceYxy::cColorSpaceYxy(const ColorSpaceStruct& descriptor)
{
    // The white's chromaticity is kept for black, which has none of its own; if the white sums to
    // zero too, both become one third.
    const auto white = descriptor.getWhitePoint();
    const double s = white[0] + white[1] + white[2];
    xw = s != 0.0 ? white[0] / s : 1.0 / 3.0;
    yw = s != 0.0 ? white[1] / s : 1.0 / 3.0;
}

// The output order is Y, x, y: XYZ of 20, 30, 50 becomes 30, 0.2, 0.3. The arrays must differ,
// since in[0] is read after out[0] has been written.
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
    // Copying the input first allows converting in place. For 30, 0.2, 0.3 this gives X = 30 * 0.2
    // / 0.3 = 20 and Z = 0.5 * 30 / 0.3 = 50. A y of zero cannot be divided by and gives black.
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
