#include <miravel/multiflux/MultiFluxEngineImpl.h>
#include <miravel/numerics/NumericsError.h>

#include "EngineDecompositions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>
#include <string>

namespace MIRAVEL::multiflux {

namespace {

/// Modes growing faster than this over the layer are referenced to the bottom surface.
constexpr double steepExponent = 30.0;
/// Eigenvalues this small against the largest belong to the diffusion pair of a layer that
/// (almost) does not absorb.
constexpr double slowModeRatio = 1e-5;

/// exp(A) of a 2 x 2 matrix: with A = mu I + B and B^2 = q I, exp(A) = e^mu (c I + s B),
/// c and s the even and odd parts of the exponential at sqrt(q).
Eigen::Matrix2d exponential2x2(const Eigen::Matrix2d& a)
{
    const double mu = a.trace() / 2;
    const Eigen::Matrix2d b = a - mu * Eigen::Matrix2d::Identity();
    const double q = b(0, 0) * b(0, 0) + b(0, 1) * b(1, 0);
    const double root = std::sqrt(std::abs(q));
    double even, oddOverRoot;
    if (root < 1e-4) {
        even = 1 + q / 2 + q * q / 24;
        oddOverRoot = 1 + q / 6 + q * q / 120;
    } else if (q > 0) {
        even = std::cosh(root);
        oddOverRoot = std::sinh(root) / root;
    } else {
        even = std::cos(root);
        oddOverRoot = std::sin(root) / root;
    }
    return std::exp(mu) * (even * Eigen::Matrix2d::Identity() + oddOverRoot * b);
}

} // namespace

MultiFluxEngineImpl::MultiFluxEngineImpl(std::shared_ptr<const Channels> channelLayout,
    double layerRefractiveIndex, std::shared_ptr<const PhaseFunction> initialPhaseFunction,
    const std::vector<LayerSetup>& layerSetups)
    : m_channels(std::move(channelLayout))
    , m_refractiveIndex(layerRefractiveIndex)
    , m_setups(layerSetups)
    , m_decompositions(std::make_unique<EngineDecompositions>(
          static_cast<Eigen::Index>(m_channels->channels.size())))
{
    m_setupCache.resize(m_setups.size());
    for (std::size_t s = 0; s < m_setups.size(); ++s) {
        m_setupCache[s].boundaryMatrix = buildBoundaryMatrix(m_setups[s]);
        for (const Observation& observation : m_setups[s].observations)
            m_setupCache[s].incidentFluxes.push_back(observation.illumination->flux());
    }
    setPhaseFunction(std::move(initialPhaseFunction));
}

MultiFluxEngineImpl::~MultiFluxEngineImpl() = default;

unsigned MultiFluxEngineImpl::getNumOutputs() const
{
    unsigned count = 0;
    for (const LayerSetup& setup : m_setups)
        for (const Observation& observation : setup.observations)
            count += observation.pickup->getNumOutputs();
    return count;
}

void MultiFluxEngineImpl::setPhaseFunction(std::shared_ptr<const PhaseFunction> newPhaseFunction)
{
    m_phaseFunction = std::move(newPhaseFunction);
    const auto n = static_cast<Eigen::Index>(m_channels->channels.size());
    m_phaseMatrix.resize(n, n);
    for (Eigen::Index i = 0; i < n; ++i)
        for (Eigen::Index j = 0; j < n; ++j)
            m_phaseMatrix(i, j) = m_phaseFunction->value(
                *m_channels, static_cast<unsigned>(i), static_cast<unsigned>(j));
}

Eigen::MatrixXd MultiFluxEngineImpl::buildBoundaryMatrix(const LayerSetup& setup) const
{
    const auto n = static_cast<Eigen::Index>(m_channels->channels.size());
    const Eigen::Index half = n / 2;
    const Eigen::MatrixXd& top = setup.top->matrix();
    const Eigen::MatrixXd& bottom = setup.bottom->matrix();
    Eigen::MatrixXd boundary = Eigen::MatrixXd::Zero(n, n);
    // Upward channel half + m has band half - 1 - m.
    for (Eigen::Index r = 0; r < half; ++r)
        for (Eigen::Index m = 0; m < half; ++m)
            boundary(r, half + m) = top(r, half - 1 - m);
    for (Eigen::Index m = 0; m < half; ++m)
        for (Eigen::Index s = 0; s < half; ++s)
            boundary(half + m, s) = bottom(half - 1 - m, s);
    return boundary;
}

void MultiFluxEngineImpl::buildTransferMatrix(double absorption, double scattering)
{
    const Eigen::Index n = m_phaseMatrix.rows();
    m_transferMatrix = m_phaseMatrix * scattering;
    m_transferMatrix.diagonal() = m_phaseMatrix.diagonal() * absorption;
    // Scattering moves flux between channels without loss: every column keeps only the
    // absorption on its diagonal.
    for (Eigen::Index j = 0; j < n; ++j)
        m_transferMatrix(j, j) -= m_transferMatrix.col(j).sum() - m_transferMatrix(j, j);
    // Upward channels advance towards smaller depth.
    m_transferMatrix.bottomRows(n - n / 2) *= -1.0;
}

void MultiFluxEngineImpl::findSlowPlane(double thickness)
{
    m_slowPlane.active = false;
    const Eigen::VectorXcd& values = m_decompositions->eigenvalues();
    const Eigen::Index n = values.size();
    if (n < 3)
        return;
    std::array<Eigen::Index, 3> slowest {};
    std::array<double, 3> magnitudes { INFINITY, INFINITY, INFINITY };
    double largest = 0;
    for (Eigen::Index k = 0; k < n; ++k) {
        const double magnitude = std::abs(values[k]);
        largest = std::max(largest, magnitude);
        for (int slot = 0; slot < 3; ++slot) {
            if (magnitude < magnitudes[slot]) {
                for (int later = 2; later > slot; --later) {
                    magnitudes[later] = magnitudes[later - 1];
                    slowest[later] = slowest[later - 1];
                }
                magnitudes[slot] = magnitude;
                slowest[slot] = k;
                break;
            }
        }
    }
    const double tiny = slowModeRatio * largest;
    // Exactly two slow modes (a defective pair), not yet steep over the layer.
    if (!(magnitudes[1] <= tiny && magnitudes[2] > tiny
            && magnitudes[1] * thickness < steepExponent))
        return;

    // Their invariant plane is the null space of p(M), p the pair's characteristic polynomial
    // (M^2 where nothing absorbs). The pair's sum and product are well conditioned even where
    // the two eigenvalues and eigenvectors are not.
    const std::complex<double> first = values[slowest[0]], second = values[slowest[1]];
    const double sum = (first + second).real();
    const double product = (first * second).real();
    Eigen::MatrixXd polynomial = m_transferMatrix * m_transferMatrix - sum * m_transferMatrix;
    polynomial.diagonal().array() += product;
    m_slowPlane.basis = EngineDecompositions::smallestRightSingularPair(polynomial);
    const Eigen::Matrix2d restricted
        = m_slowPlane.basis.transpose() * m_transferMatrix * m_slowPlane.basis;
    m_slowPlane.propagator = exponential2x2(restricted * thickness);
    m_slowPlane.first = slowest[0];
    m_slowPlane.second = slowest[1];
    m_slowPlane.active = true;
}

void MultiFluxEngineImpl::buildSystemMatrix(const Eigen::MatrixXd& boundary, double thickness)
{
    const Eigen::Index n = m_eigenvectors.rows();
    const Eigen::Index half = n / 2;
    m_systemMatrix = m_eigenvectors;
    m_systemMatrix.noalias() -= boundary * m_eigenvectors;
    m_steepModes.clear();
    for (Eigen::Index k = 0; k < n; ++k) {
        if (m_slowPlane.active && (k == m_slowPlane.first || k == m_slowPlane.second))
            continue;
        const double r = thickness * m_eigenvalues[k];
        if (r > steepExponent) {
            // Referenced to the bottom: factor 1 there, below e^-30 (taken as 0) at the top.
            m_steepModes.push_back(k);
            m_systemMatrix.col(k).head(half).setZero();
        } else {
            m_systemMatrix.col(k).tail(n - half) *= std::exp(r);
        }
    }
    if (m_slowPlane.active) {
        const Eigen::Matrix<double, Eigen::Dynamic, 2> atTop
            = m_slowPlane.basis - boundary * m_slowPlane.basis;
        const Eigen::Matrix<double, Eigen::Dynamic, 2> atBottom = atTop * m_slowPlane.propagator;
        for (int c = 0; c < 2; ++c) {
            const Eigen::Index k = c == 0 ? m_slowPlane.first : m_slowPlane.second;
            m_systemMatrix.col(k).head(half) = atTop.col(c).head(half);
            m_systemMatrix.col(k).tail(n - half) = atBottom.col(c).tail(n - half);
        }
    }
}

void MultiFluxEngineImpl::emitObservation(
    const Observation& observation, double thickness, double* out)
{
    if (!m_slowPlane.active) {
        observation.pickup->compute(m_eigenvalues, m_eigenvectors, m_coefficients, thickness, out);
        return;
    }
    // The plane's flux is U exp(A z) c, not a sum of exponentials. Pickups read the flux at
    // the two surfaces only; there two modes reproduce it exactly: 2 F0 - Ft with rate 0 and
    // Ft - F0 with rate ln 2 / t, each with coefficient 1.
    const Eigen::Vector2d c(m_coefficients[m_slowPlane.first], m_coefficients[m_slowPlane.second]);
    const Eigen::VectorXd atTop = m_slowPlane.basis * c;
    const Eigen::VectorXd atBottom = m_slowPlane.basis * (m_slowPlane.propagator * c);
    m_pickupVectors = m_eigenvectors;
    m_pickupValues = m_eigenvalues;
    m_pickupCoefficients = m_coefficients;
    m_pickupVectors.col(m_slowPlane.first) = 2 * atTop - atBottom;
    m_pickupValues[m_slowPlane.first] = 0;
    m_pickupCoefficients[m_slowPlane.first] = 1;
    m_pickupVectors.col(m_slowPlane.second) = atBottom - atTop;
    m_pickupValues[m_slowPlane.second] = thickness > 0 ? std::numbers::ln2 / thickness : 0.0;
    m_pickupCoefficients[m_slowPlane.second] = 1;
    observation.pickup->compute(
        m_pickupValues, m_pickupVectors, m_pickupCoefficients, thickness, out);
}

void MultiFluxEngineImpl::reportDecomposition(bool converged)
{
    if (!converged) {
        setLastComputation(ComputationStatus::NoConvergence,
            "eigen-decomposition of the transfer matrix did not converge");
        return;
    }
    const Eigen::Index complex = (m_decompositions->eigenvalues().imag().array() != 0.0).count();
    if (complex > 0)
        setLastComputation(ComputationStatus::ComplexEigenvalues,
            std::to_string(complex) + " complex eigenvalues, taken by their real parts");
    else
        setLastComputation(ComputationStatus::Success, "every eigenvalue real");
}

void MultiFluxEngineImpl::compute(
    double absorption, double scattering, double thickness, double* out)
{
    // A NaN does not stop the solvers: it came out as NaN, or for absorption and scattering
    // as plausible numbers, so it is refused before anything is computed.
    const std::pair<const char*, double> inputs[] = { { "absorption", absorption },
        { "scattering", scattering }, { "thickness", thickness } };
    for (const auto& [name, value] : inputs)
        if (std::isnan(value))
            throw numerics::NumericsErrorOf<std::invalid_argument>(
                std::string("Multi-flux engine: the ") + name + " is not a number");

    if (thickness == 0) {
        // No medium: the decomposition of M would leave the flux of the bands that both
        // surfaces reflect completely undetermined (the system is singular there) and the
        // solver's basic solution would invent flux in them; without a medium they carry none.
        const Eigen::Index n = m_phaseMatrix.rows();
        m_eigenvalues = Eigen::VectorXd::Zero(n);
        m_eigenvectors = Eigen::MatrixXd::Identity(n, n);
        m_slowPlane.active = false;
        setLastComputation(ComputationStatus::Success, "no medium: thickness 0");
    } else {
        buildTransferMatrix(absorption, scattering);
        reportDecomposition(m_decompositions->decompose(m_transferMatrix));
        m_eigenvalues = m_decompositions->eigenvalues().real();
        m_eigenvectors = m_decompositions->realEigenvectors();
        findSlowPlane(thickness);
    }

    std::size_t position = 0;
    for (std::size_t s = 0; s < m_setups.size(); ++s) {
        buildSystemMatrix(m_setupCache[s].boundaryMatrix, thickness);
        m_decompositions->factorSystem(m_systemMatrix);
        const std::vector<Observation>& observations = m_setups[s].observations;
        for (std::size_t o = 0; o < observations.size(); ++o) {
            m_decompositions->solveSystem(m_setupCache[s].incidentFluxes[o], m_coefficients);
            for (Eigen::Index k : m_steepModes)
                m_coefficients[k] /= std::exp(thickness * m_eigenvalues[k]); // inf gives 0
            emitObservation(observations[o], thickness, out + position);
            position += observations[o].pickup->getNumOutputs();
        }
    }
}

} // namespace MIRAVEL::multiflux
