/*
 * Evaluates car-paint reflectance under a refracting coat and tabulates it for sampling.
 * evaluateWithFresnel bends light and view into the coat through refractWithFresnel, hands the
 * inner pair to evaluateLobes, then scales the result by what the coat transmits on both paths.
 * evaluate wraps it, and buildSamplerTable calls evaluate over a grid of views and samples.
 * Cosines are read straight from z components, so directions must be unit vectors in a frame whose
 * z axis is the normal.
 */
#include <miravel/carpaint/CarPaintBrdf.h>

#include "CarPaintGeometry.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace MIRAVEL::carpaint {

namespace {

// The floor of the sampler table: 2^-23.
constexpr float samplerFloor = 1.1920929e-7f;

// Runs ahead of the conversion loops, which treat any value that is not parabolic as spherical.
void checkRepresentation(int representation)
{
    if (representation != int(PointRepresentation::parabolic)
        && representation != int(PointRepresentation::spherical))
        throw std::invalid_argument("Invalid point representation");
}

} // namespace

// A leftover odd float is ignored. The output is cleared before the check, so an invalid
// representation throws with `directions` empty, and the two vectors must be distinct objects.
void pointsToDirections(
    const std::vector<float>& points, int representation, std::vector<float>& directions)
{
    directions.clear();
    checkRepresentation(representation);
    directions.reserve(points.size() / 2 * 3);
    for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
        if (representation == int(PointRepresentation::parabolic)) {
            // Inverse stereographic projection from the pole z = -1. Point (0.5, 0.5) gives the
            // normal (0, 0, 1); (1, 0.5) gives c = 1, d = 0, e = 2 and the horizon direction (1,
            // 0, 0).
            const float c = 2.0f * (points[i] - 0.5f);
            const float d = 2.0f * (points[i + 1] - 0.5f);
            const float e = c * c + d * d + 1.0f;
            directions.insert(
                directions.end(), { 2.0f * c / e, 2.0f * d / e, (1.0f - c * c - d * d) / e });
        } else {
            const float theta = points[i];
            const float phi = points[i + 1];
            directions.insert(directions.end(),
                { std::cos(phi) * std::sin(theta), std::sin(phi) * std::sin(theta),
                    std::cos(theta) });
        }
    }
}

void directionsToPoints(
    const std::vector<float>& directions, int representation, std::vector<float>& points)
{
    points.clear();
    checkRepresentation(representation);
    points.reserve(directions.size() / 3 * 2);
    for (std::size_t i = 0; i + 2 < directions.size(); i += 3) {
        const float x = directions[i];
        const float y = directions[i + 1];
        const float z = directions[i + 2];
        if (representation == int(PointRepresentation::parabolic)) {
            // For unit input x / (z + 1) recovers c of pointsToDirections, so (1, 0, 0) returns to
            // (1, 0.5).
            points.insert(
                points.end(), { 0.5f * x / (z + 1.0f) + 0.5f, 0.5f * y / (z + 1.0f) + 0.5f });
        } else {
            float phi = std::atan2(y, x);
            if (phi < 0.0f)
                phi += twoPi;
            // The clamp keeps a z rounded slightly past 1 from turning acos into NaN.
            points.insert(points.end(), { std::acos(std::clamp(z, -1.0f, 1.0f)), phi });
        }
    }
}

bool refractDirection(const float* d, float nA, float nB, float* refracted)
{
    float unused = 0.0f;
    return refractWithFresnel(d, nA, nB, refracted, unused);
}

// `d` points away from the surface on the nA side; the refracted vector points into the other
// medium with z = -t. Total reflection returns true with reflectance 1 and leaves `refracted`
// untouched.
bool refractWithFresnel(const float* d, float nA, float nB, float* refracted, float& reflectance)
{
    const float eta = nA / nB;
    const float c = d[2];
    // Squared cosine of the refracted ray by Snell's law; it can only go negative when nA > nB.
    const float k = 1.0f - (1.0f - c * c) * eta * eta;
    if (k < 0.0f) {
        reflectance = 1.0f;
        return true;
    }
    const float t = std::sqrt(k);
    refracted[0] = eta * d[0];
    refracted[1] = eta * d[1];
    refracted[2] = eta * d[2] - (eta * c + t);
    const auto square = [](float x) { return x * x; };
    // Mean of the two polarisations. From index 1 to 1.5 at normal incidence c = t = 1, and both
    // terms are (0.5 / 2.5)^2 = 0.04.
    reflectance = 0.5f
        * (square(t * nA - c * nB) / square(c * nB + t * nA)
            + square(c * nA - t * nB) / square(t * nB + c * nA));
    return false;
}

// The result already contains the light cosine b[2]: explicitly in the diffuse term, cancelled
// against the denominator in the lobes.
float CarPaintBrdf::evaluateLobes(const float* a, const float* b) const
{
    float h[3] = { a[0] + b[0], a[1] + b[1], a[2] + b[2] };
    const float length = std::sqrt(dot(h, h));
    if (length != 0.0f)
        for (float& x : h)
            x /= length;
    // For unit a and b, h.a equals h.b, so one cosine serves both masking terms and the Fresnel
    // factor.
    const float c = dot(h, a);
    const float g = std::min({ 1.0f, 2.0f * h[2] * a[2] / c, 2.0f * h[2] * b[2] / c });
    float result = diffuse / pi * b[2];
    const std::int32_t count = std::clamp(lobeCount, 0, maxLobes);
    const float hz2 = h[2] * h[2];
    const float m5 = std::pow(1.0f - c, 5.0f);
    for (std::int32_t i = 0; i < count; ++i) {
        const Lobe& lobe = lobes[i];
        const float a2 = lobe.roughness * lobe.roughness;
        // Beckmann distribution, its 1/pi applied in the sum below. With h on the normal the
        // exponent is 0, so roughness 0.5 gives 1 / 0.25 = 4.
        const float d = std::exp((hz2 - 1.0f) / (a2 * hz2)) / (a2 * hz2 * hz2);
        const float f = lobe.f0 + (1.0f - lobe.f0) * m5;
        result += lobe.weight * d * f * g / (pi * a[2]);
    }
    return result;
}

