#line 1 2 // -- svbrdf_glsl_lumf
// The SVBRDF material model: per-texel parameters from the packed parameter
// texture (through the generated PARAM_ macros and readBrdfParams), the
// view set-up of one fragment, the reflected radiance of explicit lights and
// the approximation for prefiltered environment maps, for every supported
// lobe family. The common material fragment shader follows this text.

// Legacy model numbers compared with MODEL; newer paths use MODEL_IS_*.
#define Phong75 0
#define BlinnPhong77 1
#define PhongNormalized 2
#define BlinnPhongNormalized 3
#define PhongCosineLobe93 4
#define BlinnPhongNormalizedVRay 5
#define IsotropicWard92 6
#define IsotropicWardDuer06 7
#define IsotropicWardBalanced10 8
#define IsotropicWardVRay 9
#define AnisotropicWard92 10
#define AnisotropicWardDuer06 11
#define AnisotropicWardBalanced10 12
#define AnisotropicWardVRay 13
#define BlinnPhongCosineLobeLike 14
#define BlinnPhongNormalizedAS 15
#define AnisotropicBlinnPhongNormalizedAS 16

#define SM_None 0
#define SM_PTM 1
#define SM_CosLobes 2
#define SM_Explicit_5x5_Diffuse 3
#define SM_Explicit_5x5_Color 4
#define SMDiffuseClamp 0.002
#define EP_EPSILON 1e-5

#ifndef MODEL
#define MODEL -1
#endif
#ifndef SHADOWMODEL
#define SHADOWMODEL SM_None
#endif
#ifndef GLOBAL_CHROMA
#define GLOBAL_CHROMA 0
#endif
#ifndef MODEL_IS_GGX_BASED
#define MODEL_IS_GGX_BASED 0
#endif
#ifndef MODEL_IS_WARD_BASED
#define MODEL_IS_WARD_BASED 0
#endif
#ifndef MODEL_IS_COOKTORRANCE_BASED
#define MODEL_IS_COOKTORRANCE_BASED 0
#endif
#ifndef MODEL_IS_PHONG_BASED
#define MODEL_IS_PHONG_BASED 0
#endif
#ifndef MODEL_IS_BLINNPHONG_BASED
#define MODEL_IS_BLINNPHONG_BASED 0
#endif
#ifndef MODEL_IS_ENERGY_PRESERVING
#define MODEL_IS_ENERGY_PRESERVING 0
#endif
#ifndef MODEL_IS_WARD_BALANCED
#define MODEL_IS_WARD_BALANCED 0
#endif
#ifndef NUM_GAUSSIAN_PARAMS
#define NUM_GAUSSIAN_PARAMS 0
#endif
#ifndef NUM_GAUSSIANS
#define NUM_GAUSSIANS 0
#endif
#ifndef NUM_GAUSSIAN_THETA_ANGLES
#define NUM_GAUSSIAN_THETA_ANGLES 0
#endif
#ifndef NUM_INTEGRAL_THETA_ANGLES
#define NUM_INTEGRAL_THETA_ANGLES 0
#endif

#ifdef HAS_COLORED_FRESNEL
#define INTEGRAL_SCALE_AND_BIAS
#endif
#if (defined(USE_PREFILTERED_GAUSS_ENVMAPS) || defined(FORCE_USING_GAUSSIAN2_APPROX)) \
    && !defined(OLD_GAUSSIAN_MODEL)
#define USE_GAUSSIAN2_MODEL
#endif
#if MODEL_IS_GGX_BASED
#if MODEL_IS_ENERGY_PRESERVING
#define GGX_SMITH_G 0
#else
#define GGX_SMITH_G 1
#endif
#endif
#ifdef HAS_SHEEN
#define SHEEN_PRECOMPUTE_VIEWDATA
#endif
#if defined(OLD_GAUSSIAN_MODEL) || defined(USE_GAUSSIAN2_MODEL)
#define SVBRDF_HAS_GAUSSIAN_LOBES
#endif
#if !(defined(USE_PREFILTERED_DIFFUSE_ENVMAP) && defined(USE_PREFILTERED_GAUSS_ENVMAPS)) \
    || SHADOWMODEL != SM_None
#define SVBRDF_EXPLICIT_LIGHTS
#endif

// Combinations without shading code.
#if MODEL_IS_PHONG_BASED && defined(IS_ANISOTROPIC)
#error Anisotropic Phong BRDF not supported.
#endif
#if MODEL_IS_COOKTORRANCE_BASED && defined(IS_ANISOTROPIC)
#error Anisotropic Cook-Torrance BRDF not supported.
#endif
#if defined(HAS_COLORED_FRESNEL) && defined(OLD_GAUSSIAN_MODEL)
#error colored Fresnel not supported for old Gaussian model
#endif
#if defined(HAS_SHEEN) && defined(USE_PREFILTERED_GAUSS_ENVMAPS)
#error Sheen not implemented for Gaussian high-gloss representation yet, use directional light approximation instead.
#endif
#if MODEL_IS_WARD_BASED && defined(HAS_COLORED_FRESNEL)
#error Unsupported config: Ward Brdf with colored Fresnel
#endif
#if defined(HAS_NORMALIZED_FRESNEL) && !defined(HAS_COLORED_FRESNEL) \
    && !defined(PARAM_SPECULARMODEL_FRESNEL)
#error Inconsistent shader settings, specular color should be divided by Fresnel but the latter is not available
#endif
#ifdef SVBRDF_HAS_GAUSSIAN_LOBES
#if !(NUM_GAUSSIAN_PARAMS == 4 || NUM_GAUSSIAN_PARAMS == 2 \
    || (NUM_GAUSSIAN_PARAMS == 0 && NUM_INTEGRAL_THETA_ANGLES == 0))
#error invalid value for NUM_GAUSSIAN_PARAMS (or NUM_INTEGRAL_THETA_ANGLES)
#endif
#endif
uniform sampler2DArray svbrdfTex;
uniform float normalExaggeration;
uniform vec2 textureSize;
#if GLOBAL_CHROMA
uniform float diffuseColor[3];
uniform float specularColor[3];
#endif
#ifdef USE_PREFILTERED_DIFFUSE_ENVMAP
uniform samplerCube env_diffuse;
#endif
#if SHADOWMODEL == SM_Explicit_5x5_Diffuse || SHADOWMODEL == SM_Explicit_5x5_Color
uniform sampler2D shadowTex;
#elif SHADOWMODEL == SM_PTM || SHADOWMODEL == SM_CosLobes
uniform sampler2DArray shadowTex;
#endif
#ifdef HAS_SHEEN
uniform sampler2D sheenETex;
#endif
#if defined(SVBRDF_HAS_GAUSSIAN_LOBES) && NUM_GAUSSIAN_PARAMS != 0
uniform sampler2DArray gaussianTex;
uniform vec4 gaussian_thetas;
#endif

