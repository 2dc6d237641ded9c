#include <miravel/multiflux/MultiFluxEngineImpl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>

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
    : channels(std::move(channelLayout))
    , refractiveIndex(layerRefractiveIndex)
    , setups(layerSetups)
    , eigenSolver(static_cast<Eigen::Index>(channels->channels.size()))
    , qr(static_cast<Eigen::Index>(channels->channels.size()),
          static_cast<Eigen::Index>(channels->channels.size()))
{
    setupCache.resize(setups.size());
    for (std::size_t s = 0; s < setups.size(); ++s) {
        setupCache[s].boundaryMatrix = buildBoundaryMatrix(setups[s]);
        for (const Observation& observation : setups[s].observations)
            setupCache[s].incidentFluxes.push_back(observation.illumination->flux());
    }
    setPhaseFunction(std::move(initialPhaseFunction));
}

unsigned MultiFluxEngineImpl::getNumOutputs() const
{
    unsigned count = 0;
    for (const LayerSetup& setup : setups)
        for (const Observation& observation : setup.observations)
            count += observation.pickup->getNumOutputs();
    return count;
}

void MultiFluxEngineImpl::setPhaseFunction(std::shared_ptr<const PhaseFunction> newPhaseFunction)
{
    phaseFunction = std::move(newPhaseFunction);
    const auto n = static_cast<Eigen::Index>(channels->channels.size());
    phaseMatrix.resize(n, n);
    for (Eigen::Index i = 0; i < n; ++i)
        for (Eigen::Index j = 0; j < n; ++j)
            phaseMatrix(i, j) = phaseFunction->value(
                *channels, static_cast<unsigned>(i), static_cast<unsigned>(j));
}

Eigen::MatrixXd MultiFluxEngineImpl::buildBoundaryMatrix(const LayerSetup& setup) const
{
    const auto n = static_cast<Eigen::Index>(channels->channels.size());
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
    const Eigen::Index n = phaseMatrix.rows();
    transferMatrix = phaseMatrix * scattering;
    transferMatrix.diagonal() = phaseMatrix.diagonal() * absorption;
    // Scattering moves flux between channels without loss: every column keeps only the
    // absorption on its diagonal.
    for (Eigen::Index j = 0; j < n; ++j)
        transferMatrix(j, j) -= transferMatrix.col(j).sum() - transferMatrix(j, j);
    // Upward channels advance towards smaller depth.
    transferMatrix.bottomRows(n - n / 2) *= -1.0;
}

void MultiFluxEngineImpl::findSlowPlane(double thickness)
{
    slowPlane.active = false;
    const auto& values = eigenSolver.eigenvalues();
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
    Eigen::MatrixXd polynomial = transferMatrix * transferMatrix - sum * transferMatrix;
    polynomial.diagonal().array() += product;
    const Eigen::JacobiSVD<Eigen::MatrixXd> svd(polynomial, Eigen::ComputeFullV);
    slowPlane.basis = svd.matrixV().rightCols<2>();
    const Eigen::Matrix2d restricted
        = slowPlane.basis.transpose() * transferMatrix * slowPlane.basis;
    slowPlane.propagator = exponential2x2(restricted * thickness);
    slowPlane.first = slowest[0];
    slowPlane.second = slowest[1];
    slowPlane.active = true;
}

