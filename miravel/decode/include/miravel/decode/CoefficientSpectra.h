#pragma once

#include <lumf/resource/ColorSpec.h>

#include <ov/color/EigenTypes.h>
#include <ov/color/Spectrum.h>

#include <array>
#include <cstdint>

// The absorption and scattering coefficients of a volume as spectra on one
// wavelength grid, and the adaptive four-term basis of their extinction that
// the transparency shader uses for the unscattered light.

namespace lumf::resource {
class UniformColor;
}

namespace MIRAVEL::decode {

/// Both coefficients on one grid: the grid of a spectral one (the subset
/// when both are spectral, else their common wavelengths), or 400 to 700 nm
/// in 31 steps when neither is. Throws std::runtime_error "Volumetric
/// coefficients have no common wavelength" for two spectral coefficients
/// without one, and the errors of `spectralizeCoefficient`.
void spectralizeCoefficientPair(const lumf::resource::UniformColor& absorption,
    const lumf::resource::UniformColor& scattering, ov::Spectrum& absorptionSpectrum,
    ov::Spectrum& scatteringSpectrum);

/// A tri-chromatic coefficient as a spectrum on `wavelengths`; an incomplete
/// colour specification is completed first (with a warning). Throws
/// std::runtime_error "Volumetric coefficients must either be spectral or
/// tri-chromatic" for more than 3 channels and "Failed to spectralize
/// tri-chromatic volumetric coefficients" without a transform.
ov::Spectrum spectralizeCoefficient(
    const lumf::resource::UniformColor& coefficient, const ov::VectorXf& wavelengths);

/// One-dimensional k-means of `values` into `k` clusters, from the given
/// centres and assignments; an empty cluster gets a random centre in the
/// values' range (MT19937 seeded with 5489, fresh per call). The first
/// iteration never converges. True when an iteration left every assignment
/// as it was before `maxIterations` counted up; at most maxIterations - 1
/// iterations run.
bool kMeans1D(std::size_t n, const float* values, int k, float* centres, std::int32_t* assignments,
    int maxIterations);

/// The adaptive extinction basis: per cluster its extinction coefficient
/// (per mm) and its row of the matrix into the target colour space.
struct ExtinctionBasis {
    std::array<float, 4> sigma {};
    /// P(i, c), column after column: P(0,0), P(1,0), ..., P(3,2).
    std::array<float, 12> matrix {};
    bool converged = true;
};

/// Clusters the extinction absorption + scattering (same wavelengths) into
/// four groups and forms P = M S with the target's from-spectral matrix S.
/// Throws std::runtime_error "Target color space does not provide a
/// from-spectral transform", "... transform matrix" or "Target color space
/// from-spectral transform matrix has wrong size".
ExtinctionBasis computeExtinctionBasis(const ov::Spectrum& absorption,
    const ov::Spectrum& scattering, const lumf::resource::ColorSpec& target);

} // namespace MIRAVEL::decode
