#pragma once

#include <miravel/multiflux/BoundaryCondition.h>
#include <miravel/multiflux/Channels.h>
#include <miravel/multiflux/Illumination.h>
#include <miravel/multiflux/PhaseFunction.h>
#include <miravel/multiflux/Pickup.h>

#include <memory>
#include <string>
#include <utility>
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

/// How the eigen-decomposition of the transfer matrix ended in the last compute(). The engine
/// uses the real parts it gets in every case; the status says whether they are exact.
enum class ComputationStatus {
    NotRun, ///< no compute() call yet
    Success, ///< converged, every eigenvalue real (or no medium: thickness 0)
    ComplexEigenvalues, ///< converged, but only the real parts of complex eigenvalues were used
    NoConvergence, ///< the eigen-solver did not converge; its partial results were used
};

struct ComputationSummary {
    ComputationStatus status = ComputationStatus::NotRun;
    std::string message = "not run";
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

    /// How the last compute() ended. Not virtual: the interface's slots stay as they are.
    const ComputationSummary& lastComputation() const noexcept { return m_lastComputation; }

protected:
    void setLastComputation(ComputationStatus status, std::string message)
    {
        m_lastComputation = { status, std::move(message) };
    }

private:
    ComputationSummary m_lastComputation;
};

} // namespace MIRAVEL::multiflux