struct viewdata {
    vec3 n;
    vec3 t;
    vec3 b;
    vec3 V;
    vec3 diffuse;
    vec3 specular;
#ifndef OLD_GAUSSIAN_MODEL
#ifdef IS_ANISOTROPIC
#if MODEL_IS_WARD_BASED && !defined(USE_GAUSSIAN2_MODEL)
    mat2 varAdjugate;
    float detVar;
#else
    vec2 speclobe;
#ifdef PARAM_SPECULARMODEL_ANISOROT
    float cosRotAngle;
    float sinRotAngle;
#endif
#endif
#else
    float speclobe;
#endif
#endif
#if defined(PARAM_SPECULARMODEL_FRESNEL) && !defined(HAS_COLORED_FRESNEL)
    float F0;
#endif
#ifdef PARAM_COMPENSATIONMODEL_SPECULARAMOUNT
    float specularAmount;
#endif
#ifndef USE_PREFILTERED_GAUSS_ENVMAPS
    float invSpecNormFactor;
#endif
#if SHADOWMODEL == SM_PTM
    vec3 ptm_coeffs1;
    vec3 ptm_coeffs2;
#elif SHADOWMODEL == SM_CosLobes
    vec4 lobe_params1;
    vec4 lobe_params2;
#elif SHADOWMODEL == SM_Explicit_5x5_Diffuse || SHADOWMODEL == SM_Explicit_5x5_Color
    vec2 shadow_pix;
#endif
#ifdef SVBRDF_HAS_GAUSSIAN_LOBES
#if NUM_GAUSSIAN_PARAMS == 4
    vec4 gaussian_lobes[NUM_GAUSSIANS * NUM_GAUSSIAN_THETA_ANGLES];
#if NUM_INTEGRAL_THETA_ANGLES > 0
    vec2 reflect_integral;
    vec2 offset_integral;
#endif
#elif NUM_GAUSSIAN_PARAMS == 2
    vec2 gaussian_lobes[NUM_GAUSSIAN_THETA_ANGLES];
#if NUM_INTEGRAL_THETA_ANGLES > 0
    float reflect_integral;
    float offset_integral;
#endif
#else
    float gaussian_lobe;
#endif
#endif
#ifdef HAS_ALPHA
    float alpha;
#endif
#ifdef PARAM_TRANSMISSION_COLOR
    vec3 transmission_color;
#endif
#ifdef PARAM_COATING_INTERNALREFLAMOUNT
    float coating_internal_reflection_amount;
#endif
#ifdef HAS_SHEEN
    vec3 sheen_color;
    float sheen_roughness;
#ifdef SHEEN_PRECOMPUTE_VIEWDATA
    float sheen_visV;
    float sheen_invNormFactor;
    float sheen_albedoScaling;
#endif
#endif
};

// --- lobe helpers -------------------------------------------------------------

// The isotropic roughness a of the lobe (the geometric mean of both axes).
float isotropicRoughness(viewdata vd)
{
#if defined(OLD_GAUSSIAN_MODEL)
    return 1.0;
#elif defined(IS_ANISOTROPIC)
#if MODEL_IS_WARD_BASED && !defined(USE_GAUSSIAN2_MODEL)
    return sqrt(sqrt(max(vd.detVar, FLT_MIN)));
#else
    return sqrt(max(vd.speclobe.x * vd.speclobe.y, FLT_MIN));
#endif
#else
    return vd.speclobe;
#endif
}

// Tangent-space direction into the lobe's rotated frame.
vec3 toLobeFrame(viewdata vd, vec3 d)
{
#if defined(IS_ANISOTROPIC) && defined(PARAM_SPECULARMODEL_ANISOROT) \
    && !(MODEL_IS_WARD_BASED && !defined(USE_GAUSSIAN2_MODEL)) && !defined(OLD_GAUSSIAN_MODEL)
    float c = vd.cosRotAngle;
    float s = vd.sinRotAngle;
    return vec3(c * d.x + s * d.y, -s * d.x + c * d.y, d.z);
#else
    return d;
#endif
}

// --- energy preservation ------------------------------------------------------

#if MODEL_IS_ENERGY_PRESERVING
float ep_albedo(float c, float a)
{
    return 1.0
        - 1.4594 * a * c * (-0.20277 + a * (2.772 + a * (-2.6175 + 0.73343 * a)))
        * (3.09507 + c * (-9.11369 + c * (15.8884 + c * (-13.70343 + 4.51786 * c))));
}
float ep_avg_albedo(float a)
{
    return 1.0 + a * (-0.113 + a * (-1.8695 + a * (2.2268 - 0.83397 * a)));
}
float ep_fresnel_albedo(float F0, float s)
{
    return s * (0.047619 + 0.952381 * F0);
}
float ep_diffuse_albedo(float c, float a, float F0)
{
    return mix(F0 + (1.0 - F0) * pow(1.0 - c, 5.0), 0.04762 + 0.95238 * F0, 1.0 - pow(1.0 - a, 5.0));
}
float ep_diffuse_avg_albedo(float a, float F0)
{
    return max(0.0, F0 + (-0.33263 * a - 0.072359) * (1.0 - F0) * F0);
}
float evalC1(float cosL, float cosV, float a)
{
    float c = clamp(1.0 - ep_albedo(cosV, a), 0.0, 1.0) * clamp(1.0 - ep_albedo(cosL, a), 0.0, 1.0)
        / (1.0 - min(ep_avg_albedo(a), 1.0)) / M_PI;
    return max(c, 0.0);
}
float evalC2(float F0, float s, float m)
{
    float Fa = min(ep_fresnel_albedo(F0, s), 1.0);
    return Fa * Fa * (1.0 - m) / (1.0 - Fa * m);
}
float evalB(float cosL, float cosV, float a, float F0)
{
    float denominator = max(0.0, 1.0 - ep_diffuse_avg_albedo(a, F0));
    if (denominator < EP_EPSILON)
        return 0.0;
    return max(0.0, 1.0 - ep_diffuse_albedo(cosV, a, F0))
        * max(0.0, 1.0 - ep_diffuse_albedo(cosL, a, F0)) / denominator;
}
float specularAmountOf(viewdata vd)
{
#ifdef PARAM_COMPENSATIONMODEL_SPECULARAMOUNT
    return vd.specularAmount;
#else
    return 1.0;
#endif
}
float getDiffusePreservation(viewdata vd, float cosL)
{
    return mix(1.0, evalB(vd.V.z, cosL, isotropicRoughness(vd), max3(vd.specular)),
        specularAmountOf(vd));
}
#endif

