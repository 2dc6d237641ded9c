/*
 * Computes colour matching functions for an observer of given age and field size, and samples
 * these or the tabulated CIE functions on a requested wavelength grid. Cone sensitivities are
 * built from absorbance, lens and macular tables, scaled to a peak of one and taken to XYZ by a
 * matrix. One column of the result then goes through the same linear resampler that serves the CIE
 * tables. Callers receive a one-row matrix plus the inclusive index range it covers.
 */
#include <kelvane/Core/Common/ColorTransform/PhysiologicalObserver.h>

#include "Core/Common/ColorTransform/SpectralTables.h"

#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>
#include <kelvane/Core/Common/Interpolate/LinearInterpolate.h>
#include <kelvane/Core/Common/LinearCal/MathEngine.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelvane {

namespace {

constexpr int physiologicalRows = tables::physiologicalCount;
constexpr double firstWavelength = 390.0;
constexpr double spacing = 5.0;

// Stored row by row, this matrix leads from XYZ to cone responses, which is why the code below
// needs its inverse.
constexpr double huntPointerEstevez[9]
    = { 0.38971, 0.68898, -0.07868, -0.22981, 1.18340, 0.04641, 0, 0, 1 };

double tenTo(double exponent)
{
    return std::pow(10.0, exponent);
}

bool physiologicalCmf(int column, const ColorSpaceStruct& observer, cMatrixDC& out, double start,
    double step, int count, int& firstIndex, int& lastIndex, bool trim)
{
    cMatrixDC cmfs;
    if (!computePhysiologicalObserver(observer, cmfs))
        return false;
    // The submatrix bounds are inclusive, so this cuts out one full column whose values can be
    // handed on as a plain array.
    const cMatrixDC function = cmfs.subMatrix(0, physiologicalRows - 1, column, column);
    return resampleToWavelengths(function.data(),
        { firstWavelength, firstWavelength + spacing * (physiologicalRows - 1), spacing }, out,
        start, step, count, firstIndex, lastIndex, trim);
}

} // namespace

cMatrixDC huntPointerEstevezInverse()
{
    cMatrixDC inverse;
    inverse.resizeAndCopy(3, 3, huntPointerEstevez);
    cMathEngine().invert(inverse);
    return inverse;
}

bool computePhysiologicalObserver(const ColorSpaceStruct& observer, cMatrixDC& result)
{
    // The two lens branches meet at age 60, where both give 1.56, so the factor has no jump. Age
    // 32 gives exactly 1.0, and age 70 gives 1.56 + 0.667 = 2.227.
    const double fieldSize = std::clamp(observer.m_observerFieldSize, 1.0, 10.0);
    const double age = observer.m_observerAge;
    const double lensFactor
        = age <= 60.0 ? 1.0 + 0.02 * (age - 32.0) : 1.56 + 0.0667 * (age - 60.0);
    // Pigment is denser in the centre of the retina, so a small field raises both densities. A
    // field of 2 gives a macular peak of about 0.350, a field of 10 about 0.095.
    const double macularPeak = 0.485 * std::exp(fieldSize / -6.132);
    const double e = std::exp(fieldSize / -1.333);
    const double peakDensity[3] = { 0.38 + 0.54 * e, 0.38 + 0.54 * e, 0.30 + 0.45 * e };

    // Energy-based cone fundamentals, one row per wavelength.
    cMatrixDC cones;
    cones.resize(physiologicalRows, 3);
    for (int j = 0; j < physiologicalRows; ++j) {
        const double macular = macularPeak * tables::macularDensity[j];
        const double ocular = tables::lensDensityAged[j] * lensFactor + tables::lensDensityFixed[j];
        // Optical densities add up, so the macular and ocular parts are summed before the power of
        // ten turns them into a transmitted fraction.
        const double transmittance = tenTo(-macular - ocular);
        const double wavelength = firstWavelength + spacing * j;
        for (int c = 0; c < 3; ++c) {
            const double logAbsorbance = tables::coneLogAbsorbance[j][c];
            // The table holds logarithms, hence the inner power. With a log absorbance of 0 and a
            // peak density of 0.5 the absorptance is 1 - 10^-0.5, about 0.684.
            double absorptance = 1.0 - tenTo(-peakDensity[c] * tenTo(logAbsorbance));
            // An S absorbance of exactly 0.0 marks the range where S is undefined.
            if (c == 2 && logAbsorbance == 0.0)
                absorptance = 0.0;
            // The wavelength factor changes a quantum-based sensitivity into an energy-based one.
            // Its constant scale does not matter, because the columns are divided by their peaks
            // afterwards.
            cones.setElement(j, c, absorptance * transmittance * wavelength);
        }
    }
    const cMatrixDC peaks = cones.columnMaxima();
    cones.elementDivide(peaks.tile(physiologicalRows, 1));

    // The matrix works on columns of three cone values, so the table is transposed for the product
    // and back again. The result has one row per wavelength and X, Y, Z as columns 0, 1 and 2.
    const cMatrixDC cmfs = huntPointerEstevezInverse() * cones.transposed();
    result = cmfs.transposed();
    return true;
}