// Both reflectances are written before the early return, so they are set even when the value is 0.
float CarPaintBrdf::evaluateWithFresnel(
    const float* view, const float* light, float& viewReflectance, float& lightReflectance) const
{
    float tl[3] = { 0.0f, 0.0f, 0.0f };
    float tv[3] = { 0.0f, 0.0f, 0.0f };
    float fl = 0.0f;
    float fv = 0.0f;
    const bool lightReflected = refractWithFresnel(light, 1.0f, eta, tl, fl);
    lightReflectance = std::clamp(fl, 0.0f, 1.0f);
    const bool viewReflected = refractWithFresnel(view, 1.0f, eta, tv, fv);
    viewReflectance = std::clamp(fv, 0.0f, 1.0f);
    // A binder index below 1 can reflect a grazing direction totally: no
    // light reaches the binder, the limit 1 - F = 0, and -TL.z would be 0.
    if (model > 1 || lightReflected || viewReflected || !(tl[2] < 0.0f))
        return 0.0f;
    // Negation gives positive z but turns both vectors half a turn about the normal; evaluateLobes
    // uses only z components and dot products, so its value is unaffected.
    const float a[3] = { -tv[0], -tv[1], -tv[2] };
    const float b[3] = { -tl[0], -tl[1], -tl[2] };
    // Swaps the inner light cosine carried by evaluateLobes for the outer one, light[2].
    float value = evaluateLobes(a, b) * (1.0f - lightReflectance) * (1.0f - viewReflectance)
        * light[2] / (-tl[2]);
    if (model == 1)
        value /= eta * eta;
    return value;
}

float CarPaintBrdf::evaluate(const float* view, const float* light) const
{
    float viewReflectance = 0.0f;
    float lightReflectance = 0.0f;
    return evaluateWithFresnel(view, light, viewReflectance, lightReflectance);
}

// One row per sample, one column per view, stored row by row. Negative counts act as 0 and give an
// empty table.
void CarPaintBrdf::buildSamplerTable(std::vector<float>& matrix, std::int32_t viewPolar,
    std::int32_t viewAzimuth, std::int32_t samplePolar, std::int32_t sampleAzimuth,
    bool halfVectorMode) const
{
    const std::size_t n = std::size_t(std::max(viewPolar, 0));
    const std::size_t m = std::size_t(std::max(viewAzimuth, 0));
    const std::size_t p = std::size_t(std::max(samplePolar, 0));
    const std::size_t q = std::size_t(std::max(sampleAzimuth, 0));
    const std::size_t columns = n * m;
    matrix.assign(p * q * columns, 0.0f);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < m; ++j) {
            // Cell midpoints keep the view off both pole and horizon: 9 polar steps start at 5
            // degrees and end at 85.
            const float thetaV = (float(i) + 0.5f) / float(n) * halfPi;
            const float phiV = (float(j) + 0.5f) / float(m) * twoPi;
            const float v[3] = { std::cos(phiV) * std::sin(thetaV),
                std::sin(phiV) * std::sin(thetaV), std::cos(thetaV) };
            const std::size_t column = i * m + j;
            for (std::size_t k = 0; k < q; ++k) {
                float phiS = (float(k) + 0.5f) / float(q) * twoPi;
                if (halfVectorMode) {
                    // Half-vector azimuths are relative to the view's.
                    phiS += phiV;
                    if (phiS > twoPi)
                        phiS -= twoPi;
                }
                for (std::size_t l = 0; l < p; ++l) {
                    const float t = (float(l) + 0.5f) / float(p);
                    // Steps uniform in cosine cover equal solid angles and need no weight; steps
                    // uniform in angle need sin(thetaS). With p = 2 the angles are about 75.5 and
                    // 41.4 degrees in half-vector mode, else 22.5 and 67.5.
                    const float thetaS = halfVectorMode ? std::acos(t) : t * halfPi;
                    const float w = halfVectorMode ? 1.0f : std::sin(thetaS);
                    float s[3] = { std::cos(phiS) * std::sin(thetaS),
                        std::sin(phiS) * std::sin(thetaS), std::cos(thetaS) };
                    float lightDirection[3] = { s[0], s[1], s[2] };
                    if (halfVectorMode) {
                        float d = dot(s, v);
                        if (d < 0.0f) {
                            for (float& x : s)
                                x = -x;
                            d = -d;
                        }
                        // Mirrors the view about the half vector to get the light.
                        for (int c = 0; c < 3; ++c)
                            lightDirection[c] = 2.0f * d * s[c] - v[c];
                        const float length = std::sqrt(dot(lightDirection, lightDirection));
                        if (length != 0.0f)
                            for (float& x : lightDirection)
                                x /= length;
                    }
                    const float value
                        = lightDirection[2] > 0.0f ? evaluate(v, lightDirection) * w : samplerFloor;
                    // The row order depends on the mode: polar index fastest for half vectors,
                    // azimuth fastest otherwise. Readers of the table must use the same mode.
                    const std::size_t row = halfVectorMode ? k * p + l : l * q + k;
                    matrix[row * columns + column] = std::max(samplerFloor, value);
                }
            }
        }
}

} // namespace MIRAVEL::carpaint
