#pragma once

#include <miravel/multiflux/MultiFluxEngine.h>

#include <Eigen/Core>

#include <memory>
#include <vector>

namespace MIRAVEL::multiflux {

class EngineDecompositions;

/// The multi-flux engine: solves dF/dz = M F exactly by eigen-decomposition of the transfer
/// matrix M, with the boundary conditions at depth 0 and t.
///
/// Where nothing absorbs (a = 0, or so little that the two slowest modes are numerically one),
/// M's zero eigenvalue is defective and its eigenvectors coincide; the engine then solves that
/// pair in an orthonormal basis of their invariant plane instead.
///
/// The engine checks no sizes (boundary matrices N/2 x N/2, fluxes of N entries, an output
/// array of getNumOutputs() values); compute() refuses a NaN absorption, scattering or
/// thickness with NumericsErrorOf<std::invalid_argument>; std::bad_alloc may pass. How the
/// eigen-decomposition of the last compute() ended is in lastComputation().
/// Keeps its inputs alive. Thread safety: compute() and setPhaseFunction() change working
/// members; one thread at a time.
class MultiFluxEngineImpl : public MultiFluxEngine {
public:
    MultiFluxEngineImpl(std::shared_ptr<const Channels> channelLayout, double layerRefractiveIndex,
        std::shared_ptr<const PhaseFunction> initialPhaseFunction,
        const std::vector<LayerSetup>& layerSetups);

    ~MultiFluxEngineImpl() override;

    unsigned getNumOutputs() const override;
    void compute(double absorption, double scattering, double thickness, double* out) override;
    void setPhaseFunction(std::shared_ptr<const PhaseFunction> newPhaseFunction) override;

private:
    struct SetupCache {
        Eigen::MatrixXd boundaryMatrix;
        std::vector<Eigen::VectorXd> incidentFluxes;
    };
    /// The defective pair of slow modes, replaced by their invariant plane.
    struct SlowPlane {
        bool active = false;
        Eigen::Index first = 0;
        Eigen::Index second = 0;
        Eigen::Matrix<double, Eigen::Dynamic, 2> basis;
        Eigen::Matrix2d propagator; ///< exp(U^T M U t)
    };

    Eigen::MatrixXd buildBoundaryMatrix(const LayerSetup& setup) const;
    void buildTransferMatrix(double absorption, double scattering);
    void reportDecomposition(bool converged);
    void findSlowPlane(double thickness);
    void buildSystemMatrix(const Eigen::MatrixXd& boundary, double thickness);
    void emitObservation(const Observation& observation, double thickness, double* out);

    std::shared_ptr<const Channels> m_channels;
    double m_refractiveIndex;
    std::vector<LayerSetup> m_setups;
    std::vector<SetupCache> m_setupCache;
    std::shared_ptr<const PhaseFunction> m_phaseFunction;
    Eigen::MatrixXd m_phaseMatrix;
    /// The eigen-solver and the QR of the system, behind a pointer: their headers and their
    /// code stay in one source of the library.
    std::unique_ptr<EngineDecompositions> m_decompositions;
    Eigen::MatrixXd m_eigenvectors;
    Eigen::VectorXd m_eigenvalues;

    // Working storage of compute(), kept to avoid allocating per call.
    Eigen::MatrixXd m_transferMatrix;
    Eigen::MatrixXd m_systemMatrix;
    Eigen::VectorXd m_coefficients;
    std::vector<Eigen::Index> m_steepModes;
    SlowPlane m_slowPlane;
    Eigen::MatrixXd m_pickupVectors;
    Eigen::VectorXd m_pickupValues;
    Eigen::VectorXd m_pickupCoefficients;
};

} // namespace MIRAVEL::multiflux