// --- sheen --------------------------------------------------------------------

#ifdef HAS_SHEEN
float sheenE(float r, float c)
{
    return texture(sheenETex, vec2(r, c)).r;
}
float sheenAlbedoScalingApprox(float r, vec3 color, float cosV)
{
    return 1.0 - max3(color) * sheenE(r, cosV);
}
float sheenL(float x, float r)
{
    float lambda = sqr(1.0 - r);
    vec3 P = mix(vec3(21.5473, 3.82987, 0.19823), vec3(25.3245, 3.32435, 0.16801), lambda);
    vec2 Q = mix(vec2(-1.97760, -4.32054), vec2(-1.27393, -4.85967), lambda);
    return P.x / (1.0 + P.y * pow(x, P.z)) + Q.x * x + Q.y;
}
float sheenLambda(float c, float r)
{
    return exp(c < 0.5 ? sheenL(c, r) : 2.0 * sheenL(0.5, r) - sheenL(1.0 - c, r));
}
float sheenD(float cosH, float r)
{
    float invR = 1.0 / r;
    return (2.0 + invR) * pow(max(1.0 - cosH * cosH, 0.0), 0.5 * invR) / (2.0 * M_PI);
}
// The smaller of the view and light albedo scalings; the result path uses
// the view term only.
float sheenAlbedoScalingMin(viewdata vd, float cosL)
{
    return min(vd.sheen_albedoScaling,
        sheenAlbedoScalingApprox(vd.sheen_roughness, vd.sheen_color, cosL));
}
float sheenLobe(viewdata vd, vec3 L, float factor, float lightSolidAngle)
{
    vec3 H = normalize(vd.V + L);
    float visibility = 1.0
        / ((1.0 + sheenLambda(vd.V.z, vd.sheen_roughness) + sheenLambda(L.z, vd.sheen_roughness))
            * 4.0 * max(vd.V.z, 1e-6));
    return min(sheenD(H.z, vd.sheen_roughness) * visibility * factor,
        1.0 / max(lightSolidAngle, FLT_MIN));
}
#endif

// --- Fresnel ------------------------------------------------------------------

// The scalar Fresnel factor at the cosine c between view and half vector.
float scalarFresnel(viewdata vd, float c)
{
#if defined(HAS_COLORED_FRESNEL)
    return 1.0;
#elif defined(PARAM_SPECULARMODEL_FRESNEL)
#ifdef HAS_FRESNEL_SCHLICK
    return fresnelSchlick(c, vd.F0);
#else
    vec3 T;
    float R;
    refractionDirAndRefl(vec3(sqrt(max(0.0, 1.0 - c * c)), 0.0, c), 1.0, vd.F0, T, R);
    return R;
#endif
#else
    return 1.0;
#endif
}

#ifdef HAS_COLORED_FRESNEL
// Per channel Schlick of the specular colour in render space.
vec3 coloredFresnel(viewdata vd, float c)
{
    vec3 F0 = materialToRSpace(vd.specular);
    return clamp(F0 + (vec3(1.0) - F0) * pow(1.0 - clamp(c, 0.0, 1.0), 5.0), 0.0, 1.0);
}
#endif

// --- specular terms -----------------------------------------------------------

#if MODEL_IS_WARD_BASED
// Ward's normalisation, weighted by dot(N, L).
float wardNormalization(vec3 V, vec3 L, vec3 H)
{
    float cosL = L.z;
    float cosV = V.z;
#if MODEL_IS_WARD_BALANCED
    vec3 Hn = normalize(H);
    float cosThetaD = max(dot(V, Hn), 0.0);
    float square = sqr(cosThetaD * Hn.z * Hn.z);
    return square > FLT_MIN ? 0.25 * cosL / square : 0.25 / max(cosThetaD, FLT_MIN);
#elif MODEL == IsotropicWardVRay || MODEL == AnisotropicWardVRay
    return 0.25 / max(cosL, max(1e-6, cosV));
#elif MODEL == IsotropicWardDuer06 || MODEL == AnisotropicWardDuer06
    return 0.25 / max(0.1, cosV);
#else
    return 0.25 * sqrt(cosL / max(0.1, cosV));
#endif
}
#endif

#if MODEL_IS_GGX_BASED && !defined(OLD_GAUSSIAN_MODEL)
float ggxProjectedRoughnessSqr(vec2 a, vec3 O)
{
    float xy = O.x * O.x + O.y * O.y;
    return xy > FLT_MIN ? (O.x * O.x * a.x * a.x + O.y * O.y * a.y * a.y) / xy
                        : 0.5 * (a.x * a.x + a.y * a.y);
}
float ggxInvSmithG1(float cosO, float alphaSqr)
{
    return cosO + sqrt(mix(cosO * cosO, 1.0, alphaSqr));
}
float ggxHalvedSmith(float cosO, float alphaSqr)
{
    if (alphaSqr <= FLT_MIN || cosO >= 1.0)
        return 0.5;
    return cosO / ggxInvSmithG1(cosO, alphaSqr);
}
// The lobe's roughness squared towards direction O.
float ggxAlphaSqr(viewdata vd, vec3 O)
{
#ifdef IS_ANISOTROPIC
    return ggxProjectedRoughnessSqr(vd.speclobe, toLobeFrame(vd, O));
#else
    return vd.speclobe * vd.speclobe;
#endif
}
// The distribution divided by its value at the normal.
float ggxD(viewdata vd, vec3 H)
{
#ifdef IS_ANISOTROPIC
    vec3 h = toLobeFrame(vd, H);
    vec2 a = max(vd.speclobe, vec2(FLT_EPSILON));
    float d = sqr(h.x / a.x) + sqr(h.y / a.y) + h.z * h.z;
    return d > FLT_EPSILON ? 1.0 / (d * d) : 1.0;
#else
    return ggxTrowbridgeReitzIso(H.z, vd.speclobe * vd.speclobe);
#endif
}
#endif

#if (MODEL_IS_BLINNPHONG_BASED || MODEL_IS_PHONG_BASED) && !defined(OLD_GAUSSIAN_MODEL)
float phongExponent(float lobe)
{
#if MODEL == BlinnPhong77 || MODEL == Phong75
    return lobe;
#else
    return exp2(lobe);
#endif
}
#endif

#ifdef SVBRDF_EXPLICIT_LIGHTS
#ifndef USE_PREFILTERED_GAUSS_ENVMAPS
float specularAntialiasing(vec3 V, vec3 L, float lightSolidAngle)
{
    vec3 R = reflect(-L, vec3(0.0, 0.0, 1.0));
    float c = max(dot(V, R), FLT_EPSILON);
    return exp(-M_PI_2 * (1.0 - c * c) / (c * c * max(lightSolidAngle, FLT_MIN)));
}

