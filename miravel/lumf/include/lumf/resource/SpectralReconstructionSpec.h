#pragma once

#include <ov/color/ColorFwd.h>
#include <ov/color/SpectrumArray.h>

#include <boost/shared_ptr.hpp>

#include <unordered_map>

namespace lumf::resource {

class CanonicalSpectralProjectionSpec;

/// How canonical colour values become spectra again: a value row c gives
/// the spectrum c · basisSpectra.values. Carries ready-made direct
/// transforms into other canonical projections. Always held by shared
/// pointer; no locking (users serialise access to the transforms).
struct SpectralReconstructionSpec {
    using DirectTransforms
        = std::unordered_map<boost::shared_ptr<const CanonicalSpectralProjectionSpec>,
            ov::MatrixColorTransformPtr>;

    /// One row per canonical channel; no rows: no reconstruction.
    ov::SpectrumArray basisSpectra;
    DirectTransforms directTransforms;
    /// Derived from the default training set only; replaced once example
    /// spectra exist, and never stored.
    bool isProvisional = false;

    SpectralReconstructionSpec(const ov::SpectrumArray& basis, bool provisional);

    /// The shared empty reconstruction (no wavelengths, no rows); built once.
    static boost::shared_ptr<const SpectralReconstructionSpec> getEmpty();
};

using SpectralReconstructionSpecPtr = boost::shared_ptr<const SpectralReconstructionSpec>;

} // namespace lumf::resource
