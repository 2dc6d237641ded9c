/*
 * Builds the spectral table of an illuminant from a numeric kind, derives its white point, and
 * resamples the table onto other wavelength grids. setIlluminant clears the old table, picks a
 * builder and ends in computeWhite, which takes a tabulated white where one matches and otherwise
 * integrates the table through computeXYZ. The observer fields steer both routes, so they must be
 * set before the illuminant is. Kind 0 stands for no table: its white is 1, 1, 1 and it resamples
 * to a flat 100. The resamplers read the finished table and leave the definition unchanged.
 */
#include <kelvane/Core/Common/ColorTransform/SpectralDefinition.h>

#include "Core/Common/ColorTransform/SpectralTables.h"

#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>
#include <kelvane/Core/Common/ColorTransform/CorrelatedColorTemperature.h>
#include <kelvane/Core/Common/ColorTransform/SpectralColorSpace.h>
#include <kelvane/Core/Common/Interpolate/Lagrange.h>
#include <kelvane/Core/Common/Interpolate/LinearInterpolate.h>
#include <kelvane/Core/Common/Interpolate/Sprague.h>
#include <kelvane/Core/Common/Interpolate/pchipInterp.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvane {

namespace {

// Only the first number of a pair is tested for NaN, so a missing white must be marked in both
// places.
constexpr double computed = std::numeric_limits<double>::quiet_NaN();

/// The tabulated CIE white (X, Z; Y = 1) of a standard illuminant for the
/// 2 and 10 degree observers; NaN where it is computed.
struct WhiteRow {
    int kind;
    double temperature; ///< daylight only
    double white[2][2];
};

constexpr WhiteRow whiteRows[] = {
    { 1, 5003, { { 0.96422, 0.82521 }, { 0.9672, 0.81427 } } },
    { 1, 5503, { { 0.95682, 0.92149 }, { 0.95799, 0.90926 } } },
    { 1, 6504, { { 0.95047, 1.08883 }, { 0.94811, 1.07304 } } },
    { 1, 7504, { { 0.94972, 1.22638 }, { 0.94416, 1.20641 } } },
    { 3, 0, { { 1.0985, 0.3558 }, { 1.11144, 0.352 } } },
    { 5, 0, { { 0.98074, 1.18232 }, { 0.97285, 1.16145 } } },
    { 7, 0, { { 0.928805, 1.037674 }, { computed, computed } } },
    { 8, 0, { { 0.99186, 0.67393 }, { 1.03279, 0.69027 } } },
    { 9, 0, { { 1.038061, 0.499366 }, { computed, computed } } },
    { 10, 0, { { 1.092037, 0.388737 }, { computed, computed } } },
    { 11, 0, { { 0.909038, 0.987833 }, { computed, computed } } },
    { 12, 0, { { 0.909038, 0.987833 }, { computed, computed } } },
    { 13, 0, { { 0.95041, 1.08747 }, { 0.95792, 1.07686 } } },
    { 14, 0, { { 0.964306, 0.824317 }, { computed, computed } } },
    { 15, 0, { { 1.003756, 0.679367 }, { computed, computed } } },
    { 16, 0, { { 0.963768, 0.8233 }, { computed, computed } } },
    { 17, 0, { { 1.00962, 0.6435 }, { 1.03863, 0.65607 } } },
    { 18, 0, { { 1.081148, 0.392875 }, { computed, computed } } },
};

// Returns the X and Z pair in static storage, or null when the white has to be integrated. The
// observer is also the array index, so values other than 0 and 1 are turned away first.
const double* tabulatedWhite(const SpectralDefinition& d)
{
    if (d.m_observer != 0 && d.m_observer != 1)
        return nullptr;
    for (const WhiteRow& row : whiteRows) {
        if (row.kind != d.m_kind)
            continue;
        // Daylight has several rows told apart by temperature: 6504 finds its row, while 6500
        // finds none and gets an integrated white.
        if (row.kind == 1 && std::abs(d.m_temperature - row.temperature) > 1e-4)
            continue;
        const double* white = row.white[d.m_observer];
        return std::isnan(white[0]) ? nullptr : white;
    }
    return nullptr;
}

/// The table of the fluorescent kind, or null.
const double* fluorescentTable(int kind)
{
    // Kinds 7 to 9 use rows 0 to 2 and kinds 13 to 18 use rows 3 to 8, so kind 13 reads row 3. The
    // order must stay that of the fluorescent table.
    if (kind >= 7 && kind <= 9)
        return tables::fluorescent[kind - 7];
    if (kind >= 13 && kind <= 18)
        return tables::fluorescent[kind - 10];
    return nullptr;
}

void fillGrid(SpectralDefinition& d, double start, double end, double step)
{
    d.m_start = start;
    d.m_end = end;
    d.m_step = step;
    // The added half rounds to the nearest whole number of steps, so a quotient just under a whole
    // number loses no band. For 300 to 830 at 5 this is 106.5, cut to 106, plus 1 for the first
    // wavelength: 107 values.
    d.m_count = static_cast<int>((end - start) / step + 0.5) + 1;
    d.m_values.assign(static_cast<std::size_t>(d.m_count), 0.0);
}

double wavelengthOf(const SpectralDefinition& d, int i)
{
    return d.m_start + i * d.m_step;
}

// The maximum is taken over the grid's samples, not at the radiator's true peak. At 2856 K that
// peak lies near 1015 nm, beyond the grid, so the sample at 830 nm is the one that becomes 100.
double peakRadiance(const SpectralDefinition& grid, double temperature)
{
    double peak = 0.0;
    for (int i = 0; i < grid.m_count; ++i)
        peak = std::max(peak, planckRadiance(wavelengthOf(grid, i), temperature));
    return peak;
}

} // namespace

