/*
 * Integrates one of two angular functions with the composite Simpson rule: Fresnel reflectance
 * over the angle of incidence, or flake orientation density over an azimuth. NumericalIntegration
 * picks the integrand by code and unpacks the parameter array for it; the remaining functions
 * evaluate the integrands and can also be called alone. Angles are in radians here, unlike the
 * degree grids.
 */
#include <miravel/multiflux/layersolver/Integration.h>

#include <miravel/multiflux/layersolver/EngineException.h>

#include <cmath>
#include <cstdio>

namespace MIRAVEL::multiflux::layersolver {

namespace {

template <typename Integrand> double simpson(double a, double b, double n, Integrand f)
{
    // Here n counts panels, each with its own midpoint. For a = 0, b = 1 and n = 2, h is 0.5, the
    // midpoints 0.25 and 0.75 weigh 4, the interior point 0.5 weighs 2 and the ends weigh 1, all
    // times h / 6.
    const double h = (b - a) / n;
    double midpoints = 0.0;
    for (std::int64_t i = 0; static_cast<double>(i) < n; ++i) {
        midpoints += f((static_cast<double>(i) * h + a) + 0.5 * h);
    }
    double interior = 0.0;
    for (std::int64_t i = 1; static_cast<double>(i) < n; ++i) {
        interior += f(static_cast<double>(i) * h + a);
    }
    const double fa = f(a);
    const double fb = f(b);
    return ((fb + fa + 4.0 * midpoints) + 2.0 * interior) * h / 6.0;
}

// The sine of the refraction angle, clamped to [-1, 1]; an excess of more than 1e-9 is reported.
double refractionSine(double n1, double n2, double theta, const char* routine)
{
    double x = (std::sin(theta) * n1) / n2;
    if (x > 1.0) {
        if (x > 1.000000001) {
            std::printf("Arg in %s larger than 1. \n", routine);
        }
        x = 1.0;
    } else if (x < -1.0) {
        if (x < -1.000000001) {
            std::printf("Arg in %s smaller than -1. \n", routine);
        }
        x = -1.0;
    }
    return x;
}

} // namespace

// The caller must size params for the code, as no length is passed: two values for code 0, seven
// for code 1.
double NumericalIntegration(double a, double b, double n, const double* params, std::int32_t code)
{
    if (code == 0) {
        const double n1 = params[0];
        const double n2 = params[1];
        return simpson(a, b, n, [n1, n2](double x) { return FresnelIntegrand(n1, n2, x); });
    }
    if (code == 1) {
        const FlakeIntegrandParams p { params[0], params[1], params[2], params[3], params[4],
            params[5], params[6] };
        return simpson(a, b, n, [&p](double x) { return FlakeOrientationIntegrand(x, p); });
    }
    throw EngineException(UnknownIntegrandKind, "Numerical integration: Unknown integrand");
}

double FresnelIntegrand(double n1, double n2, double theta)
{
    return FresnelReflectance(n1, n2, theta) * std::cos(theta) * std::sin(theta);
}

double FlakeOrientationIntegrand(double phi, const FlakeIntegrandParams& p)
{
    // When muProduct and sinProduct are the products of the two directions' cosines and sines,
    // this is the sine of half the angle between them.
    const double t = std::sqrt(((1.0 - p.muProduct) - std::cos(phi) * p.sinProduct) * 0.5);
    const double x = std::fabs(p.mu1 - p.mu2) / (t + t);
    return FlakeOrientationDensity(x, p.spread) * t;
}

double FresnelReflectance(double n1, double n2, double theta)
{
    // Unpolarised light is the mean of both squared amplitudes. At theta = 0 with indices 1 and
    // 1.5 they are -0.2 and 0.2, which gives 0.04.
    const double rs = Fresnel_Rs(n1, n2, theta);
    const double rp = Fresnel_Rp(n1, n2, theta);
    return (std::fabs(rs) * std::fabs(rs) + std::fabs(rp) * std::fabs(rp)) * 0.5;
}

double Fresnel_Rs(double n1, double n2, double theta)
{
    // Beyond the critical angle the sine is clamped to 1, so c is practically zero and the ratio
    // tends to 1, which is total reflection.
    const double c = std::cos(std::asin(refractionSine(n1, n2, theta, "Fresnel_Rs")));
    const double cosTheta = std::cos(theta);
    return (cosTheta * n1 - c * n2) / (c * n2 + cosTheta * n1);
}

double Fresnel_Rp(double n1, double n2, double theta)
{
    const double c = std::cos(std::asin(refractionSine(n1, n2, theta, "Fresnel_Rp")));
    const double cosTheta = std::cos(theta);
    return (cosTheta * n2 - c * n1) / (c * n1 + cosTheta * n2);
}

double FlakeOrientationDensity(double x, double s)
{
    // With x as a cosine, 1 - x^-2 is minus the squared tangent. At x = 1 the exponent vanishes
    // and the density is 1 / s^2, for example 400 at s = 0.05.
    return std::exp((1.0 - std::pow(x, -2.0)) / ((s + s) * s)) / (s * s * x * x * x);
}

} // namespace MIRAVEL::multiflux::layersolver
