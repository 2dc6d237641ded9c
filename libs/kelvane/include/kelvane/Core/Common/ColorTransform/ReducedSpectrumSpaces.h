#pragma once

#include <kelvane/Core/Common/ColorTransform/ColorSpace.h>
#include <kelvane/Core/Common/ColorTransform/CompoundDescriptors.h>
#include <kelvane/Core/Common/LinearCal/MatrixDC.h>
#include <kelvane/Export.h>

namespace kelvane {

/// Spaces that represent a spectrum of n samples by a few numbers through
/// matrices of their descriptors. They build temporary matrices per call.
/// Thread safety: immutable after construction.
/// Throws: the shape checks of `cMatrixDC` when the matrices do not fit.

/// L, a, b (whatever `m_spectralToLab` gives) followed by k residual values.
class KELVANE_EXPORT cColorSpaceLabPQR final : public cColorSpace {
public:
    explicit cColorSpaceLabPQR(const ColorSpaceStructLabPQR& descriptor);
    void toSpectrum(const double* in, double* out) const override;
    void fromSpectrum(const double* in, double* out) const override;

private:
    ColorSpaceStructLabPQR m_descriptor;
};

/// Six values mapped linearly to and from the spectrum.
class KELVANE_EXPORT cColorSpaceLabLab final : public cColorSpace {
public:
    explicit cColorSpaceLabLab(const ColorSpaceStructLabLab& descriptor);
    void toSpectrum(const double* in, double* out) const override;
    void fromSpectrum(const double* in, double* out) const override;

private:
    ColorSpaceStructLabLab m_descriptor;
};

/// The two matrices of the principal-component space: first the projection,
/// second the reconstruction.
struct KELVANE_EXPORT MatrixPair {
    cMatrixDC first;
    cMatrixDC second;
};

/// Makes `out` a copy of both matrices (work arrays included).
KELVANE_EXPORT void copyMatrixPair(MatrixPair& out, const MatrixPair& from);
/// out = row x first; answers `out`.
KELVANE_EXPORT cMatrixDC& multiplyByFirst(
    const cMatrixDC& first, cMatrixDC& out, const cMatrixDC& row);
/// out = row x pair.second; answers `out`.
KELVANE_EXPORT cMatrixDC& multiplyBySecond(
    const MatrixPair& pair, cMatrixDC& out, const cMatrixDC& row);

/// Principal components: the n values as a row times the projection P
/// (n x k) give the k coefficients; the coefficients times the
/// reconstruction R (k x n) give the values back. No mean is involved.
class KELVANE_EXPORT cColorSpacePCA final : public cColorSpace {
public:
    cColorSpacePCA(const cMatrixDC& projection, const cMatrixDC& reconstruction);
    void toComponents(const double* in, double* out) const override;
    void fromComponents(const double* in, double* out) const override;

private:
    MatrixPair m_matrices;
};

} // namespace kelvane
