#line 1 3 // -- btf_main_lumf
// The material-independent end of a decoder's fragment code: the optional
// clear coat over the material, the light loops over every light kind of the
// scene, and the final colour and opacity. The material model placed before
// this text supplies viewdata, precalcViewData and the rendering integral.

#if defined(CLEARCOAT_TEXTURE) || defined(UNIFORM_CLEARCOAT)
#define HAS_CLEARCOAT 1
#else
#define HAS_CLEARCOAT 0
#endif

#ifndef SM_None
#define SM_None 0
#endif
#ifndef SHADOWMODEL
#define SHADOWMODEL SM_None
#endif

#ifdef CLEARCOAT_TEXTURE
#define CLEARCOAT_INFO_STORES_TANGENT_FRAME
#endif

#define NUM_CC_INTEGRAL_THETA_ANGLES 19

#ifndef GGX_OFFSET_ALPHA_MIN
#define GGX_OFFSET_ALPHA_MIN 0.15
#endif
#ifndef GGX_OFFSET_ALPHA_MAX
#define GGX_OFFSET_ALPHA_MAX 0.6
#endif
#ifndef GGX_OFFSET_MID_LINEARITY_CORRECTION
#define GGX_OFFSET_MID_LINEARITY_CORRECTION (0.158 / (0.18444739282131195 - 0.53253060579299927))
#endif

#ifndef NUM_POINT_LIGHTS
#define NUM_POINT_LIGHTS 0
#endif
#ifndef NUM_SPOT_LIGHTS
#define NUM_SPOT_LIGHTS 0
#endif
#ifndef NUM_SURFEL_LIGHTS
#define NUM_SURFEL_LIGHTS 0
#endif
#ifndef NUM_QUAD_LIGHTS
#define NUM_QUAD_LIGHTS 0
#endif
#ifndef NUM_DIR_LIGHTS
#define NUM_DIR_LIGHTS 0
#endif

#if defined(VOLUMETRIC) && defined(CLEARCOAT_DSPBR_2020X)
#error Volumetric shader does not support DSPBR_2020X clearcoat variant
#endif

// Explicit light loops are needed unless both environment approximations
// carry the whole lighting and no shadow model adds its correction.
#if !(defined(USE_PREFILTERED_DIFFUSE_ENVMAP) && defined(USE_PREFILTERED_GAUSS_ENVMAPS)) \
    || SHADOWMODEL != SM_None
#define BTF_MAIN_EXPLICIT_LIGHTS
#endif

#if defined(CLEARCOAT_ROUGHNESS) && defined(USE_PREFILTERED_GAUSS_ENVMAPS_FOR_ROUGH_CC)
#define CC_ROUGH_PREFILTERED
#endif

#ifdef CLEARCOAT_TEXTURE
uniform sampler2DArray clearcoatTex;
uniform int cc_no_refraction = 0;
uniform vec2 cc_uv_scale = vec2(1.0, 1.0);
#elif defined(UNIFORM_CLEARCOAT)
uniform float IOR = 1;
uniform int cc_no_refraction = 0;
#endif
#ifdef USE_CUBE_MAP
uniform samplerCube cubeMap;
#endif
#ifdef CC_ROUGH_PREFILTERED
// Layer 0: xy the coat's Gaussian lobe; layers 1 .. 19: xy the reflect and
// offset integrals over the theta angles.
uniform sampler2DArray cc_gaussianTex;
#endif

struct ClearcoatInfo {
    float f_trans_out;
#if HAS_CLEARCOAT
    float f_ior;
    vec3 wo_trans;
#ifdef CLEARCOAT_INFO_STORES_TANGENT_FRAME
    vec3 n;
    vec3 t;
    vec3 b;
#endif
    vec3 cc_color;
#endif
};

struct ClearcoatParams {
    float f_ior;
    vec3 cc_n_tangent_space;
    vec3 cc_color;
    float f_cc_lobe;
};

#ifdef CLEARCOAT_ROUGHNESS
struct viewdataRoughCC {
    vec3 n;
    vec3 t;
    vec3 b;
    vec3 V;
#ifdef CC_ROUGH_PREFILTERED
    vec2 gaussian_lobes[1];
    float reflect_integral;
    float offset_integral;
#endif
    float speclobe;
    float ior;
    float F0;
};
#ifndef CC_ROUGH_PREFILTERED
struct cc_RenderingIntegralData {
#if SHADOWMODEL != SM_None
    vec3 shadowmodel_refl_rspace;
#endif
    vec3 diffuse_refl_light;
    vec3 specular_refl_light;
#ifdef PBL_FULL_ENV_ENERGY_CONSERVATION
    float specular_consumed;
#endif
};
#endif
#endif