// Planck's law with the wavelength in nanometres and the temperature in kelvin. At 560 nm and 6504
// K the exponent is 1.4388e7 / (560 * 6504), about 3.95. The builders here divide by a peak of the
// same function, so the scale of c1 cancels out.
double planckRadiance(double wavelength, double temperature)
{
    constexpr double c1 = 3.7418e19;
    constexpr double c2 = 1.4388e7;
    return c1 / (std::pow(wavelength, 5.0) * (std::exp(c2 / (wavelength * temperature)) - 1.0));
}

bool SpectralDefinition::equals(const SpectralDefinition& other) const
{
    if (m_observer != other.m_observer || m_observerAge != other.m_observerAge
        || m_observerFieldSize != other.m_observerFieldSize || m_kind != other.m_kind
        || m_temperature != other.m_temperature || m_start != other.m_start || m_end != other.m_end
        || m_step != other.m_step || m_count != other.m_count)
        return false;
    // Once the describing fields agree, an empty table on either side counts as a match; values
    // are compared only when both are present.
    if (m_values.empty() || other.m_values.empty())
        return true;
    return std::equal(
        m_values.begin(), m_values.end(), other.m_values.begin(), other.m_values.end());
}

// Everything derived from the former illuminant is reset first, so a kind without a builder leaves
// an empty table and becomes kind 0. The observer fields are kept.
int SpectralDefinition::setIlluminant(int kind, double temperature)
{
    m_values.clear();
    m_kind = kind;
    m_temperature = temperature;
    m_start = m_end = m_step = 0.0;
    m_count = 0;
    if (kind == 1) {
        makeDaylight(temperature);
    } else if (kind == 2) {
        makeBlackbody(temperature);
    } else if (kind == 3) {
        // This kind has a fixed temperature; the argument is ignored.
        m_temperature = 2856.0;
        makeBlackbody(m_temperature);
    } else if (kind == 6) {
        makeEqualEnergy();
    } else if (const double* table = fluorescentTable(kind)) {
        // setTable stores kind 19 and computes a white from the samples, which also passes
        // m_temperature to correlatedColorTemperature. Putting the kind back afterwards lets the
        // computeWhite call below replace that white with the tabulated one.
        setTable(table, 380.0, 780.0, 5.0);
        m_kind = kind;
    } else {
        m_kind = 0;
    }
    computeWhite();
    return 0;
}

// The caller's array must hold as many values as the range implies, for instance 81 for 380 to 780
// at 5. They are copied, so the array need not outlive the call.
int SpectralDefinition::setTable(const double* values, double start, double end, double step)
{
    m_kind = 19;
    fillGrid(*this, start, end, step);
    std::copy_n(values, m_count, m_values.begin());
    computeWhite();
    return 0;
}

