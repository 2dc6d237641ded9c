#pragma once

#include <miravel/brdf/BrdfModelEvaluation.h>
#include <miravel/brdf/BrdfModelInfo.h>
#include <miravel/brdf/LambertBasedBrdfModel.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

// One harness for the physical invariants of a BRDF model: reciprocity and
// the directional albedo by the tests' own quadrature. A model comes from a
// factory; its lobe and Fresnel parameters from the caller.

namespace MIRAVEL::brdf::test {

using ModelFactory = std::function<std::unique_ptr<LambertBasedBrdfModel<float>>()>;

/// The parameters a model is evaluated with.
struct Material {
    std::vector<float> lobe;
    std::vector<float> fresnel { 1.0f };
    float diffuse = 0.0f;
    float specular = 1.0f;
    float rotation = 0.0f;
    /// With sheen parameters the pair goes through evaluateBrdfModel with
    /// this sheen colour.
    std::vector<float> sheen {};
    float sheenColor = 1.0f;
};

inline constexpr float pi = 3.14159265358979f;
inline const float up[3] = { 0.0f, 0.0f, 1.0f };

/// The unit direction at polar angle theta and azimuth phi around z.
inline std::vector<float> direction(float theta, float phi)
{
    return { std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta) };
}

/// The specular lobe's value for one pair about the normal `up`, the light's
/// cosine clamped at 0.
inline float specular(const LambertBasedBrdfModel<float>& model, const std::vector<float>& lobe,
    const std::vector<float>& l, const std::vector<float>& v, float rotation = 0.0f)
{
    return model.evaluateSpecular(
        up, rotation, lobe.data(), l.data(), v.data(), std::max(l[2], 0.0f));
}

/// The cosine-weighted value of `evaluate` for one pair.
inline float evaluatePair(const LambertBasedBrdfModel<float>& model, const Material& material,
    const float* light, const float* view)
{
    float out = 0.0f;
    model.evaluate(up, material.rotation, material.diffuse, material.specular, material.lobe.data(),
        material.fresnel.data(), light, view, &out, 1);
    return out;
}

/// out(l, v) / c_l = out(v, l) / c_v within `tolerance`, relative, for
/// random pairs whose cosines are at least `minCosine`.
inline void expectReciprocal(const LambertBasedBrdfModel<float>& model, const Material& material,
    int pairs, float tolerance = 1e-4f, float minCosine = 0.05f)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> cosine(minCosine, 1.0f);
    std::uniform_real_distribution<float> azimuth(0.0f, 2.0f * pi);
    int failures = 0;
    for (int i = 0; i < pairs && failures < 5; ++i) {
        const float cl = cosine(random);
        const float cv = cosine(random);
        const std::vector<float> l = direction(std::acos(cl), azimuth(random));
        const std::vector<float> v = direction(std::acos(cv), azimuth(random));
        const float forward = evaluatePair(model, material, l.data(), v.data()) / cl;
        const float backward = evaluatePair(model, material, v.data(), l.data()) / cv;
        const float scale = std::max(std::abs(forward), std::abs(backward));
        if (std::abs(forward - backward) > tolerance * scale + 1e-12f) {
            ++failures;
            ADD_FAILURE() << "not reciprocal at l = (" << l[0] << ", " << l[1] << ", " << l[2]
                          << "), v = (" << v[0] << ", " << v[1] << ", " << v[2] << "): " << forward
                          << " vs " << backward;
        }
    }
}

/// The directional albedo for the view at polar angle `viewTheta`: the
/// integral of the cosine-weighted value over the hemisphere of lights, by
/// the midpoint rule in (cos theta, phi).
inline double directionalAlbedo(const LambertBasedBrdfModel<float>& model, const Material& material,
    float viewTheta, int cosineSteps = 256, int azimuthSteps = 256)
{
    const std::vector<float> v = direction(viewTheta, 0.0f);
    double sum = 0.0;
    for (int i = 0; i < cosineSteps; ++i) {
        const float mu = (float(i) + 0.5f) / float(cosineSteps);
        for (int j = 0; j < azimuthSteps; ++j) {
            const float phi = (float(j) + 0.5f) / float(azimuthSteps) * 2.0f * pi;
            const std::vector<float> l = direction(std::acos(mu), phi);
            sum += evaluatePair(model, material, l.data(), v.data());
        }
    }
    return sum * 2.0 * pi / (double(cosineSteps) * double(azimuthSteps));
}

/// The same integral in polar coordinates around the mirror direction of the
/// view, with polar angles crowded towards it (theta' = pi u^2), so that
/// narrow lobes are resolved; lights below the horizon count 0.
inline double mirrorCentredAlbedo(const LambertBasedBrdfModel<float>& model,
    const Material& material, float viewTheta, int polarSteps = 256, int azimuthSteps = 256)
{
    const std::vector<float> v = direction(viewTheta, 0.0f);
    const float r[3] = { -v[0], -v[1], v[2] };
    // An orthonormal frame (a, b, r) around the mirror direction.
    const float a[3] = { r[2], 0.0f, -r[0] };
    const float b[3]
        = { r[1] * a[2] - r[2] * a[1], r[2] * a[0] - r[0] * a[2], r[0] * a[1] - r[1] * a[0] };
    double sum = 0.0;
    for (int i = 0; i < polarSteps; ++i) {
        const double u = (i + 0.5) / polarSteps;
        const double theta = pi * u * u;
        const double weight = std::sin(theta) * 2.0 * pi * u / polarSteps; // dtheta / du
        for (int j = 0; j < azimuthSteps; ++j) {
            const double phi = (j + 0.5) / azimuthSteps * 2.0 * pi;
            const double st = std::sin(theta) * std::cos(phi);
            const double sb = std::sin(theta) * std::sin(phi);
            const double c = std::cos(theta);
            const float l[3] = { float(st * a[0] + sb * b[0] + c * r[0]),
                float(st * a[1] + sb * b[1] + c * r[1]), float(st * a[2] + sb * b[2] + c * r[2]) };
            if (l[2] <= 0.0f)
                continue;
            sum += weight * evaluatePair(model, material, l, v.data());
        }
    }
    return sum * 2.0 * pi / azimuthSteps;
}

} // namespace MIRAVEL::brdf::test