#ifdef SVBRDF_HAS_GAUSSIAN_LOBES
// A normalised spherical Gaussian of the angle between L and `centre`.
float gaussianLobe(vec3 centre, vec3 L, float sigma, float scale)
{
    float angle = acos(clamp(dot(normalize(centre), L), -1.0, 1.0));
    return scale * exp(-0.5 * sqr(angle / max(sigma, 1e-4))) / max(gaussIntegral(sigma), FLT_MIN);
}
#endif

// (term with Fresnel, term without) for light L, both times dot(N, L) and
// factor, limited to what a light of lightSolidAngle can give.
vec2 dotNLAndFactorMultipliedSpecularTerm(
    viewdata vd, vec3 L, float factor, float lightSolidAngle)
{
    vec3 V = vd.V;
    float cosL = max(L.z, 0.0);
    float cosV = max(V.z, 0.0);
    vec3 H = V + L;
    vec3 Hn = safeNormalize(H, vec3(0.0, 0.0, 1.0));
    float cosVH = clamp(dot(V, Hn), 0.0, 1.0);
    float limit = 1.0 / max(lightSolidAngle, FLT_MIN);
#if defined(OLD_GAUSSIAN_MODEL)
    // Lobes around the mirror direction, interpolated between the two
    // measured view angles around theta.
    float theta = acos(clamp(V.z, 0.0, 1.0));
    vec3 R = reflect(-V, vec3(0.0, 0.0, 1.0));
    vec3 x;
    vec3 y;
    alignedLocalSys(R, vec3(1.0, 0.0, 0.0), x, y);
    float term = 0.0;
#if NUM_GAUSSIAN_PARAMS == 4 && NUM_GAUSSIAN_THETA_ANGLES > 0
    float first = gaussian_thetas[0];
    float last = gaussian_thetas[NUM_GAUSSIAN_THETA_ANGLES - 1];
    theta = clamp(theta, first, last);
    int a0 = 0;
    for (int a = 0; a + 1 < NUM_GAUSSIAN_THETA_ANGLES; ++a)
        if (theta >= gaussian_thetas[a])
            a0 = a;
    int a1 = min(a0 + 1, NUM_GAUSSIAN_THETA_ANGLES - 1);
    float span = gaussian_thetas[a1] - gaussian_thetas[a0];
    float w = span > 0.0 ? (theta - gaussian_thetas[a0]) / span : 0.0;
    for (int g = 0; g < NUM_GAUSSIANS; ++g) {
        vec4 p = mix(vd.gaussian_lobes[a0 * NUM_GAUSSIANS + g],
            vd.gaussian_lobes[a1 * NUM_GAUSSIANS + g], w);
        vec3 centre = p.x * x + p.y * y + sqrt(max(0.0, 1.0 - p.x * p.x - p.y * p.y)) * R;
        term += gaussianLobe(centre, L, p.z, p.w);
    }
#endif
    term = min(factor * cosL * term, limit);
    return vec2(term * scalarFresnel(vd, cosVH), term);
#elif defined(FORCE_USING_GAUSSIAN2_APPROX)
    // Spherical Gaussians around the mirror direction.
    vec3 R = reflect(-V, vec3(0.0, 0.0, 1.0));
    float sum = 0.0;
    float weights = 0.0;
#if NUM_GAUSSIAN_PARAMS == 2
    for (int a = 0; a < NUM_GAUSSIAN_THETA_ANGLES; ++a) {
        vec2 p = vd.gaussian_lobes[a];
        sum += p.y * gaussianLobe(R, L, p.x, 1.0);
        weights += p.y;
    }
#elif NUM_GAUSSIAN_PARAMS == 4
    for (int k = 0; k < NUM_GAUSSIANS * NUM_GAUSSIAN_THETA_ANGLES; ++k) {
        vec4 p = vd.gaussian_lobes[k];
#if FORCE_USING_GAUSSIAN2_APPROX == 1
        float sigma = MODEL_IS_GGX_BASED != 0 ? 0.5 * (p.x + p.y) : sqrt(cosVH) * p.x;
#else
        float sigma = p.x;
#endif
        sum += p.z * gaussianLobe(R, L, sigma, 1.0);
        weights += p.z;
    }
#else
    sum = gaussianLobe(R, L, vd.gaussian_lobe, 1.0);
    weights = 1.0;
#endif
    float noFresnel = factor * cosL * (weights > 0.0 ? sum / weights : 0.0);
    noFresnel = noFresnel / max(noFresnel * lightSolidAngle, max(vd.invSpecNormFactor, 1.0));
    return vec2(noFresnel * scalarFresnel(vd, cosVH), noFresnel);
#elif MODEL_IS_WARD_BASED
    float cosH2 = max(Hn.z * Hn.z, FLT_EPSILON);
#ifdef IS_ANISOTROPIC
    vec2 h = Hn.xy;
    float e = dot(h, vd.varAdjugate * h) / (cosH2 * max(vd.detVar, FLT_MIN));
#else
    float e = dot(Hn.xy, Hn.xy) / (cosH2 * max(vd.speclobe * vd.speclobe, FLT_MIN));
#endif
    float lobe = exp(-e);
#ifdef PBL_SPECULAR_ANTIALIASING
    lobe = max(lobe, specularAntialiasing(V, L, lightSolidAngle));
#endif
    float term = min(factor * wardNormalization(V, L, H) / vd.invSpecNormFactor, limit) * lobe;
    return vec2(term * scalarFresnel(vd, cosVH), term);
#elif MODEL_IS_BLINNPHONG_BASED
    float cosH = max(Hn.z, 0.0);
#if MODEL == AnisotropicBlinnPhongNormalizedAS
    vec2 e = vec2(phongExponent(vd.speclobe.x), phongExponent(vd.speclobe.y));
    vec3 h = toLobeFrame(vd, Hn);
    float sinH2 = max(1.0 - h.z * h.z, FLT_EPSILON);
    float exponent = (e.x * h.x * h.x + e.y * h.y * h.y) / sinH2;
    float norm = sqrt((e.x + 1.0) * (e.y + 1.0))
        / (8.0 * M_PI * max(cosVH, FLT_EPSILON) * max(max(cosV, cosL), FLT_EPSILON));
    float lobe = pow(cosH, exponent);
#else
#ifdef IS_ANISOTROPIC
    float e = phongExponent(vd.speclobe.x);
#else
    float e = phongExponent(vd.speclobe);
#endif
    float lobe = pow(cosH, e);
#if MODEL == BlinnPhongNormalized
    float norm = (e + 2.0) / (8.0 * M_PI);
#elif MODEL == BlinnPhongNormalizedVRay
    float norm = (e + 1.0) / (8.0 * M_PI * max(cosVH, FLT_EPSILON));
#elif MODEL == BlinnPhongCosineLobeLike
    float norm = (e + 6.0) * cosL / (8.0 * M_PI);
#elif MODEL == BlinnPhongNormalizedAS
    float norm = (e + 1.0) / (8.0 * M_PI * max(cosVH, FLT_EPSILON) * max(max(cosV, cosL), FLT_EPSILON));
#else
    float norm = M_1_PI;
#endif
#endif
    float term = min(factor * norm * lobe * cosL, limit);
    return vec2(term * scalarFresnel(vd, cosVH), term);
#elif MODEL_IS_PHONG_BASED
    float e = phongExponent(vd.speclobe);
    vec3 R = reflect(-L, vec3(0.0, 0.0, 1.0));
    float lobe = pow(max(dot(R, V), 0.0), e);
#if MODEL == PhongNormalized
    float norm = (e + 1.0) / (2.0 * M_PI);
#elif MODEL == PhongCosineLobe93
    float norm = (e + 2.0) * cosL / (2.0 * M_PI);
#else
    float norm = M_1_PI;
#endif
    float term = min(factor * norm * lobe * cosL, limit);
    return vec2(term * scalarFresnel(vd, cosVH), term);
#elif MODEL_IS_COOKTORRANCE_BASED
    const float minCos = 0.00872653549837393;
    if (cosV < minCos || Hn.z < minCos)
        return vec2(0.0);
    float cosH = Hn.z;
    float G = clamp(2.0 * cosH / max(cosVH, FLT_EPSILON) * min(cosV, cosL), 0.0, 1.0);
    float m2 = max(vd.speclobe * vd.speclobe, FLT_MIN);
    float cosH2 = cosH * cosH;
    float D = exp((cosH2 - 1.0) / (cosH2 * m2)) / (m2 * cosH2 * cosH2);
    float term = min(factor * D * G / (M_PI * cosV), limit);
    return vec2(term * scalarFresnel(vd, cosVH), term);
#elif MODEL_IS_GGX_BASED
    float D = ggxD(vd, Hn);
#ifdef PBL_SPECULAR_ANTIALIASING
    D = max(D, specularAntialiasing(V, L, lightSolidAngle));
#endif
#if GGX_SMITH_G == 1
    float GcosL = ggxHalvedSmith(cosL, ggxAlphaSqr(vd, L));
#else
    float GcosL = ggxRossG(cosV, cosL, ggxAlphaSqr(vd, V), ggxAlphaSqr(vd, L)) * cosL;
#endif
    float term = min(factor * GcosL * D / vd.invSpecNormFactor, limit);
#ifdef HAS_COLORED_FRESNEL
    return vec2(term, term);
#else
    return vec2(term * scalarFresnel(vd, cosVH), term);
#endif
#else
    return vec2(0.0);
#endif
}
#endif
#endif

