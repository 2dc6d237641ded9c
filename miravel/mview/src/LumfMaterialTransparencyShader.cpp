#include "LumfMaterialShaderTexts.h"

namespace MIRAVEL::mview {

// The identifiers it uses come from the decoder's code (viewdata,
// ClearcoatInfo, the two shade functions, the volume's extinction basis)
// and from the generator's common fragment code (FragA, FragB, the epsilons,
// max3, fresnelSchlick, materialToRSpace).
const char* const kTransmissionOitFragmentText = R"GLSL(#line 1 4
// -- transmission_oit.fsh
// Weighted blended order-independent transparency (McGuire and Mara 2016)
// and an ordered coloured alternative, for surfaces that let light through.

#ifndef TRANSMISSION_OIT_SHADER
#error Inconsistent use of deferred transmission shader, missing define TRANSMISSION_OIT_SHADER
#endif

#ifndef VOLUMETRIC
const bool UseMcGuireWeight = true;
#endif

const float OIT_MIN_OPACITY = HALF_EPSILON;
const float OIT_MIN_WEIGHT = 0.01;

float oitMean(vec3 v)
{
    return (v.x + v.y + v.z) / 3.0;
}

// Favours near fragments with much coverage; the depth is the window depth.
float oitWeight(float netCoverage)
{
    if (!UseMcGuireWeight)
        return 1.0;
    float w = (1.0 - 0.99 * gl_FragCoord.z) * netCoverage * 10.0;
    return clamp(w * w * w, OIT_MIN_WEIGHT, 30.0);
}

// What the surface's reflection and coat leave of the transmitted light.
vec3 oitTransmissivity(viewdata vd, ClearcoatInfo cc, float cosTheta)
{
#if HAS_CLEARCOAT
    float factor = cc.f_trans_out;
#else
    float factor = 1.0;
#endif
#if defined(VOLUMETRIC)
    return vec3(factor);
#elif defined(HAS_COLORED_FRESNEL)
#ifdef PARAM_COMPENSATIONMODEL_SPECULARAMOUNT
    float specularAmount = vd.specularAmount;
#else
    float specularAmount = 1.0;
#endif
    return factor * max(vec3(0.0), vec3(1.0) - specularAmount * coloredFresnel(vd, cosTheta));
#elif defined(PARAM_SPECULARMODEL_FRESNEL) && defined(PARAM_TRANSMISSION_COLOR)
    // Without a transmission colour nothing is transmitted to scale.
    float m0 = min(max3(vd.transmission_color), 1.0);
    if (m0 > FLT_EPSILON) {
        float s = min(clamp(max3(vd.specular), 0.0, 1.0), (1.0 - m0) / vd.F0);
        float F = fresnelSchlick(cosTheta, vd.F0);
        factor *= (1.0 - s * F) / (1.0 - s * vd.F0);
    }
    return vec3(factor);
#else
    return vec3(factor);
#endif
}

void main()
{
    viewdata vd;
    ClearcoatInfo cc;
#if defined(VOLUMETRIC) && defined(DISABLE_MULTIFLUX)
    vec3 L = shade_cc_and_compute_viewdata(vd, cc);
    float alpha = 1.0;
#else
    vec4 shaded = shade_btf(vd, cc);
    vec3 L = shaded.rgb;
    float alpha = shaded.a;
#endif

#ifdef VOLUMETRIC
#if HAS_CLEARCOAT
    float cosine = normalize(cc.wo_trans).z;
#else
    float cosine = vd.V.z;
#endif
    float d = clamp(vd.distFrontToBack * cosine, 0.01, 30.0);
    vec3 tint = WeightDirectTransmission
        * (exp(-d * ExtinctionCoeffInAdaptiveBasis) * AdaptiveBasisToTargetColorSpace);
    alpha = 1.0;
#elif defined(PARAM_TRANSMISSION_COLOR)
    vec3 tint = vd.transmission_color;
#else
    vec3 tint = vec3(0.0);
#endif

    vec3 t = tint * oitTransmissivity(vd, cc, vd.V.z);
#if HAS_CLEARCOAT && defined(CLEARCOAT_COLOR)
    t *= cc.cc_color;
#endif
    t = materialToRSpace(t);

#ifdef ORDERED_COLORED_TRANSPARENCY
    vec3 transmission = vec3(1.0) - alpha * max(vec3(0.0), vec3(1.0) - t);
    float meanTransmission = oitMean(transmission);
    if (!gl_FrontFacing && meanTransmission > HALF_EPSILON)
        L *= transmission / meanTransmission;
    FragA = vec4(L * alpha, meanTransmission);
    FragB = vec4(transmission, 1.0);
#else
    float netCoverage = alpha * max(OIT_MIN_OPACITY, 1.0 - oitMean(t));
    FragA = vec4(L * alpha, netCoverage) * oitWeight(netCoverage);
    FragB = vec4(alpha * max(vec3(OIT_MIN_OPACITY), vec3(1.0) - t), 1.0);
#endif
}
)GLSL";

} // namespace MIRAVEL::mview
