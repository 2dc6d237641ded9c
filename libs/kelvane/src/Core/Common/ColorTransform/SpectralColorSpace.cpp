/*
 * Turns sampled spectra into XYZ and moves spectra between the wavelength grids of two
 * descriptors. The constructor does the costly work: it multiplies illuminant and colour matching
 * functions on a fine grid, reduces the products to one weight list each for X, Y and Z, and
 * derives the scale from the white point. Converting a colour is then a weighted sum, preceded in
 * mode 1 by interpolation to 1 nm. The spectrum-to-spectrum methods use only the two grids, not
 * the weights.
 */
#include <kelvane/Core/Common/ColorTransform/SpectralColorSpace.h>

#include "Core/Common/ColorTransform/SpectralGrid.h"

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

// Mode 0 computes at the input's own step, mode 1 interpolates the input to 1 nm, and modes 2 and
// 3 spread 1 nm products onto the input samples by Sprague or Lagrange. Method 4 at step 10 gives
// mode 2, but at step 20 it gives mode 1.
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

using spectralgrid::gridOf;

bool sampleFunction(const SpectralDefinition& observer, int function, cMatrixDC& out, double start,
    double step, int count, int& first, int& last, bool trim)
{
    // Observer 2 is computed from age and field size; other numbers go to the tabulated functions.
    // Both routes fill out, first and last in the same way.
    if (observer.m_observer == 2) {
        ColorSpaceStruct description;
        description.m_observerAge = observer.m_observerAge;
        description.m_observerFieldSize = observer.m_observerFieldSize;
        using Cmf
            = bool (*)(const ColorSpaceStruct&, cMatrixDC&, double, double, int, int&, int&, bool);
        constexpr Cmf cmfs[3] = { physiologicalCmfX, physiologicalCmfY, physiologicalCmfZ };
        return cmfs[function](description, out, start, step, count, first, last, trim);
    }
    return sampleColourMatchingFunction(
        observer.m_observer, function, out, start, step, count, first, last, trim);
}

} // namespace

bool loadE308Weights(const ColorSpaceStruct&, double*, double*, double*, double, double, int, int*)
{
    return false;
}