// --- view set-up --------------------------------------------------------------

void precalcViewData(vec3 wo, out viewdata vd, vec2 uv)
{
    readBrdfParams(uv);
    vec3 n = safeNormalize(PARAM_DIFFUSEMODEL_NORMAL, vec3(0.0, 0.0, 1.0));
    if (normalExaggeration != 0.0) {
        vec2 polar = polar_from_cartesian(n);
        float theta = M_PI_2 * pow(polar.x / M_PI_2, 1.0 - normalExaggeration);
        n = cartesian_from_polar(theta, polar.y);
    }
#ifdef VIEWER_NORMAL_CORRECTION
    if (dot(wo, n) < 0.0)
        n = normalize(cross(cross(wo, n), wo));
#endif
    vd.n = n;
    vd.t = safeNormalize(vec3(n.z, 0.0, -n.x), vec3(1.0, 0.0, 0.0));
    vd.b = normalize(cross(n, vd.t));
    vd.V = toSystem(vd.t, vd.b, vd.n, wo);
    vd.V.z = max(vd.V.z, 0.0);

#if GLOBAL_CHROMA
    vd.diffuse = PARAM_DIFFUSEMODEL_COLOR * vec3(diffuseColor[0], diffuseColor[1], diffuseColor[2]);
    vd.specular
        = PARAM_SPECULARMODEL_COLOR * vec3(specularColor[0], specularColor[1], specularColor[2]);
#else
#ifdef PARAM_DIFFUSEMODEL_COLOR
    vd.diffuse = vec3(PARAM_DIFFUSEMODEL_COLOR);
#else
    vd.diffuse = vec3(0.0);
#endif
#ifdef PARAM_SPECULARMODEL_COLOR
    vd.specular = vec3(PARAM_SPECULARMODEL_COLOR);
#else
    vd.specular = vec3(0.0);
#endif
#endif
#if defined(HAS_COLORED_FRESNEL) && defined(PARAM_SPECULARMODEL_FRESNEL)
    vd.specular *= PARAM_SPECULARMODEL_FRESNEL;
#elif defined(HAS_NORMALIZED_FRESNEL) && defined(PARAM_SPECULARMODEL_FRESNEL)
    vd.specular /= max(PARAM_SPECULARMODEL_FRESNEL, FLT_MIN);
#endif

#ifndef OLD_GAUSSIAN_MODEL
#ifdef IS_ANISOTROPIC
    vec2 lobe = vec2(PARAM_SPECULARMODEL_LOBE);
    float a = lobe.x;
    float k = abs(lobe.y);
    vec2 rotation = vec2(1.0, 0.0);
#ifdef PARAM_SPECULARMODEL_ANISOROT
    vec2 stored = vec2(PARAM_SPECULARMODEL_ANISOROT);
    float length2 = length(stored);
    rotation = length2 > 0.0 ? stored / length2 : vec2(1.0, 0.0);
#ifdef ANISOTROPY_DIRECTION_ANTIALIASING
    k *= length2;
#endif
#endif
    float c2 = clamp(0.5 * rotation.x + 0.5, 0.0, 1.0);
    float s2 = 1.0 - c2;
    float ax = a * (1.0 - k);
    float ay = a / max(1.0 - k, FLT_EPSILON);
    if (lobe.y < 0.0)
        swap(ax, ay);
#if MODEL_IS_WARD_BASED && !defined(USE_GAUSSIAN2_MODEL)
    float ax2 = ax * ax;
    float ay2 = ay * ay;
    float o = 0.5 * rotation.y * (ax2 - ay2);
    vd.detVar = ax2 * ay2;
    vd.varAdjugate = mat2(ax2 * s2 + ay2 * c2, o, o, ax2 * c2 + ay2 * s2);
#else
    vd.speclobe = vec2(ax, ay);
#ifdef PARAM_SPECULARMODEL_ANISOROT
    vd.cosRotAngle = sqrt(c2);
    vd.sinRotAngle = rotation.y < 0.0 ? -sqrt(s2) : sqrt(s2);
#endif
#endif
#else
    vd.speclobe = float(PARAM_SPECULARMODEL_LOBE);
#endif
#endif

#if defined(PARAM_SPECULARMODEL_FRESNEL) && !defined(HAS_COLORED_FRESNEL)
    vd.F0 = float(PARAM_SPECULARMODEL_FRESNEL);
#endif
#ifdef PARAM_COMPENSATIONMODEL_SPECULARAMOUNT
    vd.specularAmount = float(PARAM_COMPENSATIONMODEL_SPECULARAMOUNT);
#endif

#ifndef USE_PREFILTERED_GAUSS_ENVMAPS
#if (MODEL_IS_WARD_BASED || MODEL_IS_GGX_BASED) && !defined(OLD_GAUSSIAN_MODEL)
    float aIso = isotropicRoughness(vd);
    vd.invSpecNormFactor = max(M_PI * aIso * aIso, FLT_MIN);
#if MODEL_IS_GGX_BASED
#if GGX_SMITH_G == 1
    vd.invSpecNormFactor *= ggxInvSmithG1(vd.V.z, ggxAlphaSqr(vd, vd.V));
#else
    vd.invSpecNormFactor *= 4.0 * max(vd.V.z, ROSS_EPSILON);
#endif
#endif
#else
    vd.invSpecNormFactor = 1.0;
#endif
#endif

#if SHADOWMODEL == SM_PTM
    vd.ptm_coeffs1 = texture(shadowTex, vec3(uv, 0.0)).xyz;
    vd.ptm_coeffs2 = texture(shadowTex, vec3(uv, 1.0)).xyz;
#elif SHADOWMODEL == SM_CosLobes
    vd.lobe_params1 = texture(shadowTex, vec3(uv, 0.0));
    vd.lobe_params2 = texture(shadowTex, vec3(uv, 1.0));
#elif SHADOWMODEL == SM_Explicit_5x5_Diffuse || SHADOWMODEL == SM_Explicit_5x5_Color
    vd.shadow_pix = floor(fract(uv) * textureSize) / textureSize;
#endif

#ifdef SVBRDF_HAS_GAUSSIAN_LOBES
#if NUM_GAUSSIAN_PARAMS == 4
    for (int a = 0; a < NUM_GAUSSIAN_THETA_ANGLES; ++a)
        for (int g = 0; g < NUM_GAUSSIANS; ++g)
            vd.gaussian_lobes[a * NUM_GAUSSIANS + g]
                = texture(gaussianTex, vec3(uv, float(a * NUM_GAUSSIANS + g)));
#define SVBRDF_FIRST_INTEGRAL_LAYER (NUM_GAUSSIANS * NUM_GAUSSIAN_THETA_ANGLES)
#elif NUM_GAUSSIAN_PARAMS == 2
    for (int a = 0; a < NUM_GAUSSIAN_THETA_ANGLES; ++a) {
        vec2 p = texture(gaussianTex, vec3(uv, float(a))).xy;
        vd.gaussian_lobes[a] = vec2(isotropicRoughness(vd) * p.x, p.y);
    }
#define SVBRDF_FIRST_INTEGRAL_LAYER NUM_GAUSSIAN_THETA_ANGLES
#else
    vd.gaussian_lobe = isotropicRoughness(vd) * M_SQRT2;
#endif
#if NUM_GAUSSIAN_PARAMS != 0 && NUM_INTEGRAL_THETA_ANGLES > 0
#if NUM_INTEGRAL_THETA_ANGLES == 1
    vec4 integrals = texture(gaussianTex, vec3(uv, float(SVBRDF_FIRST_INTEGRAL_LAYER)));
#else
    float thetaScaled = float(NUM_INTEGRAL_THETA_ANGLES - 1) / M_PI_2 * acos(clamp(vd.V.z, 0.0, 1.0));
    float ti = min(floor(thetaScaled), float(NUM_INTEGRAL_THETA_ANGLES - 2));
    vec4 integrals = mix(texture(gaussianTex, vec3(uv, float(SVBRDF_FIRST_INTEGRAL_LAYER) + ti)),
        texture(gaussianTex, vec3(uv, float(SVBRDF_FIRST_INTEGRAL_LAYER) + ti + 1.0)),
        clamp(thetaScaled - ti, 0.0, 1.0));
#endif
#if NUM_GAUSSIAN_PARAMS == 4
    vd.reflect_integral = integrals.xy;
    vd.offset_integral = integrals.zw;
#else
    vd.reflect_integral = integrals.x;
    vd.offset_integral = integrals.y;
#endif
#endif
#endif

#ifdef HAS_ALPHA
#ifdef PARAM_TRANSPARENCY_ALPHA
    vd.alpha = float(PARAM_TRANSPARENCY_ALPHA);
#else
    vd.alpha = 1.0;
#endif
#endif
#ifdef PARAM_TRANSMISSION_COLOR
    vd.transmission_color = vec3(PARAM_TRANSMISSION_COLOR);
#endif
#ifdef PARAM_COATING_INTERNALREFLAMOUNT
    vd.coating_internal_reflection_amount = float(PARAM_COATING_INTERNALREFLAMOUNT);
#endif
#ifdef HAS_SHEEN
#ifdef PARAM_SHEENMODEL_COLOR
    vd.sheen_color = vec3(PARAM_SHEENMODEL_COLOR);
#else
    vd.sheen_color = vec3(0.0);
#endif
#ifdef PARAM_SHEENMODEL_LOBE
    vd.sheen_roughness = max(float(PARAM_SHEENMODEL_LOBE), 0.07);
#else
    vd.sheen_roughness = 0.07;
#endif
    vd.sheen_visV = sheenLambda(vd.V.z, vd.sheen_roughness);
    vd.sheen_invNormFactor = 1.0 / (4.0 * max(vd.V.z, 1e-6));
    vd.sheen_albedoScaling = sheenAlbedoScalingApprox(vd.sheen_roughness, vd.sheen_color, vd.V.z);
#endif
}

