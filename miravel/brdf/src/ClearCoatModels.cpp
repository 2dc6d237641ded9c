/*
 * Computes how much light a clear coat reflects and transmits for given light and view directions.
 * The reflection class evaluates a GGX lobe, and the transmission classes come in refracting
 * forms, which bend the directions in place, and non-refracting forms, which leave them alone. An
 * index of refraction of exactly 1 means no coat: reflection is 0 and transmission is 1.
 * Directions point away from the surface and are expected to have unit length, as is the normal.
 */
#include <miravel/brdf/ClearCoatModels.h>

#include <algorithm>
#include <cmath>

namespace MIRAVEL::brdf {

namespace {

float dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

float pow5(float x)
{
    const float x2 = x * x;
    return x2 * x2 * x;
}

// Within this cosine of the horizon the exact transmittance is 0.
constexpr float grazingCosine = 0.008f;
constexpr float invFourPi = 0.07957747f;

/// The result of refracting a direction through the coat surface.
struct Refraction {
    // When this is false the other fields are 0 and must not be divided by.
    bool refracted;
    float fresnel, cosIncident, cosTransmitted;
};

/// Refracts `d` in place through the surface with normal -m from eta1 into
/// eta2; fails, leaving `d`, under total reflection or for a direction
/// below the surface.
Refraction refractAndFresnel(const float* m, float* d, float eta1, float eta2)
{
    // The caller passes the negated normal as m, so s is negative for a direction above the
    // surface and -s is its cosine.
    const float s = dot(m, d);
    const float c = eta1 / eta2;
    // Snell's law gives the squared cosine inside the coat. From 1 into 1.5 with an incident
    // cosine of 0.5, k = 1 - 0.444 * 0.75 = 0.667; a negative k means total reflection.
    const float k = 1.0f - c * c * (1.0f - s * s);
    if (k < 0.0f)
        return { false, 0.0f, 0.0f, 0.0f };
    const float ct = std::sqrt(k);
    const float ci = -s;
    if (ci <= 0.0f)
        return { false, 0.0f, 0.0f, 0.0f };
    // The part along the surface shrinks by eta1 / eta2 and the part along the normal becomes ct.
    // The result still points to the outer side, so it can serve as a light or view direction for
    // the layer below.
    for (int i = 0; i < 3; ++i)
        d[i] = c * d[i] - (c * s + ct) * m[i];
    const auto square = [](float x) { return x * x; };
    // The unpolarized reflectance is the mean of the two polarized ones.
    const float f = 0.5f
        * (square(ct * eta1 - ci * eta2) / square(ci * eta2 + ct * eta1)
            + square(ci * eta1 - ct * eta2) / square(ct * eta2 + ci * eta1));
    return { true, f, ci, ct };
}

/// The refracting transmission without compression; 1 for ior 1.
float refractedTransmission(const float* normal, float ior, float* l, float* v)
{
    if (ior == 1.0f)
        return 1.0f;
    const float m[3] = { -normal[0], -normal[1], -normal[2] };
    // From here on l holds the refracted direction, even if the view direction then fails and the
    // result is 0.
    const Refraction light = refractAndFresnel(m, l, 1.0f, ior);
    if (!light.refracted)
        return 0.0f;
    const Refraction view = refractAndFresnel(m, v, 1.0f, ior);
    if (!view.refracted)
        return 0.0f;
    // Both crossings lose their Fresnel share, but the cosine ratio is applied for the light
    // direction only.
    return (1.0f - std::clamp(light.fresnel, 0.0f, 1.0f))
        * (1.0f - std::clamp(view.fresnel, 0.0f, 1.0f)) * light.cosIncident / light.cosTransmitted;
}

/// Schlick reflectance with F0 = 0.04.
float schlickReflectance(const float* normal, const float* d)
{
    // A direction below the surface is treated as grazing: c = 0 gives 0.96 + 0.04 = 1, hence no
    // transmission.
    const float c = std::max(dot(normal, d), 0.0f);
    return std::clamp(0.96f * pow5(1.0f - c) + 0.04f, 0.0f, 1.0f);
}

decode::FresnelVariant simpleFresnel()
{
    return decode::FresnelVariant(FresnelVariantBase::SimpleFresnel);
}

} // namespace

// Returns 1 minus the unpolarized Fresnel reflectance for a direction outside the coat.
float exactTransmittance(const float* normal, float ior, const float* d)
{
    if (ior == 1.0f)
        return 1.0f;
    const float c = dot(normal, d);
    // Full reflection is the starting value, so a direction near or below the horizon, or one with
    // negative k, transmits 0.
    float f = 1.0f;
    if (c >= grazingCosine) {
        const float k = 1.0f - (1.0f / ior) * (1.0f / ior) * (1.0f - c * c);
        if (k >= 0.0f) {
            const float ct = std::sqrt(k);
            const auto square = [](float x) { return x * x; };
            // Head-on with ior 1.5 both terms are 0.25 / 6.25 = 0.04, which gives a transmittance
            // of 0.96.
            f = 0.5f
                * (square(ct - ior * c) / square(ior * c + ct)
                    + square(c - ior * ct) / square(ior * ct + c));
        }
    }
    if (f >= 0.0f && f <= 1.0f)
        return 1.0f - f;
    // Rounding above 1 counts as full reflection. A value below 0 or a NaN fails the comparison
    // and gives 1.
    return f > 1.0f ? 0.0f : 1.0f;
}

decode::FresnelVariant SmoothClearCoat::getFresnelVariant() const
{
    return simpleFresnel();
}

decode::SpecularVariant RoughClearCoatReflectionLumf18::getModel() const
{
    return decode::SpecularVariant(SpecularVariantBase::GGX);
}

decode::BrdfModelVariant RoughClearCoatReflectionLumf18::getVariant() const
{
    return decode::BrdfModelVariant(BrdfModelVariantBase::Ross2005);
}

decode::FresnelVariant RoughClearCoatReflectionLumf18::getFresnelVariant() const
{
    return simpleFresnel();
}

// Multiplies the GGX distribution, the height-correlated masking term and Schlick's Fresnel. The
// light cosine does not appear in the denominator, so the result already includes it.
float RoughClearCoatReflectionLumf18::evaluate(
    const float* normal, float ior, float a, const float* l, const float* v) const
{
    if (ior == 1.0f)
        return 0.0f;
    const float cl = dot(normal, l);
    if (cl <= 0.0f)
        return 0.0f;
    const float cv = dot(normal, v);
    // Roughness 0 must leave here because its square is a divisor below.
    if (cv <= 0.0f || a == 0.0f)
        return 0.0f;
    float h[3] = { l[0] + v[0], l[1] + v[1], l[2] + v[2] };
    const float length = std::sqrt(dot(h, h));
    if (length != 0.0f)
        for (float& x : h)
            x /= length;
    const float ch = dot(normal, h);
    const float vh = dot(v, h);
    if (vh <= 0.0f)
        return 0.0f;
    // The head-on reflectance follows from the index: for 1.5, r = -0.2 and f0 = 0.04.
    const float r = (1.0f - ior) / (1.0f + ior);
    const float f0 = r * r;
    const float f = std::clamp(pow5(1.0f - vh) * (1.0f - f0) + f0, 0.0f, 1.0f);
    const float a2 = a * a;
    // These are the squared tangents of the view and light angles.
    const float tv = 1.0f / (cv * cv) - 1.0f;
    const float tl = 1.0f / (cl * cl) - 1.0f;
    // A tangent of 0 means that direction runs along the normal; masking is then skipped.
    const float g = tv > 0.0f && tl > 0.0f
        ? 2.0f / (std::sqrt(1.0f + a2 * tl) + std::sqrt(1.0f + a2 * tv))
        : 1.0f;
    const float ch2 = ch * ch;
    const float u = a2 / (ch2 * a2 + (1.0f - ch2));
    // At ch2 = 1 the quotient is exactly a2 / a2 = 1. Pinning it there also covers normalised
    // vectors whose product is rounded slightly above 1.
    const float du = ch2 >= 1.0f ? 1.0f : u * u;
    return invFourPi / (a2 * cv) * f * du * g;
}

decode::TransmissionVariant RefractiveCCTModel::getTransmissionModel() const
{
    return decode::TransmissionVariant(TransmissionVariantBase::RefractiveDirac);
}

decode::ClearcoatRefractionVariant RefractiveCCTModel::getTransmissionVariant() const
{
    return decode::ClearcoatRefractionVariant(
        ClearcoatRefractionVariantBase::NoSolidAngleCompression);
}

// Unlike evaluate, this leaves the direction unchanged.
float RefractiveCCTModel::transmittance(const float* normal, float ior, const float* d) const
{
    return exactTransmittance(normal, ior, d);
}

float RefractiveCCTModel::evaluate(const float* normal, float ior, float* l, float* v) const
{
    return refractedTransmission(normal, ior, l, v);
}

// Divides the shared refracting result by the squared index, so ior 1.5 scales it by 1 / 2.25. The
// directions are still refracted in place.
float RefractiveCCTModelLumf18::evaluate(const float* normal, float ior, float* l, float* v) const
{
    if (ior == 1.0f)
        return 1.0f;
    return refractedTransmission(normal, ior, l, v) / (ior * ior);
}

decode::TransmissionVariant NonRefractiveCCTModel::getTransmissionModel() const
{
    return decode::TransmissionVariant(TransmissionVariantBase::NonRefractiveDirac);
}

float NonRefractiveCCTModel::transmittance(const float* normal, float ior, const float* d) const
{
    return exactTransmittance(normal, ior, d);
}

// Multiplies one transmittance per direction. The pointers are not const because the interface is
// shared with the refracting models, but nothing is written through them here.
float NonRefractiveCCTModel::evaluate(const float* normal, float ior, float* l, float* v) const
{
    return transmittance(normal, ior, l) * transmittance(normal, ior, v);
}

decode::TransmissionVariant SimpleNonRefractiveCCTModel::getTransmissionModel() const
{
    return decode::TransmissionVariant(TransmissionVariantBase::NonRefractiveDirac);
}

decode::ClearcoatRefractionVariant SimpleNonRefractiveCCTModel::getTransmissionVariant() const
{
    return decode::ClearcoatRefractionVariant(ClearcoatRefractionVariantBase::DSPBR2020x);
}

float SimpleNonRefractiveCCTModel::transmittance(
    const float* normal, float ior, const float* d) const
{
    // The index matters only for the test against 1; the reflectance is otherwise that of F0 =
    // 0.04 for whatever index is given.
    return ior == 1.0f ? 1.0f : 1.0f - schlickReflectance(normal, d);
}

float SimpleNonRefractiveCCTModel::evaluate(
    const float* normal, float ior, float* l, float* v) const
{
    if (ior == 1.0f)
        return 1.0f;
    // Only the larger of the two reflectances is subtracted. Head-on this gives 0.96, where a
    // product of two transmittances would give 0.9216.
    return 1.0f - std::max(schlickReflectance(normal, l), schlickReflectance(normal, v));
}

} // namespace MIRAVEL::brdf
