/*
 * Turns Ward lobe parameters into a rotated inverse slope matrix and evaluates the anisotropic
 * exponential with it. Form 1 holds two widths; other forms go through covarianceOf, which clamps
 * the lobe. The matrix carries the rotation, so anisotropicExponential works in an unrotated
 * tangent frame built from the normal.
 */
#include <miravel/brdf/WardTerms.h>

#include <algorithm>
#include <cmath>

namespace MIRAVEL::brdf::ward {

namespace {

constexpr float widthMin = 0.003f;
constexpr float widthMax = 0.6f;
// Above this variance ratio the cross term is dropped: the lobe is too
// elongated for a tilt to be fitted reliably.
constexpr float varianceRatioLimit = 10.0f;

struct Vec {
    float x, y, z;
};
float dot(const Vec& a, const Vec& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec normalized(const Vec& v)
{
    const float length = std::sqrt(dot(v, v));
    return length != 0.0f ? Vec { v.x / length, v.y / length, v.z / length } : v;
}

} // namespace

Covariance covarianceOf(const float* lobe)
{
    const float p = std::clamp(lobe[0], widthMin, widthMax);
    const float q = std::clamp(lobe[2], widthMin, widthMax);
    const float a = p * p;
    const float c = q * q;
    // The bound stays below p * q, which keeps a * c - b * b positive for the inversion. Widths
    // 0.2 and 0.4 allow a cross term up to 0.2 * 0.2 = 0.04; equal widths allow none.
    float bound = std::abs(p - q) * std::min(p, q);
    if (std::max(a, c) > varianceRatioLimit * std::min(a, c))
        bound = 0.0f;
    return { a, std::clamp(lobe[1], -bound, bound), c };
}

InverseSlopes inverseSlopes(int form, const float* lobe, float phi)
{
    const float c = std::cos(phi);
    const float s = std::sin(phi);
    return inverseSlopesRotated(form, lobe, c * c, s * s, s * c);
}

InverseSlopes inverseSlopesRotated(int form, const float* lobe, float c2, float s2, float sc)
{
    if (form == 1) {
        const float ix = 1.0f / (lobe[0] * lobe[0]);
        const float iy = 1.0f / (lobe[1] * lobe[1]);
        return { c2 * ix + s2 * iy, sc * (iy - ix), s2 * ix + c2 * iy, lobe[0] * lobe[1] };
    }
    const Covariance k = covarianceOf(lobe);
    const float e = -2.0f * k.b * sc;
    // Dividing these rotated entries by the determinant inverts the covariance. At phi = 0 with a
    // = 0.04, b = 0, c = 0.01, xx is 0.01 / 0.0004 = 25, which is 1 / a.
    const float nxx = k.a * s2 + e + k.c * c2;
    const float nxy = sc * (k.a - k.c) + (c2 - s2) * (-k.b);
    const float nyy = k.a * c2 - e + k.c * s2;
    const float det = k.a * k.c - k.b * k.b;
    return { nxx / det, nxy / det, nyy / det, std::sqrt(det) };
}

float anisotropicExponential(const InverseSlopes& m, const float* n, const float* l, const float* v)
{
    const Vec normal { n[0], n[1], n[2] };
    const Vec h { l[0] + v[0], l[1] + v[1], l[2] + v[2] };
    const float d = dot(normal, h);
    if (d <= 0.0f)
        return 0.0f;
    // Has to be the same frame as in prepareWard, or prepared and direct evaluation would
    // disagree.
    const Vec u = normalized({ n[2], 0.0f, -n[0] });
    const Vec w = normalized({ normal.y * u.z - normal.z * u.y, normal.z * u.x - normal.x * u.z,
        normal.x * u.y - normal.y * u.x });
    const float x = dot(u, h) / d;
    const float y = dot(w, h) / d;
    return std::exp(-(m.xx * x * x + 2.0f * m.xy * x * y + m.yy * y * y));
}

} // namespace MIRAVEL::brdf::ward