vec3 surfelGetModelNormal(Surfel surfel, viewdata vd, vec3 t, vec3 b, vec3 n)
{
    return normalize(fromSystem(t, b, n, vd.n));
}

// --- shadow models ------------------------------------------------------------

#if SHADOWMODEL != SM_None
vec3 shadow(viewdata vd, vec3 L)
{
#if SHADOWMODEL == SM_PTM
    vec3 c1 = vd.ptm_coeffs1;
    vec3 c2 = vd.ptm_coeffs2;
    float s = min(dot(vec3(L.x * L.x, L.y * L.y, L.x * L.y), c1) + dot(vec3(L.x, L.y, 1.0), c2),
        0.0);
    return max(vd.diffuse * (1.0 - L.z), vec3(SMDiffuseClamp)) * s;
#elif SHADOWMODEL == SM_CosLobes
    float s = 0.0;
    vec4 lobes[2] = vec4[2](vd.lobe_params1, vd.lobe_params2);
    for (int k = 0; k < 2; ++k) {
        vec4 p = lobes[k];
        vec3 c = vec3(p.x, p.y, sqrt(max(0.0, 1.0 - p.x * p.x - p.y * p.y)));
        s += p.w * pow(max(0.0, dot(L, c)), p.z);
    }
    return max(vd.diffuse * L.z, vec3(SMDiffuseClamp)) * s;
#else
    vec2 offset = clamp(PMap(L) * 5.0, 0.5, 4.5) / textureSize / 5.0;
    vec4 stored = texture(shadowTex, vd.shadow_pix + offset);
#if SHADOWMODEL == SM_Explicit_5x5_Color
    return max(vd.diffuse * (1.0 - L.z), vec3(SMDiffuseClamp)) * stored.rgb;
#else
    return max(vd.diffuse * (1.0 - L.z), vec3(SMDiffuseClamp)) * stored.r;
#endif
#endif
}
#endif

