#pragma once

#include <cstdint>

namespace MIRAVEL::multiflux::layersolver {

/// The parameter block of the flake integrand (integrand code 1), seven doubles in this order.
/// The integrand reads mu1, mu2, muProduct, sinProduct and spread; the products must agree with
/// the first four.
struct FlakeIntegrandParams {
    double mu1;
    double mu2;
    double sin1;
    double sin2;
    double muProduct;
    double sinProduct;
    double spread;
};

/// Composite Simpson rule with n panels over [a, b] (2n + 1 evaluations) of the integrand
/// selected by code: 0 FresnelIntegrand with params = {n1, n2}, 1 FlakeOrientationIntegrand with
/// params = the seven doubles of FlakeIntegrandParams. Any other code throws EngineException
/// kind 3 "Numerical integration: Unknown integrand" before any evaluation. Evaluation order:
/// midpoints, interior points, a, b. Angles in radians. Re-entrant.
double NumericalIntegration(double a, double b, double n, const double* params, std::int32_t code);

/// FresnelReflectance(n1, n2, theta) * cos(theta) * sin(theta).
double FresnelIntegrand(double n1, double n2, double theta);
/// Gaussian facet density of the mirror normal between the two directions, times the sine of
/// half their angle, at azimuth difference phi.
double FlakeOrientationIntegrand(double phi, const FlakeIntegrandParams& p);
/// Unpolarised reflectance (rs^2 + rp^2) / 2 from medium n1 into n2; rs first.
double FresnelReflectance(double n1, double n2, double theta);
/// Signed amplitude coefficients. A refraction sine beyond +-1 is clamped; beyond it by more than
/// 1e-9 it prints "Arg in Fresnel_Rs larger than 1. \n" (or " smaller than -1. \n", or the
/// Fresnel_Rp forms) on standard output.
double Fresnel_Rs(double n1, double n2, double theta);
double Fresnel_Rp(double n1, double n2, double theta);
/// exp(-tan^2 / (2 s^2)) / (s^2 cos^3) for the normal cosine x and the slope width s.
double FlakeOrientationDensity(double x, double s);

} // namespace MIRAVEL::multiflux::layersolver
