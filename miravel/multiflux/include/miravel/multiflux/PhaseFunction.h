#pragma once

#include <Eigen/Core>

#include <functional>
#include <vector>

namespace MIRAVEL::multiflux {

class Channels;

/// How scattered light spreads over directions, reduced to one coupling per pair of channels.
/// Immutable after construction; shared read-only.
class PhaseFunction {
public:
    virtual ~PhaseFunction() = default;
    /// Coupling from channel j into channel i: -1/|mu_i| on the diagonal, otherwise
    /// evaluate(mu_i, mu_j) * Omega_i / (4 pi |mu_j|).
    virtual double value(const Channels& channels, unsigned i, unsigned j) const = 0;
};

/// Scatters equally into all directions.
class IsotropicPhaseFunction : public PhaseFunction {
public:
    double value(const Channels& channels, unsigned i, unsigned j) const override;
    /// The phase function averaged over azimuth; its mean over the sphere is 1.
    virtual double evaluate(double mu1, double mu2) const;
};

/// A phase function of the scattering-angle cosine, expanded into six Legendre terms
/// normalised to c0 = 1. Throws std::bad_function_call for an empty callable.
class LegendrePhaseFunction : public IsotropicPhaseFunction {
public:
    explicit LegendrePhaseFunction(std::function<double(double)> phase);
    double evaluate(double mu1, double mu2) const override;

    Eigen::VectorXd coefficients;
};

/// The first `count` Legendre coefficients of f: midpoint rule over 100 intervals of [-1, 1]
/// for (2l + 1)/2 times the integral of P_l f.
std::vector<double> legendreCoefficients(const std::function<double(double)>& f, int count);

} // namespace MIRAVEL::multiflux