// The light directions pass the geometric test unless the renderer asks for
// one on opaque surfaces.
bool passesGeometricTest(vec3 wi)
{
#if defined(GEOMETRIC_NORMAL_TEST) && !defined(VOLUMETRIC)
    return wi.z > 0.0;
#else
    return true;
#endif
}

void precalcLocalSystem(
    out vec3 n, out vec3 t, out vec3 b, out vec3 v, out vec3 wo, out Surfel surfel)
{
    v = normalize(v4_center_of_proj.xyz - v_pos_world * v4_center_of_proj.w);
    surfel = getSurfel(v);
    n = surfel.normal;
    t = safeNormalize(v_tangent_world, vec3(1.0, 0.0, 0.0));
    b = normalize(cross(n, t));
    t = normalize(cross(b, n)) * surfel.facing;
    wo = toSystem(t, b, n, v);
    wo.z = max(wo.z, 0.0);
}

ClearcoatParams unpackClearcoatParams(vec2 uv)
{
    ClearcoatParams p;
    p.f_ior = 1.0;
    p.cc_n_tangent_space = vec3(0.0, 0.0, 1.0);
    p.cc_color = vec3(1.0);
    p.f_cc_lobe = 0.0;
#ifdef UNIFORM_CLEARCOAT
    p.f_ior = IOR;
#elif defined(CLEARCOAT_TEXTURE)
    vec4 layer0 = texture(clearcoatTex, vec3(uv, 0.0));
    p.cc_n_tangent_space = safeNormalize(layer0.xyz, vec3(0.0, 0.0, 1.0));
    p.f_ior = layer0.w;
#if defined(CLEARCOAT_ROUGHNESS) || defined(CLEARCOAT_COLOR)
    vec4 layer1 = texture(clearcoatTex, vec3(uv, 1.0));
#if defined(CLEARCOAT_ROUGHNESS) && defined(CLEARCOAT_COLOR)
    p.cc_color = layer1.xyz;
    p.f_cc_lobe = layer1.w;
#elif defined(CLEARCOAT_ROUGHNESS)
    p.f_cc_lobe = layer1.x;
#else
    p.cc_color = layer1.xyz;
#endif
#endif
#endif
    return p;
}

#if HAS_CLEARCOAT
bool clearcoatRefracts()
{
    return cc_no_refraction == 0;
}

// The coat frame in tangent space: the one stored with a coat texture, the
// tangent frame itself for a uniform coat.
void coatFrame(ClearcoatInfo info, out vec3 ct, out vec3 cb, out vec3 cn)
{
#ifdef CLEARCOAT_INFO_STORES_TANGENT_FRAME
    ct = info.t;
    cb = info.b;
    cn = info.n;
#else
    ct = vec3(1.0, 0.0, 0.0);
    cb = vec3(0.0, 1.0, 0.0);
    cn = vec3(0.0, 0.0, 1.0);
#endif
}
#endif

#ifdef CLEARCOAT_ROUGHNESS
float ccRoughAlpha(viewdataRoughCC vc)
{
    // A perfectly smooth lobe has no finite distribution.
    return max(vc.speclobe, 1e-4);
}

void prepareRoughCCViewData(
    ClearcoatParams p, vec3 cn, vec3 ct, vec3 cb, vec3 woCoat, vec2 uv, out viewdataRoughCC vc)
{
    vc.n = cn;
    vc.t = ct;
    vc.b = cb;
    vc.V = woCoat;
    vc.V.z = max(vc.V.z, 0.0);
    vc.speclobe = p.f_cc_lobe;
    vc.ior = p.f_ior;
    vc.F0 = sqr((p.f_ior - 1.0) / (p.f_ior + 1.0));
#ifdef CC_ROUGH_PREFILTERED
    vec2 lobe = texture(cc_gaussianTex, vec3(uv, 0.0)).xy;
    vc.gaussian_lobes[0] = vec2(lobe.x * p.f_cc_lobe, lobe.y);
    float thetaScaled = float(NUM_CC_INTEGRAL_THETA_ANGLES - 1) / M_PI_2
        * acos(clamp(vc.V.z, 0.0, 1.0));
    float ti = min(floor(thetaScaled), float(NUM_CC_INTEGRAL_THETA_ANGLES - 2));
    vec2 lower = texture(cc_gaussianTex, vec3(uv, 1.0 + ti)).xy;
    vec2 upper = texture(cc_gaussianTex, vec3(uv, 2.0 + ti)).xy;
    vec2 integrals = mix(lower, upper, clamp(thetaScaled - ti, 0.0, 1.0));
    vc.reflect_integral = integrals.x;
    vc.offset_integral = integrals.y;
#endif
}
#endif

