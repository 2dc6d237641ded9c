/*
 * Reduces spectra to a few numbers and rebuilds them through matrix products. One class keeps Lab
 * plus coefficients for what Lab misses, one uses six values, and one projects onto components.
 * Plain arrays are wrapped as a one-row or one-column matrix, multiplied, and copied out again.
 * Array lengths are taken from the matrix dimensions, so the caller's buffers must match them.
 */
#include <kelvane/Core/Common/ColorTransform/ReducedSpectrumSpaces.h>

#include <algorithm>

namespace kelvane {

namespace {

cMatrixDC column(const double* values, int count)
{
    cMatrixDC m;
    m.resizeAndCopy(count, 1, values);
    return m;
}

cMatrixDC row(const double* values, int count)
{
    cMatrixDC m;
    m.resizeAndCopy(1, count, values);
    return m;
}

/// Copies the values of a one-row or one-column result out.
void copyOut(const cMatrixDC& m, double* out)
{
    // The matrix decides how many values are written, so out needs room for its rows times its
    // columns.
    std::copy_n(m.data(), m.numberOfRows() * m.numberOfColumns(), out);
}

} // namespace

cColorSpaceLabPQR::cColorSpaceLabPQR(const ColorSpaceStructLabPQR& descriptor)
    : m_descriptor(descriptor)
{
}

void cColorSpaceLabPQR::toSpectrum(const double* in, double* out) const
{
    const cMatrixDC labToSpectral = m_descriptor.getLabToSpectral();
    const cMatrixDC pqrToSpectral = m_descriptor.getPQRToSpectral();
    const int k = pqrToSpectral.numberOfRows();
    const cMatrixDC fromLab = labToSpectral * column(in, 3);
    // The coefficients after the three Lab values are combined as a row, one per row of the
    // matrix. The product is a row spectrum and must be transposed before it can be added to the
    // column from Lab.
    const cMatrixDC fromResidual = (row(in + 3, k) * pqrToSpectral).transposed();
    copyOut(fromLab + fromResidual, out);
}

void cColorSpaceLabPQR::fromSpectrum(const double* in, double* out) const
{
    const cMatrixDC labToSpectral = m_descriptor.getLabToSpectral();
    const cMatrixDC spectralToLab = m_descriptor.getSpectralToLab();
    const cMatrixDC spectralToPQR = m_descriptor.getSpectralToPQR();
    const int n = spectralToLab.numberOfColumns();
    const cMatrixDC spectrum = column(in, n);
    const cMatrixDC lab = spectralToLab * spectrum;
    // The residual is the part of the spectrum that Lab alone cannot rebuild. It is measured
    // against the same labToSpectral matrix that toSpectrum uses, so adding the rebuilt residual
    // there corrects the Lab estimate.
    const cMatrixDC residual = (spectrum - labToSpectral * lab).transposed();
    copyOut(lab, out);
    copyOut(residual * spectralToPQR, out + 3);
}

cColorSpaceLabLab::cColorSpaceLabLab(const ColorSpaceStructLabLab& descriptor)
    : m_descriptor(descriptor)
{
}

void cColorSpaceLabLab::toSpectrum(const double* in, double* out) const
{
    copyOut(m_descriptor.getValuesToSpectral() * column(in, 6), out);
}

void cColorSpaceLabLab::fromSpectrum(const double* in, double* out) const
{
    const cMatrixDC spectralToValues = m_descriptor.getSpectralToValues();
    copyOut(spectralToValues * column(in, spectralToValues.numberOfColumns()), out);
}

void copyMatrixPair(MatrixPair& out, const MatrixPair& from)
{
    out.first = cMatrixDC(from.first);
    out.second = cMatrixDC(from.second);
}

cMatrixDC& multiplyByFirst(const cMatrixDC& first, cMatrixDC& out, const cMatrixDC& row)
{
    // The result lives in the caller's matrix, and the returned reference to it lets the call be
    // nested in copyOut.
    out = row * first;
    return out;
}

cMatrixDC& multiplyBySecond(const MatrixPair& pair, cMatrixDC& out, const cMatrixDC& row)
{
    out = row * pair.second;
    return out;
}

cColorSpacePCA::cColorSpacePCA(const cMatrixDC& projection, const cMatrixDC& reconstruction)
{
    // The order matters: first is used by toComponents and second by fromComponents.
    copyMatrixPair(m_matrices, MatrixPair { projection, reconstruction });
}

void cColorSpacePCA::toComponents(const double* in, double* out) const
{
    cMatrixDC components;
    // The spectrum length is the row count of the projection. No mean is subtracted, so the
    // mapping is purely linear.
    copyOut(multiplyByFirst(m_matrices.first, components, row(in, m_matrices.first.numberOfRows())),
        out);
}

void cColorSpacePCA::fromComponents(const double* in, double* out) const
{
    cMatrixDC values;
    copyOut(multiplyBySecond(m_matrices, values, row(in, m_matrices.second.numberOfRows())), out);
}

} // namespace kelvane