// --- rendering integral -------------------------------------------------------

#ifdef SVBRDF_EXPLICIT_LIGHTS
struct RenderingIntegralData {
#if SHADOWMODEL != SM_None
    vec3 shadowmodel_refl_rspace;
#endif
#ifndef USE_PREFILTERED_DIFFUSE_ENVMAP
    vec3 diffuse_refl_light;
#endif
#ifndef USE_PREFILTERED_GAUSS_ENVMAPS
#ifdef HAS_COLORED_FRESNEL
    vec3 specular_refl_rspace;
#else
    vec3 specular_refl_light;
#endif
#endif
#ifdef PBL_FULL_ENV_ENERGY_CONSERVATION
    float specular_consumed;
#endif
#if MODEL_IS_ENERGY_PRESERVING
    vec3 specular_ms_light;
#endif
#ifdef HAS_SHEEN
    vec3 sheen_refl_light;
#endif
    float svbrdf_unused;
};

RenderingIntegralData renderingIntegralInit()
{
    RenderingIntegralData d;
#if SHADOWMODEL != SM_None
    d.shadowmodel_refl_rspace = vec3(0.0);
#endif
#ifndef USE_PREFILTERED_DIFFUSE_ENVMAP
    d.diffuse_refl_light = vec3(0.0);
#endif
#ifndef USE_PREFILTERED_GAUSS_ENVMAPS
#ifdef HAS_COLORED_FRESNEL
    d.specular_refl_rspace = vec3(0.0);
#else
    d.specular_refl_light = vec3(0.0);
#endif
#endif
#ifdef PBL_FULL_ENV_ENERGY_CONSERVATION
    d.specular_consumed = 0.0;
#endif
#if MODEL_IS_ENERGY_PRESERVING
    d.specular_ms_light = vec3(0.0);
#endif
#ifdef HAS_SHEEN
    d.sheen_refl_light = vec3(0.0);
#endif
    d.svbrdf_unused = 0.0;
    return d;
}

void renderingIntegralAdd(inout RenderingIntegralData d, viewdata vd, vec3 wi,
    float transmission, vec3 irradiance, float lightSolidAngle, vec2 uv)
{
    vec3 L = toSystem(vd.t, vd.b, vd.n, wi);
#if SHADOWMODEL != SM_None
    if (L.z > 0.001)
        d.shadowmodel_refl_rspace
            += multMaterialLight(shadow(vd, L), transmission * irradiance);
#endif
    if (L.z < 0.0)
        return;
    float cosL = L.z;
    vec3 light = transmission * irradiance;
#ifndef USE_PREFILTERED_DIFFUSE_ENVMAP
    float diffuse = cosL * M_1_PI;
#if MODEL_IS_ENERGY_PRESERVING
    diffuse *= getDiffusePreservation(vd, cosL);
#endif
    d.diffuse_refl_light += diffuse * light;
#endif
#ifndef USE_PREFILTERED_GAUSS_ENVMAPS
    vec2 term = dotNLAndFactorMultipliedSpecularTerm(vd, L, 1.0, lightSolidAngle);
#ifdef HAS_COLORED_FRESNEL
    vec3 Hn = safeNormalize(vd.V + L, vec3(0.0, 0.0, 1.0));
    d.specular_refl_rspace
        += coloredFresnel(vd, dot(vd.V, Hn)) * term.x * lightToRSpace(light);
#else
    d.specular_refl_light += term.x * light;
#endif
#ifdef PBL_FULL_ENV_ENERGY_CONSERVATION
    d.specular_consumed += term.y * lightSolidAngle;
#endif
#endif
#if MODEL_IS_ENERGY_PRESERVING
    d.specular_ms_light += evalC1(cosL, vd.V.z, isotropicRoughness(vd)) * cosL * light;
#endif
#ifdef HAS_SHEEN
    d.sheen_refl_light += sheenLobe(vd, L, cosL, lightSolidAngle) * light;
#endif
}

#ifndef USE_PREFILTERED_DIFFUSE_ENVMAP
void renderingIntegralAddDiffuse(inout RenderingIntegralData d, float factor, vec3 radiance)
{
    d.diffuse_refl_light += factor * M_1_PI * radiance;
}
#endif

void renderingIntegralAddScaled(
    inout RenderingIntegralData d, float scale, RenderingIntegralData other)
{
#if SHADOWMODEL != SM_None
    d.shadowmodel_refl_rspace += scale * other.shadowmodel_refl_rspace;
#endif
#ifndef USE_PREFILTERED_DIFFUSE_ENVMAP
    d.diffuse_refl_light += scale * other.diffuse_refl_light;
#endif
#ifndef USE_PREFILTERED_GAUSS_ENVMAPS
    float specularScale = scale;
#ifdef PBL_FULL_ENV_ENERGY_CONSERVATION
    if (other.specular_consumed > 0.0)
        specularScale = min(scale, 1.0 / other.specular_consumed);
    d.specular_consumed += specularScale * other.specular_consumed;
#endif
#ifdef HAS_COLORED_FRESNEL
    d.specular_refl_rspace += specularScale * other.specular_refl_rspace;
#else
    d.specular_refl_light += specularScale * other.specular_refl_light;
#endif
#endif
#if MODEL_IS_ENERGY_PRESERVING
    d.specular_ms_light += scale * other.specular_ms_light;
#endif
#ifdef HAS_SHEEN
    d.sheen_refl_light += scale * other.sheen_refl_light;
#endif
}