#ifdef CC_ROUGH_PREFILTERED
// The rough coat's reflection of the prefiltered environment: an isotropic
// GGX lobe approximated by one spherical Gaussian around the mirror
// direction, plus the offset integral's share of the mean radiance.
vec3 shadeRoughCCPrefiltered(viewdataRoughCC vc, vec3 mirrorWorld)
{
    vec2 lobe = vc.gaussian_lobes[0];
    float sigma = lobe.x;
    float lod = max(0.0, log2(max(sigma, FLT_MIN) / LOD_0_SIGMA));
    vec3 dir = parallaxCorrectedReflexionVector(mirrorWorld);
    float cosThetaD = max(GAUSSIAN2_INTEGRAL_GUESS_MIN_COS_THETA, vc.V.z);
    float weight = lobe.y;
    vec3 radiance = weight * fresnelSchlick(cosThetaD, vc.F0) * textureLod(env_gauss, dir, lod).rgb;
    vec3 reflected = weight > 0.0 ? radiance / weight : vec3(0.0);
    reflected *= vc.reflect_integral;
    float lambda = (ccRoughAlpha(vc) - GGX_OFFSET_ALPHA_MIN)
        / (GGX_OFFSET_ALPHA_MAX - GGX_OFFSET_ALPHA_MIN);
    lambda = clamp(lambda + (sqr(lambda - 0.5) - 0.25) * GGX_OFFSET_MID_LINEARITY_CORRECTION, 0.0,
        1.0);
    vec3 offset = mix(
        texture(env_ggx_offset_min, dir).rgb, texture(env_ggx_offset_max, dir).rgb, lambda);
    reflected += vc.offset_integral * offset;
    return multMaterialLight(1.0, reflected);
}
#elif defined(CLEARCOAT_ROUGHNESS)
void ccRenderingIntegralAdd(inout cc_RenderingIntegralData data, viewdataRoughCC vc,
    vec3 wiTangent, vec3 irradiance, float solidAngle)
{
    vec3 L = toSystem(vc.t, vc.b, vc.n, wiTangent);
    if (L.z <= 0.0)
        return;
    float alpha = ccRoughAlpha(vc);
    float alphaSqr = alpha * alpha;
    vec3 H = normalize(vc.V + L);
    float D = ggxTrowbridgeReitzIso(H.z, alphaSqr);
#ifdef PBL_SPECULAR_ANTIALIASING
    vec3 R = reflect(-L, vec3(0.0, 0.0, 1.0));
    float cosVR = max(dot(vc.V, R), FLT_EPSILON);
    D = max(D, exp(-M_PI_2 * (1.0 - sqr(cosVR)) / (sqr(cosVR) * max(solidAngle, FLT_MIN))));
#endif
    float GcosL = ggxRossGIso(vc.V.z, L.z, alphaSqr) * L.z;
    float factor = 4.0 * M_PI * alphaSqr * max(vc.V.z, ROSS_EPSILON);
    float term = min(GcosL * D / factor, 1.0 / max(solidAngle, FLT_MIN));
    float F = fresnelSchlick(max(dot(vc.V, H), 0.0), vc.F0);
    data.specular_refl_light += term * F * irradiance;
#ifdef PBL_FULL_ENV_ENERGY_CONSERVATION
    data.specular_consumed += term * solidAngle;
#endif
}