cColorSpaceSpectral::cColorSpaceSpectral(const ColorSpaceStruct& d1, const ColorSpaceStruct& d2)
{
    const int method = d1.m_spectralMethod;
    m_inputStep = d1.spectStep;
    m_start = d1.spectStart;
    m_end = d1.spectEnd;
    m_emissive = d1.m_emissive;
    m_mode = modeOf(method, m_inputStep);
    // Modes 1 to 3 all begin on a 1 nm grid; the distributed modes return to the input step once
    // their weights exist.
    m_computeStep = m_mode == 0 ? m_inputStep : 1.0;

    m_sameGrid = d1.spectStart == d2.spectStart && d1.spectEnd == d2.spectEnd
        && d1.spectStep == d2.spectStep;
    if (!m_sameGrid) {
        m_firstGrid = gridOf(d1.spectStart, d1.spectStep, d1.getNumberOfBands());
        m_secondGrid = gridOf(d2.spectStart, d2.spectStep, d2.getNumberOfBands());
    }

    // An emissive descriptor replaces whatever illuminant it carries. Without m_useIlluminant the
    // member keeps its default.
    if (m_emissive)
        m_illuminant.setIlluminant(6, 0.0);
    else if (d1.m_useIlluminant)
        m_illuminant = d1.m_illuminant;

    // Set before the early return below, because toSpectrum and fromSpectrum need the count even
    // when no XYZ weights can be built.
    m_inputCount = d1.getNumberOfBands();
    if (m_start == m_end || m_computeStep == 0.0 || m_inputCount < 2) {
        // A count of zero is the mark by which toXYZ knows to return without writing its output.
        m_computeCount = 0;
        return;
    }
    m_computeCount = static_cast<int>((m_end - m_start) / m_computeStep + 0.5) + 1;

    // The observer has to be in place before computeWhite, whose white point later scales the
    // weights. The same object also tells sampleFunction which functions to load.
    m_illuminant.m_observer = d1.m_observer;
    m_illuminant.m_observerAge = d1.m_observerAge;
    m_illuminant.m_observerFieldSize = d1.m_observerFieldSize;
    m_illuminant.computeWhite();

    // The computation grid: from the 360 nm end of the CIE tables (shifted
    // onto the input's phase) to 830 nm.
    const double offset
        = (m_start - 360.0) - static_cast<int>((m_start - 360.0) / m_computeStep) * m_computeStep;
    const double gridStart = 360.0 + offset;
    // The range 360 to 830 spans 470 nm, so 1 nm steps give 471 samples. With a start of 385 and a
    // step of 10 in mode 0, the offset is 5, the grid starts at 365, and one sample is dropped
    // from 48 so that it ends at 825 rather than 835.
    int gridCount = static_cast<int>(470.0 / m_computeStep + 1.0);
    if (offset > 0.0)
        --gridCount;
    std::vector<double> illuminant(static_cast<std::size_t>(gridCount));
    if (m_mode == 2)
        m_illuminant.resampleSprague(illuminant.data(), gridStart, m_computeStep, gridCount);
    else if (m_mode == 3)
        m_illuminant.resampleLagrange(illuminant.data(), gridStart, m_computeStep, gridCount);
    else
        m_illuminant.resampleTo(illuminant.data(), gridStart, m_computeStep, gridCount);
    // The distributing functions take whole-number wavelengths, so a start such as 380.5 falls
    // back to interpolation. This must come before the trim choice and the weight building, which
    // both depend on the mode.
    if (offset > 1e-10 && m_mode >= 2)
        m_mode = 1;

    // The distributing functions expect a product for each grid point, so only the sampled modes
    // may drop the zero ends.
    const bool trim = m_mode <= 1;
    std::vector<double> products[3];
    int firstPositive[3];
    int lastPositive[3];
    for (int f = 0; f < 3; ++f) {
        cMatrixDC cmf;
        sampleFunction(m_illuminant, f, cmf, gridStart, m_computeStep, gridCount, firstPositive[f],
            lastPositive[f], trim);
        products[f].assign(cmf.data(), cmf.data() + cmf.numberOfColumns());
        // The trimmed function begins at firstPositive, so the illuminant index is shifted by the
        // same amount to keep wavelengths paired.
        for (int i = 0; i < cmf.numberOfColumns(); ++i)
            products[f][i] *= illuminant[firstPositive[f] + i];
    }
    if (m_mode >= 2)
        buildDistributedWeights(products, gridStart, gridCount);
    else
        buildSampledWeights(products, firstPositive, lastPositive, gridStart);

    // Dividing the white point by the weight sum makes a spectrum of constant 1.0 come out as the
    // white itself, with Y equal to 1 before any emissive scaling.
    const double white[3] = { m_illuminant.m_whitePoint[0], 1.0, m_illuminant.m_whitePoint[2] };
    for (int f = 0; f < 3; ++f) {
        double sum = 0.0;
        for (double w : m_weights[f].values)
            sum += w;
        // No weight at all (a range outside the visible): zeros, not NaN.
        m_norm[f] = sum != 0.0 ? white[f] / sum : 0.0;
    }
    // This must follow the weight building, because buildDistributedWeights changes the step and
    // count compared here.
    m_noResampling = m_inputStep == m_computeStep && m_computeCount == m_inputCount;
    if (m_mode >= 1) {
        m_inputWavelengths = gridOf(m_start, m_inputStep, m_inputCount);
        m_computeWavelengths = gridOf(m_start, m_computeStep, m_computeCount);
    }
}

cColorSpaceSpectral::~cColorSpaceSpectral() = default;

void cColorSpaceSpectral::buildDistributedWeights(
    const std::vector<double>* products, double gridStart, int gridCount)
{
    for (int f = 0; f < 3; ++f) {
        Weights& w = m_weights[f];
        w.first = 0;
        w.values.assign(static_cast<std::size_t>(m_inputCount), 0.0);
        // Fine and coarse grids are described by whole nanometres. The products cover the fine
        // grid in 1 nm steps, and one weight per input band comes out.
        const int fineStart = static_cast<int>(std::lround(gridStart));
        const int coarseStart = static_cast<int>(std::lround(m_start));
        const int coarseStep = static_cast<int>(std::lround(m_inputStep));
        if (m_mode == 2)
            spragueWeights(fineStart, 1, gridCount, coarseStart, coarseStep, m_inputCount,
                products[f].data(), w.values.data());
        else
            lagrangeDistribute(fineStart, 1, gridCount, coarseStart, coarseStep, m_inputCount, 3,
                products[f].data(), w.values.data());
    }
    // The weights now apply directly to the input samples, so the computation grid becomes the
    // input grid and toXYZ needs no interpolation.
    m_computeStep = m_inputStep;
    m_computeCount = m_inputCount;
}