void SpectralDefinition::makeBlackbody(double temperature)
{
    fillGrid(*this, 300.0, 830.0, 1.0);
    const double peak = peakRadiance(*this, temperature);
    for (int i = 0; i < m_count; ++i)
        m_values[i] = 100.0 * planckRadiance(wavelengthOf(*this, i), temperature) / peak;
}

void SpectralDefinition::makeEqualEnergy()
{
    fillGrid(*this, 300.0, 830.0, 1.0);
    std::fill(m_values.begin(), m_values.end(), 100.0);
}

void SpectralDefinition::makeDaylight(double temperature)
{
    // Below 5750 K the D50 table at 5 nm is the base, otherwise the D65 table at 1 nm. So 5003 and
    // 5503 start from D50, 6504 and 7504 from D65. Each grid must yield exactly the length of its
    // table, 107 or 531.
    const bool fromD50 = temperature < 5750.0;
    if (fromD50) {
        fillGrid(*this, 300.0, 830.0, 5.0);
        std::copy_n(tables::daylightD50, m_count, m_values.begin());
    } else {
        fillGrid(*this, 300.0, 830.0, 1.0);
        std::copy_n(tables::daylightD65, m_count, m_values.begin());
    }
    // At the reference temperature the tilt below would multiply by 1 throughout, so it is
    // skipped.
    if (temperature == 5003.0 || temperature == 6504.0)
        return;
    // Keeps the reference table's fine structure and tilts it by the ratio
    // of the two radiators.
    const double reference = fromD50 ? 5003.0 : 6504.0;
    const double peak = peakRadiance(*this, temperature);
    const double referencePeak = peakRadiance(*this, reference);
    for (int i = 0; i < m_count; ++i) {
        const double w = wavelengthOf(*this, i);
        m_values[i] *= (planckRadiance(w, temperature) / peak)
            / (planckRadiance(w, reference) / referencePeak);
    }
}

void SpectralDefinition::computeWhite()
{
    if (m_kind == 0) {
        std::fill(std::begin(m_whitePoint), std::end(m_whitePoint), 1.0);
        return;
    }
    // A tabulated white leaves m_temperature as it was; only the integrated route below passes it
    // on to be worked out from XYZ.
    if (const double* white = tabulatedWhite(*this)) {
        m_whitePoint[0] = white[0];
        m_whitePoint[1] = 1.0;
        m_whitePoint[2] = white[1];
        return;
    }
    double xyz[3] = { 0.0, 0.0, 0.0 };
    computeXYZ(xyz);
    // With an empty table XYZ stays zero, and the test avoids dividing by it.
    if (xyz[1] > 0.0) {
        xyz[0] /= xyz[1];
        xyz[2] /= xyz[1];
        xyz[1] = 1.0;
    }
    std::copy_n(xyz, 3, m_whitePoint);
    correlatedColorTemperature(xyz, &m_temperature);
}

bool SpectralDefinition::computeXYZ(double out[3]) const
{
    std::fill_n(out, 3, 0.0);
    ColorSpaceStruct descriptor;
    descriptor.setType(2);
    descriptor.spectStart = m_start;
    descriptor.spectEnd = m_end;
    descriptor.spectStep = m_step;
    descriptor.m_observer = m_observer;
    descriptor.m_observerAge = m_observerAge;
    descriptor.m_observerFieldSize = m_observerFieldSize;
    // The samples are handed over as a bare pointer, so the band count the descriptor works out
    // from the range must equal the table's length. If not, out keeps its zeros and the result is
    // still true.
    if (m_values.empty() || descriptor.getNumberOfBands() != m_count)
        return true;
    cColorSpaceSpectral(descriptor, descriptor).toXYZ(m_values.data(), out);
    return true;
}