// The rough coat's reflection of the point and directional lights.
vec3 shadeRoughCCLights(viewdataRoughCC vc, vec3 t, vec3 b, vec3 n, Surfel surfel)
{
    cc_RenderingIntegralData data;
#if SHADOWMODEL != SM_None
    data.shadowmodel_refl_rspace = vec3(0.0);
#endif
    data.diffuse_refl_light = vec3(0.0);
    data.specular_refl_light = vec3(0.0);
#ifdef PBL_FULL_ENV_ENERGY_CONSERVATION
    data.specular_consumed = 0.0;
#endif
#if NUM_POINT_LIGHTS > 0
    for (int i = 0; i < NUM_POINT_LIGHTS; ++i) {
        Light light = extractPointLightParams(i, surfel);
        vec3 wi = toSystem(t, b, n, light.direction);
        if (passesGeometricTest(wi))
            ccRenderingIntegralAdd(data, vc, wi, light.irradiance, light.size);
    }
#endif
#if NUM_DIR_LIGHTS > 0
    for (int i = 0; i < NUM_DIR_LIGHTS; ++i) {
        Light light = extractDirLightParams(i, surfel);
        vec3 wi = toSystem(t, b, n, light.direction);
        if (passesGeometricTest(wi))
            ccRenderingIntegralAdd(data, vc, wi, light.irradiance, light.size);
    }
#endif
    vec3 specular = data.specular_refl_light;
#ifdef PBL_FULL_ENV_ENERGY_CONSERVATION
    specular /= max(1.0, data.specular_consumed);
#endif
    return multMaterialLight(1.0, specular);
}
#endif

// The coat's own reflection; refracts wo into the coat unless refraction is
// switched off, and fills info for the light transport through the coat.
vec3 shade_btf_clearcoat(vec3 t, vec3 b, vec3 n, vec3 v, inout vec3 wo, out ClearcoatInfo info,
    Surfel surfel)
{
#ifdef UNIFORM_CLEARCOAT
    vec2 cc_uv = vec2(0.0);
#elif defined(CLEARCOAT_TEXTURE)
    vec2 cc_uv = cc_uv_scale * texCoord.xy;
#else
    vec2 cc_uv = texCoord.xy;
#endif
    ClearcoatParams p = unpackClearcoatParams(cc_uv);
    info.f_trans_out = 1.0;
    vec3 ct = vec3(1.0, 0.0, 0.0);
    vec3 cb = vec3(0.0, 1.0, 0.0);
    vec3 cn = vec3(0.0, 0.0, 1.0);
    vec3 cc_wo = v;
    vec3 reflection = vec3(0.0);
#if HAS_CLEARCOAT
    vec3 cnWorld = n;
    vec3 mirror = reflect(-v, n);
    float reflectance = 0.0;
    if (p.f_ior != 1.0) {
        cn = p.cc_n_tangent_space;
        alignedLocalSys(cn, vec3(1.0, 0.0, 0.0), ct, cb);
        cnWorld = fromSystem(t, b, n, cn);
        cc_wo = toSystem(ct, cb, cn, wo);
#ifdef CLEARCOAT_ROUGHNESS
        viewdataRoughCC vc;
        prepareRoughCCViewData(p, cn, ct, cb, cc_wo, cc_uv, vc);
#endif
        if (cc_wo.z <= 0.0) {
            mirror = -v;
            reflectance = 1.0;
            info.f_trans_out = 0.0;
        } else {
            mirror = reflect(-v, cnWorld);
            vec3 refracted;
            refractionDirAndRefl(cc_wo, 1.0, p.f_ior, refracted, reflectance);
            if (clearcoatRefracts()) {
                cc_wo = refracted;
                wo = fromSystem(ct, cb, cn, refracted);
            }
#ifndef CLEARCOAT_DSPBR_2020X
            info.f_trans_out = 1.0 - reflectance;
#endif
        }
#ifdef CC_ROUGH_PREFILTERED
#ifdef USE_CUBE_MAP
        if (vc.speclobe < 0.0015 || dot(cnWorld, v) <= 0.0)
            reflection = multMaterialLight(
                reflectance, texture(cubeMap, parallaxCorrectedReflexionVector(mirror)).rgb);
        else
#endif
            reflection = shadeRoughCCPrefiltered(vc, mirror);
#elif defined(CLEARCOAT_ROUGHNESS)
        reflection = shadeRoughCCLights(vc, t, b, n, surfel);
#elif defined(USE_CUBE_MAP)
        reflection = multMaterialLight(
            reflectance, texture(cubeMap, parallaxCorrectedReflexionVector(mirror)).rgb);
#endif
    }
    info.f_ior = p.f_ior;
    info.wo_trans = cc_wo;
#ifdef CLEARCOAT_INFO_STORES_TANGENT_FRAME
    info.n = cn;
    info.t = ct;
    info.b = cb;
#endif
    info.cc_color = p.cc_color;
#endif
    return reflection;
}

