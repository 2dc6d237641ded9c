#pragma once

#include <miravel/utils/Texture.h>

#include <ov/color/ColorFwd.h>
#include <ov/color/Spectrum.h>

#include <memory>
#include <vector>

// The scattered light of a homogeneous slab, solved ahead of time by the
// multi-flux engine and tabulated for the volumetric shader: reflected and
// transmitted flux per (view, light) pair of outside directions and per slab
// thickness, in CIE XYZ, with a small table from a cosine to a fractional
// direction index.

namespace lumf {
struct VolumetricLayerParameters;
}

namespace MIRAVEL::multiflux {
class Channels;
class MultiFluxEngine;
class PhaseFunction;
} // namespace MIRAVEL::multiflux

namespace MIRAVEL::utils {
class ProgressListener;
}

namespace MIRAVEL::decode {

/// The multi-flux block of a volumetric decoder. Filled once by one thread
/// (setVolumeParameters, then compute), then only read.
struct MultifluxData {
    /// The tables are complete.
    bool computed = false;
    double ior = 1.0;
    /// Henyey-Greenstein asymmetry.
    double g = 0.0;
    /// Per mm, on the same wavelengths.
    ov::Spectrum absorption;
    ov::Spectrum scattering;
    std::vector<float> wavelengths;
    /// N x N x 15 texels of X, Y, Z: view index, light index, thickness index.
    utils::Texture<float> reflection;
    utils::Texture<float> transmission;
    /// 1024 texels of 4 channels; channel 0 holds direction index + weight.
    utils::Texture<float> angleInterpolation;
    /// The tables' thickness range in mm: 0 and 15.
    std::vector<float> thicknessRange;

    /// Takes index, g and the coefficient spectra of `parameters`. Throws
    /// std::runtime_error "Rendering of volumetric materials only supports
    /// Henyey Greenstein phase function yet" for another phase function
    /// (nothing changed), and the errors of the spectralisation.
    void setVolumeParameters(const lumf::VolumetricLayerParameters& parameters);
    /// Fills the tables, reporting 19 steps to `progress` (may be null).
    /// Throws std::invalid_argument for an index the channel layout cannot
    /// take, std::runtime_error "Mismatch of mutliflux engine outputs and
    /// channel configuration", and what the engine and colour library throw.
    void compute(utils::ProgressListener* progress);
    /// One layer between two smooth Fresnel boundaries, observed by one
    /// directional pickup under each outside direction's illumination.
    std::shared_ptr<multiflux::MultiFluxEngine> createEngine(
        const std::shared_ptr<const multiflux::Channels>& channels) const;
};

/// Henyey-Greenstein without its 1 / (4 pi) as a Legendre phase function;
/// the isotropic one for g = 0.
std::shared_ptr<const multiflux::PhaseFunction> makeHenyeyGreensteinPhaseFunction(double g);

/// 1024 cosines from 0 to 1 mapped to the index of the outside direction
/// below plus the weight towards the one above, in channel 0 of 4.
utils::Texture<float> createAngleInterpolationTexture(const multiflux::Channels& channels);

/// n samples: the midpoints of n intervals evenly spaced in ln(t + 1) from
/// a to b.
std::vector<double> logSpacedThicknesses(double a, double b, int n);

/// `destination` becomes `source` with every texel through `transform`.
void convertImageColors(const utils::Texture<float>& source, utils::Texture<float>& destination,
    const ov::ColorTransform& transform);

/// Outside direction k's weight: its projected solid angle.
double outsideDirectionWeight(const multiflux::Channels& channels, std::size_t k);

} // namespace MIRAVEL::decode