void MultiFluxEngineImpl::buildSystemMatrix(const Eigen::MatrixXd& boundary, double thickness)
{
    const Eigen::Index n = eigenvectors.rows();
    const Eigen::Index half = n / 2;
    systemMatrix = eigenvectors;
    systemMatrix.noalias() -= boundary * eigenvectors;
    steepModes.clear();
    for (Eigen::Index k = 0; k < n; ++k) {
        if (slowPlane.active && (k == slowPlane.first || k == slowPlane.second))
            continue;
        const double r = thickness * eigenvalues[k];
        if (r > steepExponent) {
            // Referenced to the bottom: factor 1 there, below e^-30 (taken as 0) at the top.
            steepModes.push_back(k);
            systemMatrix.col(k).head(half).setZero();
        } else {
            systemMatrix.col(k).tail(n - half) *= std::exp(r);
        }
    }
    if (slowPlane.active) {
        const Eigen::Matrix<double, Eigen::Dynamic, 2> atTop
            = slowPlane.basis - boundary * slowPlane.basis;
        const Eigen::Matrix<double, Eigen::Dynamic, 2> atBottom = atTop * slowPlane.propagator;
        for (int c = 0; c < 2; ++c) {
            const Eigen::Index k = c == 0 ? slowPlane.first : slowPlane.second;
            systemMatrix.col(k).head(half) = atTop.col(c).head(half);
            systemMatrix.col(k).tail(n - half) = atBottom.col(c).tail(n - half);
        }
    }
}

void MultiFluxEngineImpl::emitObservation(
    const Observation& observation, double thickness, double* out)
{
    if (!slowPlane.active) {
        observation.pickup->compute(eigenvalues, eigenvectors, coefficients, thickness, out);
        return;
    }
    // The plane's flux is U exp(A z) c, not a sum of exponentials. Pickups read the flux at
    // the two surfaces only; there two modes reproduce it exactly: 2 F0 - Ft with rate 0 and
    // Ft - F0 with rate ln 2 / t, each with coefficient 1.
    const Eigen::Vector2d c(coefficients[slowPlane.first], coefficients[slowPlane.second]);
    const Eigen::VectorXd atTop = slowPlane.basis * c;
    const Eigen::VectorXd atBottom = slowPlane.basis * (slowPlane.propagator * c);
    pickupVectors = eigenvectors;
    pickupValues = eigenvalues;
    pickupCoefficients = coefficients;
    pickupVectors.col(slowPlane.first) = 2 * atTop - atBottom;
    pickupValues[slowPlane.first] = 0;
    pickupCoefficients[slowPlane.first] = 1;
    pickupVectors.col(slowPlane.second) = atBottom - atTop;
    pickupValues[slowPlane.second] = thickness > 0 ? std::numbers::ln2 / thickness : 0.0;
    pickupCoefficients[slowPlane.second] = 1;
    observation.pickup->compute(pickupValues, pickupVectors, pickupCoefficients, thickness, out);
}

void MultiFluxEngineImpl::compute(
    double absorption, double scattering, double thickness, double* out)
{
    if (thickness == 0) {
        // No medium: the decomposition of M would leave the flux of the bands that both
        // surfaces reflect completely undetermined (the system is singular there) and the
        // solver's basic solution would invent flux in them; without a medium they carry none.
        const Eigen::Index n = phaseMatrix.rows();
        eigenvalues = Eigen::VectorXd::Zero(n);
        eigenvectors = Eigen::MatrixXd::Identity(n, n);
        slowPlane.active = false;
    } else {
        buildTransferMatrix(absorption, scattering);
        eigenSolver.compute(transferMatrix, true);
        eigenvalues = eigenSolver.eigenvalues().real();
        eigenvectors = eigenSolver.eigenvectors().real();
        findSlowPlane(thickness);
    }

    std::size_t position = 0;
    for (std::size_t s = 0; s < setups.size(); ++s) {
        buildSystemMatrix(setupCache[s].boundaryMatrix, thickness);
        qr.compute(systemMatrix);
        const std::vector<Observation>& observations = setups[s].observations;
        for (std::size_t o = 0; o < observations.size(); ++o) {
            coefficients = qr.solve(setupCache[s].incidentFluxes[o]);
            for (Eigen::Index k : steepModes)
                coefficients[k] /= std::exp(thickness * eigenvalues[k]); // inf gives 0
            emitObservation(observations[o], thickness, out + position);
            position += observations[o].pickup->getNumOutputs();
        }
    }
}

} // namespace MIRAVEL::multiflux