#ifdef BTF_MAIN_EXPLICIT_LIGHTS
// One light through the coat (when there is one) into the material's
// rendering integral; wiWorld and irradiance as the light code gives them.
void shadeLight(inout RenderingIntegralData rdata, viewdata vd, ClearcoatInfo cc, vec3 t,
    vec3 b, vec3 n, vec3 wiWorld, vec3 irradiance, float solidAngle, vec2 uv)
{
    vec3 wi = toSystem(t, b, n, wiWorld);
#if HAS_CLEARCOAT
    if (cc.f_trans_out <= 0.0)
        return;
    float transmission = 1.0;
    float irradianceFactor = cc.f_trans_out;
    if (cc.f_ior != 1.0 && passesGeometricTest(wi)) {
        vec3 ct;
        vec3 cb;
        vec3 cn;
        coatFrame(cc, ct, cb, cn);
#ifdef CLEARCOAT_DSPBR_2020X
        transmission = 1.0
            - max(fresnelSchlick(max(0.0, dot(cn, wi)), 0.04),
                fresnelSchlick(max(0.0, cc.wo_trans.z), 0.04));
#else
        vec3 li = toSystem(ct, cb, cn, wi);
#ifdef VOLUMETRIC
        // Light from below the coat is refracted as its mirror image.
        float side = li.z < 0.0 ? -1.0 : 1.0;
        li.z *= side;
#endif
        if (li.z <= 0.0)
            transmission = 0.0;
        else {
            vec3 refracted;
            float reflectance;
            refractionDirAndRefl(li, 1.0, cc.f_ior, refracted, reflectance);
            transmission = 1.0 - reflectance;
            if (clearcoatRefracts()) {
                transmission *= li.z / max(refracted.z, FLT_MIN);
                float compression = 1.0 / sqr(cc.f_ior);
                solidAngle *= compression;
#ifdef CLEARCOAT_SOLID_ANGLE_COMPRESSION
                irradianceFactor *= compression;
#endif
#ifdef VOLUMETRIC
                refracted.z *= side;
#endif
                wi = fromSystem(ct, cb, cn, refracted);
            }
        }
#endif
    }
    if (transmission > 0.0 && passesGeometricTest(wi))
        renderingIntegralAdd(
            rdata, vd, wi, transmission, irradianceFactor * irradiance, solidAngle, uv);
#else
    if (passesGeometricTest(wi))
        renderingIntegralAdd(rdata, vd, wi, 1.0, irradiance, solidAngle, uv);
#endif
}
#endif