bool resampleToWavelengths(const double* values, const WavelengthGrid& grid, cMatrixDC& out,
    double start, double step, int count, int& firstIndex, int& lastIndex, bool trim)
{
    // Adding 0.5 before truncation rounds the interval count, so a quotient just below a whole
    // number loses no sample. For 400 to 700 in steps of 10 this gives 30 intervals and 31 points.
    const int n = static_cast<int>((grid.last - grid.first) / grid.spacing + 0.5) + 1;
    std::vector<double> wavelengths(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        wavelengths[i] = grid.first + i * grid.spacing;
    auto valueAt = [&](int k) {
        double v = 0.0;
        linearInterpolate(wavelengths.data(), values, nullptr, n, start + k * step, &v);
        // Negative interpolated values become zero, and so would a NaN, since it fails the
        // comparison.
        return v > 0.0 ? v : 0.0;
    };
    if (trim) {
        // The bounds start out crossed so that the first positive sample sets both. Zeros between
        // positive samples stay inside: positives at 5, 6 and 9 give the range 5 to 9.
        firstIndex = count;
        lastIndex = 0;
        for (int k = 0; k < count; ++k) {
            if (valueAt(k) > 0.0) {
                firstIndex = std::min(firstIndex, k);
                lastIndex = k;
            }
        }
        // Nothing positive: an empty stretch rather than crossed bounds.
        if (firstIndex > lastIndex) {
            firstIndex = 0;
            lastIndex = -1;
        }
    } else {
        firstIndex = 0;
        lastIndex = count - 1;
    }
    // Column 0 of the output belongs to sample firstIndex, not to sample 0, so callers must add
    // firstIndex when pairing it with other data. The empty range 0 to -1 gives a width of zero.
    out.resize(1, lastIndex - firstIndex + 1);
    for (int k = firstIndex; k <= lastIndex; ++k)
        out.setElement(0, k - firstIndex, valueAt(k));
    return true;
}

bool physiologicalCmfX(const ColorSpaceStruct& observer, cMatrixDC& out, double start, double step,
    int count, int& firstIndex, int& lastIndex, bool trim)
{
    return physiologicalCmf(0, observer, out, start, step, count, firstIndex, lastIndex, trim);
}

bool physiologicalCmfY(const ColorSpaceStruct& observer, cMatrixDC& out, double start, double step,
    int count, int& firstIndex, int& lastIndex, bool trim)
{
    return physiologicalCmf(1, observer, out, start, step, count, firstIndex, lastIndex, trim);
}

bool physiologicalCmfZ(const ColorSpaceStruct& observer, cMatrixDC& out, double start, double step,
    int count, int& firstIndex, int& lastIndex, bool trim)
{
    return physiologicalCmf(2, observer, out, start, step, count, firstIndex, lastIndex, trim);
}

bool sampleColourMatchingFunction(int observer, int function, cMatrixDC& out, double start,
    double step, int count, int& firstIndex, int& lastIndex, bool trim)
{
    // Observer 1 selects the 1964 table; any other number falls back to 1931.
    const auto& table = observer == 1 ? tables::cie1964 : tables::cie1931;
    return resampleToWavelengths(table[function],
        { double(tables::cmfFirst), double(tables::cmfLast), 1.0 }, out, start, step, count,
        firstIndex, lastIndex, trim);
}

} // namespace kelvane
