#pragma once

#include <miravel/brdf/BrdfModelTerms.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

// The terms of the GGX (Trowbridge-Reitz) lobes: vectors, the tangent frame
// of anisotropic lobes, the distribution and the two Smith masking forms.
// Single precision, no state, nothing allocated.

namespace MIRAVEL::brdf::ggx {

/// sin 0.5 degree: views and half vectors closer to the horizon give 0.
inline constexpr float horizon = 0.008726535f;
inline constexpr float invPi = 0.31830987f;
inline constexpr float floatMin = 1.1754944e-38f;
inline constexpr float floatEpsilon = 1.1920929e-7f;

struct Vector {
    float x, y, z;
};

inline Vector load(const float* v)
{
    return { v[0], v[1], v[2] };
}
inline float dot(const Vector& a, const Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vector cross(const Vector& a, const Vector& b)
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}
/// `v` at unit length; a zero vector stays zero.
inline Vector normalized(const Vector& v)
{
    const float length = std::sqrt(dot(v, v));
    return length != 0.0f ? Vector { v.x / length, v.y / length, v.z / length } : v;
}
/// The normalised l + v.
inline Vector halfVector(const Vector& l, const Vector& v)
{
    return normalized({ l.x + v.x, l.y + v.y, l.z + v.z });
}

/// The axes of alpha_x (t) and alpha_y (b) around the normal n, turned by phi.
struct TangentFrame {
    Vector t, b;
};
inline TangentFrame buildTangentFrame(const Vector& n, float phi)
{
    const Vector u = normalized({ n.z, 0.0f, -n.x });
    const Vector b0 = normalized(cross(u, n));
    const float c = std::cos(phi);
    const float s = std::sin(phi);
    const Vector t { c * u.x + s * b0.x, c * u.y + s * b0.y, c * u.z + s * b0.z };
    return { t, normalized(cross(t, n)) };
}
/// The frame in the local space (z the normal) as geometryTerm and
/// grazingTerm use it.
inline TangentFrame localTangentFrame(float phi)
{
    const float c = std::cos(phi);
    const float s = std::sin(phi);
    return { { c, -s, 0.0f }, { s, c, 0.0f } };
}

/// The squared roughness a direction d sees: the widths projected onto the
/// direction's tangential part; 1 along the normal (|cosine| >= 1).
inline float projectedAlpha2(
    const Vector& d, float cosine, const TangentFrame& frame, float alphaX, float alphaY)
{
    const float sin2 = 1.0f - cosine * cosine;
    if (sin2 <= 0.0f)
        return 1.0f;
    const float dt = dot(d, frame.t);
    const float db = dot(d, frame.b);
    return (dt * dt * alphaX * alphaX + db * db * alphaY * alphaY) / sin2;
}

/// The isotropic distribution times pi * a2: (a2 / (x a2 + 1 - x))^2 for
/// x = (n.h)^2 below 1, else 1.
inline float isotropicDistributionShape(float cosHalf, float a2)
{
    const float x = cosHalf * cosHalf;
    if (x >= 1.0f)
        return 1.0f;
    const float k = a2 / (x * a2 + (1.0f - x));
    return k * k;
}

/// The anisotropic distribution times pi alpha_x alpha_y: 1/q^2; 0 for
/// |alpha_x alpha_y| not above FLT_EPSILON.
inline float anisotropicDistributionShape(
    const Vector& h, const Vector& n, const TangentFrame& frame, float alphaX, float alphaY)
{
    if (std::abs(alphaX * alphaY) <= floatEpsilon)
        return 0.0f;
    const float ht = dot(h, frame.t);
    const float hb = dot(h, frame.b);
    const float nh = dot(h, n);
    const float q = ht * ht / (alphaX * alphaX) + hb * hb / (alphaY * alphaY) + nh * nh;
    return 1.0f / (q * q);
}

/// Separable Smith masking-shadowing of one direction.
inline float smithG1(float cosine, float a2)
{
    return 2.0f * cosine / (cosine + std::sqrt(cosine * cosine * (1.0f - a2) + a2));
}

/// The masking-shadowing of the view and light cosines with their squared
/// roughness, separable or height-correlated. Both forms are symmetric in
/// the two directions and 0 for a light cosine of 0; the height-correlated
/// form is 1 when either direction lies along the normal.
template <typename Geometry>
float geometry(float cosView, float cosLight, float a2View, float a2Light)
{
    if constexpr (std::is_same_v<Geometry, GeometrySmithGGXHeightCorrelated<float>>) {
        const float view2 = cosView * cosView;
        const float light2 = cosLight * cosLight;
        if (view2 >= 1.0f || light2 >= 1.0f)
            return 1.0f;
        // A cosine of 0 makes its tangent infinite: no light passes.
        if (view2 <= 0.0f || light2 <= 0.0f)
            return 0.0f;
        const float sView = 1.0f / view2 - 1.0f;
        const float sLight = 1.0f / light2 - 1.0f;
        return 2.0f / (std::sqrt(1.0f + sView * a2View) + std::sqrt(1.0f + sLight * a2Light));
    } else {
        return smithG1(cosView, a2View) * smithG1(cosLight, a2Light);
    }
}

/// The grazing weight of a direction with cosine x for effective roughness r:
/// (sin(0.75 acos x) / sin 67.5 degree)^(40 max(0.4 - r, 0)^2 + 2); 0 along
/// the normal.
inline float grazingWeight(float x, float roughness)
{
    if (x >= 1.0f)
        return 0.0f;
    const float e = std::max(0.4f - roughness, 0.0f);
    return std::pow(std::sin(0.75f * std::acos(x)) * 1.0823922f, 40.0f * e * e + 2.0f);
}

} // namespace MIRAVEL::brdf::ggx