vec4 shade_btf(out viewdata vd, out ClearcoatInfo cc)
{
    vec3 n;
    vec3 t;
    vec3 b;
    vec3 v;
    vec3 wo;
    Surfel surfel;
    precalcLocalSystem(n, t, b, v, wo, surfel);
    vec2 uv = texCoord.xy;
    vec3 ccReflection = shade_btf_clearcoat(t, b, n, v, wo, cc, surfel);
    precalcViewData(wo, vd, uv);

    vec3 sum = vec3(0.0);
#if defined(USE_PREFILTERED_DIFFUSE_ENVMAP) || defined(USE_PREFILTERED_GAUSS_ENVMAPS)
    sum += btf_prefiltered(vd, uv, n, t, b, v);
#endif

#ifdef BTF_MAIN_EXPLICIT_LIGHTS
    RenderingIntegralData rdata = renderingIntegralInit();
#if NUM_POINT_LIGHTS > 0
#pragma optionNV(unroll none)
    for (int i = 0; i < NUM_POINT_LIGHTS; ++i) {
        Light light = extractPointLightParams(i, surfel);
        shadeLight(rdata, vd, cc, t, b, n, light.direction, light.irradiance, light.size, uv);
    }
#endif
#if NUM_SPOT_LIGHTS > 0
#pragma optionNV(unroll none)
    for (int i = 0; i < NUM_SPOT_LIGHTS; ++i) {
        Light light = extractSpotLightParams(i, surfel);
        shadeLight(rdata, vd, cc, t, b, n, light.direction, light.irradiance, light.size, uv);
    }
#endif
#if NUM_SURFEL_LIGHTS > 0
#pragma optionNV(unroll none)
    for (int i = 0; i < NUM_SURFEL_LIGHTS; ++i) {
        Light light = extractSurfelLightParams(i, surfel);
        shadeLight(rdata, vd, cc, t, b, n, light.direction, light.irradiance, light.size, uv);
    }
#endif
#if NUM_QUAD_LIGHTS > 0
    vec3 brdfNormal = surfelGetModelNormal(surfel, vd, t, b, n);
#pragma optionNV(unroll none)
    for (int i = 0; i < NUM_QUAD_LIGHTS; ++i) {
        float f = quadLightIrradianceFactor(i, v_pos_world, brdfNormal);
        if (f <= 0.0)
            continue;
        vec3 radiance = v_quadlight_radiances[i];
#if defined(USE_PREFILTERED_GAUSS_ENVMAPS) && SHADOWMODEL == SM_None && !HAS_CLEARCOAT
        // The environment approximation carries the specular part: the
        // quad's exact diffuse irradiance is all that is left.
        renderingIntegralAddDiffuse(rdata, f, radiance);
#else
        vec3 corners[4];
        for (int j = 0; j < 4; ++j)
            corners[j] = normalize(v_quadlight_vertices[4 * i + j] - v_pos_world);
        RenderingIntegralData quad = renderingIntegralInit();
        float estimate = 0.0;
        for (int j = 0; j < 4; ++j) {
            float solidAngle
                = hsSolidAngle(corners[(j + 3) % 4], corners[j], corners[(j + 1) % 4]);
            vec3 irradiance = solidAngle * radiance;
            Light corner = Light(corners[j], irradiance, irradiance, abs(solidAngle));
            shadeLight(
                quad, vd, cc, t, b, n, corner.direction, corner.irradiance, corner.size, uv);
            estimate += max(0.0, dot(brdfNormal, corners[j])) * solidAngle;
        }
        if (estimate > 0.0)
            renderingIntegralAddScaled(rdata, f / estimate, quad);
#endif
    }
#endif
#if NUM_DIR_LIGHTS > 0
#pragma optionNV(unroll none)
    for (int i = 0; i < NUM_DIR_LIGHTS; ++i) {
        Light light = extractDirLightParams(i, surfel);
        shadeLight(rdata, vd, cc, t, b, n, light.direction, light.irradiance, light.size, uv);
    }
#endif
    sum += renderingIntegralGetResult(rdata, vd);
#endif

    vec3 color = sum;
#if HAS_CLEARCOAT
#ifdef CLEARCOAT_COLOR
    color *= materialToRSpace(sqr(cc.cc_color));
#endif
#ifdef PARAM_COATING_INTERNALREFLAMOUNT
    color *= 1.0 + vd.coating_internal_reflection_amount;
#endif
    color += ccReflection;
#endif
#ifdef HAS_ALPHA
    float alpha = clamp(vd.alpha, 0.0, 1.0);
#else
    float alpha = 1.0;
#endif
    return vec4(color, alpha);
}

vec4 shade_btf()
{
    viewdata vd;
    ClearcoatInfo cc;
    return shade_btf(vd, cc);
}

vec3 shade_cc_and_compute_viewdata(out viewdata vd, out ClearcoatInfo cc)
{
    vec3 n;
    vec3 t;
    vec3 b;
    vec3 v;
    vec3 wo;
    Surfel surfel;
    precalcLocalSystem(n, t, b, v, wo, surfel);
    vec3 ccReflection = shade_btf_clearcoat(t, b, n, v, wo, cc, surfel);
    precalcViewData(wo, vd, texCoord.xy);
#if HAS_CLEARCOAT
    return ccReflection;
#else
    return vec3(0.0);
#endif
}

vec4 shade_debug_checkerboard()
{
    bool evenX = mod(floor(2.0 * texCoord.x), 2.0) < 0.5;
    bool evenY = mod(floor(2.0 * texCoord.y), 2.0) < 0.5;
    return evenX == evenY ? vec4(1.0) : vec4(0.0, 0.0, 0.0, 1.0);
}
