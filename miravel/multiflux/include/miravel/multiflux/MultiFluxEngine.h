#pragma once

#include <miravel/multiflux/BoundaryCondition.h>
#include <miravel/multiflux/Channels.h>
#include <miravel/multiflux/Illumination.h>
#include <miravel/multiflux/PhaseFunction.h>
#include <miravel/multiflux/Pickup.h>

#include <memory>
#include <vector>

namespace MIRAVEL::multiflux {

/// A pickup and the illumination it observes.
struct Observation {
    std::shared_ptr<const Pickup> pickup;
    std::shared_ptr<const Illumination> illumination;
};

/// The surroundings of one layer: its top (depth 0) and bottom (depth t) boundaries and what is
/// observed under which light.
struct LayerSetup {
    std::shared_ptr<const BoundaryCondition> top;
    std::shared_ptr<const BoundaryCondition> bottom;
    std::vector<Observation> observations;
};

/// Reflected and transmitted flux of a homogeneous scattering layer, band by band.
class MultiFluxEngine {
public:
    virtual ~MultiFluxEngine() = default;
    /// Sum of the pickups' output counts over all setups and observations.
    virtual unsigned getNumOutputs() const = 0;
    /// Absorption a and scattering b per unit depth, thickness t; writes getNumOutputs()
    /// values, setup by setup and observation by observation.
    virtual void compute(double absorption, double scattering, double thickness, double* out) = 0;
    virtual void setPhaseFunction(std::shared_ptr<const PhaseFunction> phaseFunction) = 0;
};

} // namespace MIRAVEL::multiflux