void SpectralDefinition::resampleTo(double* out, double first, double step, int count) const
{
    // One sample gives no interval to interpolate over, so such a table yields zeros, while kind 0
    // yields 100.
    if (m_kind == 0 || m_count < 2) {
        std::fill_n(out, std::max(count, 0), m_kind == 0 ? 100.0 : 0.0);
        return;
    }
    std::vector<double> wavelengths(static_cast<std::size_t>(m_count));
    for (int i = 0; i < m_count; ++i)
        wavelengths[i] = wavelengthOf(*this, i);
    std::vector<double> slopes(wavelengths.size());
    pchipDerivatives(m_count, wavelengths.data(), m_values.data(), slopes.data());
    // The end is taken from the last sample, as m_end need not fall on the grid: 300 to 832 at 5
    // ends at 830.
    const double last = wavelengths.back();
    std::vector<double> targets(static_cast<std::size_t>(std::max(count, 0)));
    for (int k = 0; k < count; ++k)
        targets[k] = first + k * step;
    if (count <= 0)
        return;
    pchipEvaluate(
        m_count, wavelengths.data(), m_values.data(), slopes.data(), count, targets.data(), out);
    // Outside the table the spectrum counts as dark, whatever the interpolation returned there.
    for (int k = 0; k < count; ++k) {
        if (targets[k] < m_start || targets[k] > last)
            out[k] = 0.0;
    }
    if (!(step > m_step) || count < 2)
        return;
    // A coarser target: each output takes in the table's samples between it
    // and its neighbours, as their difference from the straight line
    // through the uncorrected outputs.
    const std::vector<double> plain(out, out + count);
    for (int i = 0; i < m_count; ++i) {
        const double w = wavelengths[i];
        double line = 0.0;
        linearInterpolate(targets.data(), plain.data(), nullptr, count, w, &line);
        // Going from 5 to 10 nm, a sample of 60 midway between two outputs where the line gives 50
        // has a residual of 0.5 * 10 = 5, and each neighbour receives half of it, 2.5.
        const double residual = (m_step / step) * (m_values[i] - line);
        const double position = (w - first) / step;
        const int below = static_cast<int>(std::floor(position));
        if (position == below)
            continue; // on an output: not strictly between two
        const int above = below + 1;
        // A sample just outside the targets has only one neighbour among them, so each side is
        // checked by itself.
        if (above >= 0 && above < count)
            out[above] += (targets[above] - w) / step * residual;
        if (below >= 0 && below < count)
            out[below] += (w - targets[below]) / step * residual;
    }
}

namespace {

// Both exact resamplers apply to a 5 or 10 nm table read at 1 nm from one of
// its own wavelengths; another 1 nm start writes nothing, and other steps take
// the general resampling. `exact(start, step, first)` fills `out`.
template <typename Exact>
void resampleWithExactRule(const SpectralDefinition& definition, double* out, double first,
    double step, int count, Exact exact)
{
    if (definition.m_kind == 0) {
        std::fill_n(out, std::max(count, 0), 100.0);
        return;
    }
    if ((definition.m_step == 10.0 || definition.m_step == 5.0) && step == 1.0) {
        // A table from 380 at 5 nm read from 390 gives offset 2, a whole number, and calls
        // exact(380, 5, 390).
        const double offset = (first - definition.m_start) / definition.m_step;
        if (offset == std::floor(offset))
            exact(static_cast<int>(definition.m_start), static_cast<int>(definition.m_step),
                static_cast<int>(first));
        return;
    }
    definition.resampleTo(out, first, step, count);
}

} // namespace

void SpectralDefinition::resampleSprague(double* out, double first, double step, int count) const
{
    // The target step is passed as a plain 1 because the callback runs only for a 1 nm target.
    resampleWithExactRule(*this, out, first, step, count, [&](int start, int ownStep, int from) {
        spragueInterpolate(start, ownStep, m_count, from, 1, count, m_values.data(), out);
    });
}

void SpectralDefinition::resampleLagrange(double* out, double first, double step, int count) const
{
    resampleWithExactRule(*this, out, first, step, count, [&](int start, int ownStep, int from) {
        lagrangeResample(start, ownStep, m_count, from, 1, count, 3, m_values.data(), out);
    });
}

SpectralDefinition& initDaylightD50(SpectralDefinition& definition)
{
    // Assigning a fresh definition drops any earlier observer settings, so the white belongs to
    // the default observer. The temperature is exactly the reference one, which keeps the table
    // untilted.
    definition = SpectralDefinition();
    definition.setIlluminant(1, 5003.0);
    return definition;
}

SpectralDefinition& initDaylightD65(SpectralDefinition& definition)
{
    definition = SpectralDefinition();
    definition.setIlluminant(1, 6504.0);
    return definition;
}

} // namespace kelvane