void cColorSpaceSpectral::buildSampledWeights(const std::vector<double>* products,
    const int* firstPositive, const int* lastPositive, double gridStart)
{
    // This is the index of the grid's first point counted from the first input sample. For a start
    // of 380 and a 1 nm step it is -20.
    const int u = static_cast<int>(std::lround((gridStart - m_start) / m_computeStep));
    for (int f = 0; f < 3; ++f) {
        Weights& w = m_weights[f];
        const int first = std::max(0, u + firstPositive[f]);
        const int last = std::min(u + lastPositive[f], m_computeCount - 1);
        w.first = first;
        w.values.assign(static_cast<std::size_t>(std::max(last - first + 1, 0)), 0.0);
        // When the input range and the function do not overlap, no weights are kept and the scale
        // becomes zero. Leaving here also keeps std::clamp from receiving crossed bounds.
        if (w.values.empty())
            continue;
        for (int i = firstPositive[f]; i <= lastPositive[f]; ++i) {
            // Products beyond the measured range are added to the nearest end sample, as if the
            // spectrum went on at a constant level. With u at -20, grid index 5 (365 nm) lands on
            // sample 0, the 380 nm value.
            const int sample = std::clamp(u + i, first, last);
            w.values[sample - first] += products[f][i - firstPositive[f]];
        }
    }
}

double cColorSpaceSpectral::weigh(const Weights& w, const double* samples) const
{
    double sum = 0.0;
    // Weights start at sample w.first, so the leading samples without weight are skipped.
    const double* s = samples + w.first;
    for (std::size_t i = 0; i < w.values.size(); ++i)
        sum += w.values[i] * s[i];
    return sum;
}

void cColorSpaceSpectral::toXYZ(const double* in, double* out) const
{
    if (m_computeCount == 0)
        return;
    const double* samples = in;
    // Thread-local buffers avoid an allocation for each colour and keep concurrent calls apart.
    // Instances on one thread share them, so they are resized on each use.
    thread_local std::vector<double> resampled;
    if (m_mode == 1 && !m_noResampling) {
        thread_local std::vector<double> slopes;
        resampled.resize(static_cast<std::size_t>(m_computeCount));
        slopes.resize(static_cast<std::size_t>(m_inputCount));
        pchipDerivatives(m_inputCount, m_inputWavelengths.data(), in, slopes.data());
        pchipEvaluate(m_inputCount, m_inputWavelengths.data(), in, slopes.data(), m_computeCount,
            m_computeWavelengths.data(), resampled.data());
        samples = resampled.data();
    }
    const double scale = m_emissive ? emissiveScale : 1.0;
    for (int f = 0; f < 3; ++f)
        out[f] = scale * m_norm[f] * weigh(m_weights[f], samples);
}

void cColorSpaceSpectral::resampleGrid(const std::vector<double>& from,
    const std::vector<double>& to, const double* in, double* out) const
{
    const int n = static_cast<int>(from.size());
    // The input must hold one value per point of from, and the output needs room for one per point
    // of to.
    std::vector<double> slopes(from.size());
    pchipDerivatives(n, from.data(), in, slopes.data());
    pchipEvaluate(n, from.data(), in, slopes.data(), static_cast<int>(to.size()), to.data(), out);
}

void cColorSpaceSpectral::toSpectrum(const double* in, double* out) const
{
    // Equal grids have equal band counts, so the input count is right for both sides and the
    // values pass through unchanged.
    if (m_sameGrid)
        std::copy_n(in, m_inputCount, out);
    else
        resampleGrid(m_firstGrid, m_secondGrid, in, out);
}

void cColorSpaceSpectral::fromSpectrum(const double* in, double* out) const
{
    if (m_sameGrid)
        std::copy_n(in, m_inputCount, out);
    else
        resampleGrid(m_secondGrid, m_firstGrid, in, out);
}

} // namespace kelvane
