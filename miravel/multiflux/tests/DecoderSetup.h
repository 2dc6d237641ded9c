#pragma once

#include <miravel/multiflux/MultiFluxEngineImpl.h>

#include <memory>
#include <vector>

namespace MIRAVEL::multiflux::test {

/// The layer the volumetric decoder builds: smooth Fresnel boundaries top and bottom, one
/// directional pickup and one illumination aimed at the centre of each exterior channel.
struct DecoderSetup {
    std::shared_ptr<const Channels> channels;
    std::shared_ptr<const PhaseFunction> phaseFunction;
    std::vector<LayerSetup> setups;

    /// g = 0 gives the isotropic phase function, any other g a Henyey-Greenstein expansion.
    static DecoderSetup make(double refractiveIndex, double asymmetry);
    std::shared_ptr<MultiFluxEngine> engine() const;
};

std::shared_ptr<const PhaseFunction> henyeyGreenstein(double asymmetry);

} // namespace MIRAVEL::multiflux::test
