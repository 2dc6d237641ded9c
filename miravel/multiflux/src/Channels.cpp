/*
 * Divides the directions inside a layer into 26 polar-angle bands and derives the 13 exterior
 * bands they refract into. The constructor first fixes the band limits, then the band centres and
 * solid angles, then the exterior bands, and last the Fresnel reflectances, which divide by the
 * solid angles and cosines set before. The free functions at the end supply the numerical
 * integrals for this.
 */
#include <miravel/multiflux/Channels.h>

#include <array>
#include <cmath>
#include <numbers>
#include <sstream>
#include <stdexcept>

namespace MIRAVEL::multiflux {

namespace {

constexpr int interiorCount = 26;
constexpr int exteriorCount = 13;
constexpr double degree = std::numbers::pi / 180.0;
/// What 1 - n^2 sin^2 of the computed critical angle may come out as by rounding.
constexpr double criticalResidue = 1e-12;

/// Exterior angles whose refractions bound the interior channels 0 to 8.
constexpr std::array<double, 9> exteriorLimitsDegrees
    = { 0, 5, 23.4895, 40, 50, 67.9406, 81.847, 86.4718, 90 };
/// Fixed interior limits beyond the critical angle, theta9 to theta17.
constexpr std::array<double, 9> fixedLimitsDegrees = { 52, 63, 73, 82, 90, 98, 107, 117, 128 };

// Snell's law written in cosines: sin(interior) = sin(exterior) / n. An exterior angle of 90
// degrees gives the critical angle, about 41.8 degrees for n = 1.5.
double interiorAngle(double exterior, double n)
{
    const double c = std::cos(exterior);
    const double s = 1.0 - (1.0 - c * c) / (n * n);
    return std::acos(s > 0 ? std::sqrt(s) : 0.0);
}

/// The exterior angle an interior angle refracts into; `beyond` tells total internal reflection.
double exteriorAngle(double interior, double n, bool& beyond)
{
    const double c = std::cos(interior);
    const double t = 1.0 - n * n * (1.0 - c * c);
    // At the critical angle itself t is 0 up to rounding of either sign; it bounds the bands
    // that never leave the medium, so a rounding residue counts as beyond.
    beyond = t < criticalResidue;
    return std::acos(beyond ? 0.0 : std::sqrt(t));
}

// The centre is the angle of the mean cosine, not the middle angle: a band from 0 to 90 degrees
// has mean cosine 0.5 and so its centre at 60 degrees. For a band beyond 90 degrees the cosine is
// negative.
void fillCentre(Channel& channel)
{
    channel.muCenter = (std::cos(channel.thetaMin) + std::cos(channel.thetaMax)) / 2;
    channel.thetaCenter = std::acos(channel.muCenter);
    channel.solidAngle = solidAngleOfBand(channel.thetaMin, channel.thetaMax);
}

} // namespace

// At this index, about 1.269, the critical angle reaches 52 degrees, the first fixed limit. Only a
// larger index keeps the limits in ascending order.
double minimumRefractiveIndex()
{
    return 1.0 / std::sin(52 * degree);
}

Channels::Channels(double layerRefractiveIndex)
    : refractiveIndex(layerRefractiveIndex)
    , channels(interiorCount)
    , exteriorChannels(exteriorCount)
{
    const double n = layerRefractiveIndex;
    if (!std::isfinite(n) || !(n > minimumRefractiveIndex())) {
        std::ostringstream message;
        message << "Refractive index " << n
                << " is outside the multi-flux channel layout, which needs a finite index above "
                << minimumRefractiveIndex() << " (1/sin 52 degrees)";
        throw std::invalid_argument(message.str());
    }

    // The 27 limits are symmetric about 90 degrees, limits[26 - k] = pi - limits[k]; the fixed
    // ones are too, as 52 + 128 = 180. This lets channel j pair with its mirror 25 - j.
    std::array<double, interiorCount + 1> limits {};
    for (int k = 0; k < 9; ++k)
        limits[k] = interiorAngle(exteriorLimitsDegrees[k] * degree, n);
    for (int k = 0; k < 9; ++k)
        limits[9 + k] = fixedLimitsDegrees[k] * degree;
    for (int k = 0; k < 9; ++k)
        limits[18 + k] = std::numbers::pi - limits[8 - k];

    for (int j = 0; j < interiorCount; ++j) {
        Channel& channel = channels[j];
        channel.thetaMin = limits[j];
        channel.thetaMax = limits[j + 1];
        channel.mirror = static_cast<std::uint64_t>(interiorCount - 1 - j);
        fillCentre(channel);
    }
    // Channel 8 starts at the critical angle, so channels 8 to 12 have both limits beyond. Their
    // exterior bands collapse to zero width at 90 degrees.
    for (int j = 0; j < exteriorCount; ++j) {
        Channel& exterior = exteriorChannels[j];
        bool lowerBeyond = false, upperBeyond = false;
        exterior.thetaMin = exteriorAngle(channels[j].thetaMin, n, lowerBeyond);
        exterior.thetaMax = exteriorAngle(channels[j].thetaMax, n, upperBeyond);
        exterior.totalInternalReflection = lowerBeyond && upperBeyond;
        fillCentre(exterior);
    }
    for (int j = 0; j < exteriorCount; ++j) {
        Channel& channel = channels[j];
        // The ratio is the reflected flux over the whole flux of the band, since solid angle times
        // mean cosine equals the integral of 2 pi cos sin over it.
        const double flux = integrateReflectedFlux(channel.thetaMin, channel.thetaMax, 1.0 / n, n);
        const double ratio = flux / (channel.solidAngle * channel.muCenter);
        // Midpoint and Simpson rules differ slightly: a fully reflecting band lands near 1.
        channel.reflectance = ratio < 0.999 ? ratio : 1.0;
    }
    // Upward bands take the value of their mirror band: 13 copies 12, and 25 copies 0.
    for (int j = exteriorCount; j < interiorCount; ++j)
        channels[j].reflectance = channels[interiorCount - 1 - j].reflectance;
}

// The bands are half-open, so an angle on a shared limit belongs to the upper one; 45 degrees lies
// between 40 and 50 and gives channel 3. Zero-width bands cannot match. An angle in no band, such
// as 90 degrees, gets the last channel.
unsigned Channels::findExteriorChannel(double theta) const
{
    for (std::size_t j = 0; j < exteriorChannels.size(); ++j)
        if (exteriorChannels[j].thetaMin <= theta && theta < exteriorChannels[j].thetaMax)
            return static_cast<unsigned>(j);
    return static_cast<unsigned>(exteriorChannels.size() - 1);
}

// Midpoint rule with 20 steps for the integral of 2 pi sin(theta). Equal limits give 0.
double solidAngleOfBand(double theta1, double theta2)
{
    const double h = (theta2 - theta1) / 20;
    double sum = 0;
    for (int i = 0; i < 20; ++i)
        sum += std::sin(theta1 + (i + 0.5) * h);
    return 2 * std::numbers::pi * h * sum;
}

std::vector<double> fresnelReflectanceFromInside(
    const std::vector<double>& angles, double inverseIndex, double refractiveIndex)
{
    std::vector<double> weighted;
    weighted.reserve(angles.size());
    const double n = refractiveIndex;
    for (double theta : angles) {
        const double c = std::cos(theta);
        const double s = 1.0 - n * n * (1.0 - c * c);
        double reflectance = 1.0;
        if (s > 0) {
            const double ct = std::sqrt(s);
            // p and q are the amplitude ratios of the two polarisations, averaged as squares for
            // unpolarised light. At normal incidence with n = 1.5 both are 0.2, so the reflectance
            // is 0.04. Beyond the critical angle it stays 1.
            const double p = (ct - c * inverseIndex) / (c * inverseIndex + ct);
            const double q = (c - ct * inverseIndex) / (ct * inverseIndex + c);
            reflectance = 0.5 * (p * p + q * q);
        }
        weighted.push_back(reflectance * c * std::sin(theta));
    }
    return weighted;
}

double integrateReflectedFlux(
    double theta1, double theta2, double inverseIndex, double refractiveIndex)
{
    constexpr int intervals = 50;
    const double h = (theta2 - theta1) / intervals;
    std::vector<double> nodes, midpoints;
    for (int i = 0; i <= intervals; ++i)
        nodes.push_back(theta1 + i * h);
    for (int i = 0; i < intervals; ++i)
        midpoints.push_back(nodes[i] + 0.5 * (nodes[i + 1] - nodes[i]));
    const auto f = fresnelReflectanceFromInside(nodes, inverseIndex, refractiveIndex);
    const auto fm = fresnelReflectanceFromInside(midpoints, inverseIndex, refractiveIndex);
    double inner = 0, middle = 0;
    for (int i = 1; i < intervals; ++i)
        inner += f[i];
    for (double v : fm)
        middle += v;
    // Composite Simpson rule with a midpoint in each interval: the weight h / 6 with h = width /
    // 50 gives the 300.
    return 2 * std::numbers::pi * (theta2 - theta1) / 300
        * (f.front() + f.back() + 2 * inner + 4 * middle);
}

} // namespace MIRAVEL::multiflux
