#pragma once

#include <cstdint>
#include <vector>

namespace MIRAVEL::multiflux {

/// One band of polar angle, over the full circle of azimuth.
struct Channel {
    double thetaMin = 0; ///< lower polar-angle limit, radians
    double thetaMax = 0; ///< upper polar-angle limit, radians
    double thetaCenter = 0; ///< acos(muCenter)
    double muCenter = 0; ///< mean of the limits' cosines; negative for upward channels
    double reflectance = 0; ///< effective internal Fresnel reflectance (interior channels)
    std::uint64_t mirror = 0; ///< index of the mirror channel (interior channels)
    double solidAngle = 0; ///< steradians
    bool totalInternalReflection = false; ///< exterior records: the band never leaves the medium
};

/// The angular discretisation of the multi-flux engine for a medium of refractive index n:
/// 26 interior channels (0-12 downward, 13-25 upward, j mirroring 25 - j) and the 13 exterior
/// bands of the surrounding medium (index 1) that interior channels 0-12 refract into.
///
/// Throws std::invalid_argument for an n that is not finite or not above 1/sin 52 deg
/// (1.269018): below it the critical angle passes the fixed 52 deg limit, the limits leave
/// their order and the engine's fluxes turn negative.
/// Immutable after construction; share it read-only between threads.
class Channels {
public:
    explicit Channels(double layerRefractiveIndex);

    /// First exterior channel j with thetaMin <= theta < thetaMax; the last index when none
    /// contains theta.
    unsigned findExteriorChannel(double theta) const;

    double refractiveIndex;
    std::vector<Channel> channels;
    std::vector<Channel> exteriorChannels;
};

/// The smallest refractive index the channel layout admits (exclusive): 1/sin 52 deg.
double minimumRefractiveIndex();

/// Solid angle of the band between two polar angles (20-point midpoint rule).
double solidAngleOfBand(double theta1, double theta2);

/// Unpolarised Fresnel reflectance of light leaving the medium at each interior angle, weighted
/// by cos(theta) sin(theta); 1 beyond the critical angle.
std::vector<double> fresnelReflectanceFromInside(
    const std::vector<double>& angles, double inverseIndex, double refractiveIndex);

/// Integral of the weighted reflectance over a band, times 2 pi (Simpson, 50 intervals).
double integrateReflectedFlux(
    double theta1, double theta2, double inverseIndex, double refractiveIndex);

} // namespace MIRAVEL::multiflux
