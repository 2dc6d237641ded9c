/*
 * Evaluates an isotropic Cook-Torrance lobe with a Beckmann distribution and no Fresnel factor,
 * and instantiates the float versions of the model templates for the library.
 */
#include <miravel/brdf/CookTorranceBrdfModels.h>

#include <algorithm>
#include <cmath>

namespace MIRAVEL::brdf {

namespace cooktorrance {

namespace {
// sin 0.5 degree, the horizon of the GGX lobes too.
constexpr float horizon = 0.008726535f;
constexpr float pi = 3.1415927f;

float dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
} // namespace

float isotropicLobe(const float* n, float m, const float* l, const float* v, float cosLight)
{
    const float cosView = std::max(dot(n, v), 0.0f);
    if (cosView < horizon)
        return 0.0f;
    float h[3] = { l[0] + v[0], l[1] + v[1], l[2] + v[2] };
    const float length = std::sqrt(dot(h, h));
    // Opposite directions add up to a zero vector. It is left as it is, and the horizon test below
    // then returns 0.
    if (length != 0.0f)
        for (float& x : h)
            x /= length;
    const float x = std::max(dot(n, h), 0.0f);
    if (x < horizon)
        return 0.0f;
    // A negative cosLight ends as 0 through the clamp.
    const float g = std::clamp(
        2.0f * x * std::min(cosLight, cosView) / std::max(dot(v, h), 0.0f), 0.0f, 1.0f);
    const float m2x2 = m * m * x * x;
    // The exponent equals -tan²/m². At x = 1 the value is 1/m², so m = 0.5 gives 4; m must not be
    // 0.
    const float d = std::exp((x * x - 1.0f) / m2x2) / (x * x * m2x2);
    return g * d / (pi * cosView);
}

} // namespace cooktorrance

template class CookTorranceBrdfModelClassic<float, 1, 1>;
template class CookTorranceBrdfModelClassic<float, 1, 0>;
template class CookTorranceBrdfModelFSchlick<float, 1, 1>;
template class CookTorranceBrdfModelFSchlick<float, 1, 0>;
template class CookTorranceBrdfModelFSchlickNormalized<float, 1, 1>;
template class CookTorranceBrdfModelFSchlickNormalized<float, 1, 0>;

} // namespace MIRAVEL::brdf
