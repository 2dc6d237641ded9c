#pragma once

#include <miravel/brdf/GGXBrdfModels.h>
#include <miravel/fitting/GaussianLobeFit.h>

#include <cmath>
#include <memory>
#include <vector>

// What the lobe fitting and integration tests share: angles, the views they
// integrate for and the GGX models they fit.

namespace MIRAVEL::fitting::test {

inline constexpr double pi = 3.14159265358979323846;
inline constexpr double degree = pi / 180.0;
inline constexpr float sqrt2 = 1.4142135f;

/// The unit view `degrees` away from the normal, in the x-z plane.
inline std::vector<double> viewAt(double degrees)
{
    return { std::sin(degrees * degree), 0.0, std::cos(degrees * degree) };
}

inline gaussian::LobeModelPointer isotropicGGX()
{
    return std::make_shared<brdf::GGXBrdfModelSmithFSchlick<float, 1, 0>>();
}

inline gaussian::LobeModelPointer anisotropicGGX()
{
    return std::make_shared<brdf::GGXBrdfModelSmithFSchlick<float, 0, 0>>();
}

} // namespace MIRAVEL::fitting::test