vec3 renderingIntegralGetResult(RenderingIntegralData d, viewdata vd)
{
    vec3 sum = vec3(0.0);
#if SHADOWMODEL != SM_None
    sum += d.shadowmodel_refl_rspace;
#endif
#ifndef USE_PREFILTERED_DIFFUSE_ENVMAP
    sum += multMaterialLight(vd.diffuse, d.diffuse_refl_light);
#endif
#ifndef USE_PREFILTERED_GAUSS_ENVMAPS
    float consumed = 1.0;
#ifdef PBL_FULL_ENV_ENERGY_CONSERVATION
    consumed = max(1.0, d.specular_consumed);
#endif
#ifdef HAS_COLORED_FRESNEL
#ifdef PARAM_COMPENSATIONMODEL_SPECULARAMOUNT
    sum += d.specular_refl_rspace * vd.specularAmount / consumed;
#else
    sum += d.specular_refl_rspace / consumed;
#endif
#else
    sum += multMaterialLight(vd.specular, d.specular_refl_light) / consumed;
#endif
#endif
#if MODEL_IS_ENERGY_PRESERVING
    vec3 specularRS = materialToRSpace(vd.specular);
    float m = 1.0 - min(ep_avg_albedo(isotropicRoughness(vd)), 1.0);
    vec3 multiple = vec3(evalC2(specularRS.r, specularAmountOf(vd), m),
        evalC2(specularRS.g, specularAmountOf(vd), m), evalC2(specularRS.b, specularAmountOf(vd), m));
    sum += multiple * lightToRSpace(d.specular_ms_light);
#endif
#ifdef HAS_SHEEN
    sum = sum * vd.sheen_albedoScaling + multMaterialLight(vd.sheen_color, d.sheen_refl_light);
#endif
    return sum;
}
#endif

// --- prefiltered environment --------------------------------------------------

#if defined(USE_PREFILTERED_DIFFUSE_ENVMAP) || defined(USE_PREFILTERED_GAUSS_ENVMAPS)
vec3 btf_prefiltered(viewdata vd, vec2 uv, vec3 n, vec3 t, vec3 b, vec3 v)
{
    vec3 result = vec3(0.0);
    vec3 normalWorld = normalize(fromSystem(t, b, n, vd.n));
#ifdef USE_PREFILTERED_DIFFUSE_ENVMAP
    float visible = getGlobalShadow(v_pos_world, normalWorld);
    vec3 irradiance = visible * texture(env_diffuse, parallaxCorrectedReflexionVector(normalWorld)).rgb;
#ifdef HAS_AMBIENT
    irradiance += (M_PI - M_PI * visible) * v_ambient_radiance;
#endif
    result += multMaterialLight(vd.diffuse * M_1_PI, irradiance);
#endif
#ifdef USE_PREFILTERED_GAUSS_ENVMAPS
    vec3 mirror = reflect(-v, normalWorld);
    vec3 dir = parallaxCorrectedReflexionVector(mirror);
    float cosThetaD = max(GAUSSIAN2_INTEGRAL_GUESS_MIN_COS_THETA, vd.V.z);
    vec3 sum = vec3(0.0);
    float weights = 0.0;
#if defined(SVBRDF_HAS_GAUSSIAN_LOBES) && NUM_GAUSSIAN_PARAMS == 4
    for (int k = 0; k < NUM_GAUSSIANS * NUM_GAUSSIAN_THETA_ANGLES; ++k) {
        vec4 p = vd.gaussian_lobes[k];
#if MODEL_IS_GGX_BASED
        float sigma = 0.5 * (p.x + p.y);
#else
        float sigma = sqrt(cosThetaD) * p.x;
#endif
        float lod = max(0.0, log2(max(sigma, FLT_MIN) / LOD_0_SIGMA));
        sum += p.z * textureLod(env_gauss, dir, lod).rgb;
        weights += p.z;
    }
#elif defined(SVBRDF_HAS_GAUSSIAN_LOBES) && NUM_GAUSSIAN_PARAMS == 2
    for (int a = 0; a < NUM_GAUSSIAN_THETA_ANGLES; ++a) {
        vec2 p = vd.gaussian_lobes[a];
        float lod = max(0.0, log2(max(p.x, FLT_MIN) / LOD_0_SIGMA));
        sum += p.y * textureLod(env_gauss, dir, lod).rgb;
        weights += p.y;
    }
#elif defined(SVBRDF_HAS_GAUSSIAN_LOBES)
    sum = textureLod(env_gauss, dir, max(0.0, log2(max(vd.gaussian_lobe, FLT_MIN) / LOD_0_SIGMA)))
              .rgb;
    weights = 1.0;
#endif
    vec3 specular = weights > 0.0 ? sum / weights : vec3(0.0);
#if MODEL_IS_GGX_BASED && defined(SVBRDF_HAS_GAUSSIAN_LOBES) && NUM_GAUSSIAN_PARAMS != 0 \
    && NUM_INTEGRAL_THETA_ANGLES > 0
    float lambda = (isotropicRoughness(vd) - GGX_OFFSET_ALPHA_MIN)
        / (GGX_OFFSET_ALPHA_MAX - GGX_OFFSET_ALPHA_MIN);
    lambda = clamp(lambda + (sqr(lambda - 0.5) - 0.25) * GGX_OFFSET_MID_LINEARITY_CORRECTION, 0.0,
        1.0);
    vec3 offset = mix(texture(env_ggx_offset_min, dir).rgb, texture(env_ggx_offset_max, dir).rgb,
        lambda);
#if NUM_GAUSSIAN_PARAMS == 4
    float reflectIntegral = 0.5 * (vd.reflect_integral.x + vd.reflect_integral.y);
    float offsetIntegral = 0.5 * (vd.offset_integral.x + vd.offset_integral.y);
#else
    float reflectIntegral = vd.reflect_integral;
    float offsetIntegral = vd.offset_integral;
#endif
#ifdef INTEGRAL_SCALE_AND_BIAS
    // Scale and bias combine with the specular colour as Schlick's terms.
    vec3 F0 = materialToRSpace(vd.specular);
    result += (F0 * reflectIntegral + vec3(offsetIntegral)) * lightToRSpace(specular);
#else
    result += multMaterialLight(vd.specular,
        reflectIntegral * scalarFresnel(vd, cosThetaD) * specular + offsetIntegral * offset);
#endif
#else
    result += multMaterialLight(vd.specular * scalarFresnel(vd, cosThetaD), specular);
#endif
#endif
    return result;
}
#endif
