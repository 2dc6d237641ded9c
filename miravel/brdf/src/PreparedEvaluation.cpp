/*
 * Splits the evaluation of GGX and Ward reflection into a part fixed by normal, rotation and
 * directions and a part that depends on the lobe. The prepare functions write cosines, projections
 * and factors into a flat float array, which the evaluators combine with lobe parameters, so many
 * lobes can be tried on one prepared sample. Entry positions depend on the form, so preparation
 * and evaluation must be given the same form. For Ward, the diffuse and Schlick entries exist only
 * once completeWardComponents has run on prepared data.
 */
#include <miravel/brdf/FresnelTerms.h>
#include <miravel/brdf/GGXTerms.h>
#include <miravel/brdf/PreparedEvaluation.h>
#include <miravel/brdf/WardTerms.h>

#include <algorithm>
#include <cmath>

namespace MIRAVEL::brdf::prepared {

namespace {

using ggx::Vector;

float pow5(float x)
{
    const float x2 = x * x;
    return x2 * x2 * x;
}

// GGX layout entries.
namespace gi {
constexpr int diffuse = 0, gate = 1, cosView = 2, cosLight = 3, cosHalf2 = 4, schlick = 5;
}
namespace ga {
constexpr int diffuse = 0, gate = 1, schlick = 2, cosHalf2 = 3, th2 = 4, bh2 = 5, tv2 = 6, bv2 = 7,
              tl2 = 8, bl2 = 9, cosView = 10, cosLight = 11;
}

// Gives the lobe without 1/pi, the scale and the remaining cosine, which sit in the gate. With
// width 0.5 and all cosines 1, the height-correlated branch gives 1 / (2 * 0.25) = 2 and the
// separable one 1 / (4 * 0.25) = 1; their gates, 0.5 / pi and 1 / pi times scale, make both
// results equal.
float ggxLobeValue(const GgxForm& form, const float* widths, const float* data)
{
    if (!form.anisotropic) {
        const float a2 = widths[0] * widths[0];
        const float nh2 = data[gi::cosHalf2];
        const float nv = data[gi::cosView];
        const float nl = data[gi::cosLight];
        const float d = (1.0f - nh2) / a2 + nh2;
        const float distribution = 1.0f / (d * d);
        if (form.heightCorrelated) {
            // Squared tangents of the view and light angles. The clamp catches cosines that
            // rounding has pushed above 1; a light cosine of 0 makes dl infinite and the quotient
            // 0.
            const float dv = std::max(1.0f / (nv * nv) - 1.0f, 0.0f);
            const float dl = std::max(1.0f / (nl * nl) - 1.0f, 0.0f);
            return distribution / ((std::sqrt(dv * a2 + 1.0f) + std::sqrt(dl * a2 + 1.0f)) * a2);
        }
        return distribution
            / ((std::sqrt((1.0f - a2) * nv * nv + a2) + nv)
                * (std::sqrt((1.0f - a2) * nl * nl + a2) + nl) * a2);
    }
    const float ax = widths[0];
    const float ay = widths[1];
    const float ax2 = ax * ax;
    const float ay2 = ay * ay;
    const float nv = data[ga::cosView];
    const float nl = data[ga::cosLight];
    const float d = data[ga::th2] / ax2 + data[ga::bh2] / ay2 + data[ga::cosHalf2];
    const float q = 1.0f / (d * d);
    if (form.heightCorrelated) {
        const auto projected = [&](float t2, float b2, float cosine) {
            // Squared width along the direction's azimuth. A direction along the normal would give
            // 0 / 0; its tangent is 0, so the 1 has no effect.
            return cosine >= 1.0f ? 1.0f : (ax2 * t2 + ay2 * b2) / (1.0f - cosine * cosine);
        };
        const float dv = std::max(1.0f / (nv * nv) - 1.0f, 0.0f);
        const float dl = std::max(1.0f / (nl * nl) - 1.0f, 0.0f);
        const float pv = projected(data[ga::tv2], data[ga::bv2], nv);
        const float pl = projected(data[ga::tl2], data[ga::bl2], nl);
        return q / ((std::sqrt(dv * pv + 1.0f) + std::sqrt(dl * pl + 1.0f)) * ax * ay);
    }
    return q
        / ((std::sqrt(ay2 * data[ga::bv2] + ax2 * data[ga::tv2] + nv * nv) + nv)
            * (std::sqrt(ay2 * data[ga::bl2] + ax2 * data[ga::tl2] + nl * nl) + nl) * ax * ay);
}

// Ward layout entries.
namespace wi {
constexpr int normalization = 0, exponent = 1, cosLight = 2, cosHalfView = 3, diffuse = 4,
              schlick = 5;
}
namespace wa {
constexpr int cos2 = 0, sin2 = 1, sinCos = 2, normalization = 3, cosLight = 4, x = 5, y = 6,
              cosHalfView = 7, diffuse = 8, schlick = 9;
}

} // namespace

void prepareGgx(const GgxForm& form, bool component, const float* normal, float phi, float scale,
    const float* light, const float* view, float* data)
{
    const Vector n = ggx::load(normal);
    const Vector l = ggx::load(light);
    const Vector v = ggx::load(view);
    const float nl = std::max(ggx::dot(n, l), 0.0f);
    const float nv = ggx::dot(n, v);
    const float diffuse = nl * ggx::invPi * scale;
    const int gate = form.anisotropic ? ga::gate : gi::gate;
    const int schlick = form.anisotropic ? ga::schlick : gi::schlick;
    data[form.anisotropic ? ga::diffuse : gi::diffuse] = diffuse;
    data[form.anisotropic ? ga::cosLight : gi::cosLight] = nl;
    data[form.anisotropic ? ga::cosView : gi::cosView] = nv;

    const Vector h = ggx::halfVector(l, v);
    const float nh = ggx::dot(n, h);
    const float vh = ggx::dot(v, h);
    // A zero gate marks a configuration without specular part. The entries left unwritten here
    // must not be read, so the evaluators test the gate first. ggxComponents reads the Schlick
    // entry regardless of the gate and therefore needs data prepared with component set.
    if (nv < ggx::horizon || nh < ggx::horizon || vh < 0.0f) {
        data[gate] = 0.0f;
        if (component)
            data[schlick] = 0.0f;
        return;
    }
    // The height-correlated form keeps 1 / (2 nv) because the light cosine has cancelled; the
    // separable form has both cosines in its denominators and keeps nl / pi.
    data[gate] = form.heightCorrelated ? 0.5f / nv * ggx::invPi * scale : diffuse;
    data[schlick] = pow5(1.0f - vh);
    data[form.anisotropic ? ga::cosHalf2 : gi::cosHalf2] = nh * nh;
    if (form.anisotropic) {
        const ggx::TangentFrame frame = ggx::buildTangentFrame(n, phi);
        const auto square = [](float x) { return x * x; };
        data[ga::th2] = square(ggx::dot(frame.t, h));
        data[ga::bh2] = square(ggx::dot(frame.b, h));
        data[ga::tv2] = square(ggx::dot(frame.t, v));
        data[ga::bv2] = square(ggx::dot(frame.b, v));
        data[ga::tl2] = square(ggx::dot(frame.t, l));
        data[ga::bl2] = square(ggx::dot(frame.b, l));
    }
}

float ggxSpecular(const GgxForm& form, const float* lobe, const float* data)
{
    const float gate = data[form.anisotropic ? ga::gate : gi::gate];
    if (gate == 0.0f)
        return 0.0f;
    const int widths = form.anisotropic ? 2 : 1;
    if (form.lobes <= 1)
        return ggxLobeValue(form, lobe, data) * gate;
    float sum = 0.0f;
    for (int k = 0; k < form.lobes; ++k) {
        // Each lobe stores its widths followed by its weight, so two isotropic lobes read width,
        // weight, width, weight. The weights are not normalised here.
        const float* entries = lobe + k * (widths + 1);
        const float weight = entries[widths];
        if (weight > 0.0f)
            sum += weight * ggxLobeValue(form, entries, data);
    }
    return sum * gate;
}

void ggxComponents(const GgxForm& form, const float* lobe, const float* data, float* result)
{
    result[0] = data[form.anisotropic ? ga::diffuse : gi::diffuse];
    result[1] = ggxSpecular(form, lobe, data);
    result[2] = data[form.anisotropic ? ga::schlick : gi::schlick];
}

float ggxNormalizedPrepared(const GgxForm& form, float diffuse, float specular, const float* lobe,
    float f0, const float* data)
{
    float specularPart = 0.0f;
    if (data[form.anisotropic ? ga::gate : gi::gate] != 0.0f) {
        const float weight = data[form.anisotropic ? ga::schlick : gi::schlick];
        // Schlick's interpolation from f0 to 1: f0 = 0.04 and weight 0.5 give 0.52.
        const float f = std::clamp((1.0f - f0) * weight + f0, 0.0f, 1.0f);
        specularPart = ggxSpecular(form, lobe, data) * fresnelterm::normalizedByF0(f, f0);
    }
    return specular * specularPart + diffuse * data[form.anisotropic ? ga::diffuse : gi::diffuse];
}

void prepareWard(int form, float factor, const float* normal, float phi, float scale,
    const float* light, const float* view, float* data)
{
    const Vector n = ggx::load(normal);
    const Vector l = ggx::load(light);
    const Vector v = ggx::load(view);
    const Vector H { l.x + v.x, l.y + v.y, l.z + v.z };
    const float d = ggx::dot(n, H);
    // The slopes below divide by d. With the half vector at or below the horizon, normalisation
    // and light cosine become 0, which removes both the specular and the diffuse part.
    if (d <= 0.0f) {
        std::fill(data, data + (form == 0 ? 3 : wardAnisotropicFloats), 0.0f);
        return;
    }
    const float nl = std::max(ggx::dot(n, l), 0.0f);
    const float vh = std::max(ggx::dot(v, ggx::normalized(H)), 0.0f);
    if (form == 0) {
        data[wi::normalization] = factor * scale * ggx::invPi;
        // Minus the squared tangent of the half angle, found without normalising H: at 45 degrees
        // the quotient is 2 and the entry -1.
        data[wi::exponent] = 1.0f - ggx::dot(H, H) / (d * d);
        data[wi::cosLight] = nl * scale;
        data[wi::cosHalfView] = vh;
        return;
    }
    const float c = std::cos(phi);
    const float s = std::sin(phi);
    const Vector t0 = ggx::normalized({ n.z, 0.0f, -n.x });
    const Vector b0 = ggx::normalized(ggx::cross(n, t0));
    // The rotation enters only through these products; x and y stay in the unrotated frame, so a
    // new phi needs a new preparation.
    data[wa::cos2] = c * c;
    data[wa::sin2] = s * s;
    data[wa::sinCos] = s * c;
    data[wa::normalization] = factor * scale * ggx::invPi;
    data[wa::cosLight] = nl * scale;
    data[wa::x] = ggx::dot(t0, H) / d;
    data[wa::y] = ggx::dot(b0, H) / d;
    data[wa::cosHalfView] = vh;
}

// Must run after prepareWard, whose cosLight and cosHalfView it reads. The scale is already part
// of cosLight and must not be applied again.
void completeWardComponents(int form, bool fresnel, float* data)
{
    if (form == 0) {
        data[wi::diffuse] = data[wi::cosLight] * ggx::invPi;
        data[wi::schlick] = fresnel ? pow5(1.0f - data[wi::cosHalfView]) : 0.0f;
    } else {
        data[wa::diffuse] = data[wa::cosLight] * ggx::invPi;
        data[wa::schlick] = fresnel ? pow5(1.0f - data[wa::cosHalfView]) : 0.0f;
    }
}

float wardSpecular(int form, const float* lobe, const float* data)
{
    if (form == 0) {
        // A zero width gives c = 0 and a result of 0 instead of a division by zero. Width 0.5 at
        // exponent -1 gives 4 * exp(-4) times the normalisation.
        const float a2 = lobe[0] * lobe[0];
        const float c = a2 > 0.0f ? 1.0f / a2 : 0.0f;
        return std::exp(c * data[wi::exponent]) * c * data[wi::normalization];
    }
    // The cross term of the covariance form counts, as in the ordinary
    // evaluation: the quadratic form needs only cos^2, sin^2 and sin cos.
    const ward::InverseSlopes m
        = ward::inverseSlopesRotated(form, lobe, data[wa::cos2], data[wa::sin2], data[wa::sinCos]);
    // Written as a negation so that a NaN area also ends here.
    if (!(m.area > 0.0f))
        return 0.0f;
    const float x = data[wa::x];
    const float y = data[wa::y];
    const float q = m.xx * x * x + 2.0f * m.xy * x * y + m.yy * y * y;
    return std::exp(-q) / m.area * data[wa::normalization];
}

float wardDiffuse(int form, const float* data)
{
    return data[form == 0 ? wi::cosLight : wa::cosLight] * ggx::invPi;
}

float wardCosHalfView(int form, const float* data)
{
    return data[form == 0 ? wi::cosHalfView : wa::cosHalfView];
}

// Valid only after completeWardComponents has filled the entry.
float wardSchlickWeight(int form, const float* data)
{
    return data[form == 0 ? wi::schlick : wa::schlick];
}

} // namespace MIRAVEL::brdf::prepared
