/*
 * Holds GLSL source text for direct lighting from point, spot, surfel, quad and directional
 * lights. The first string declares the light uniforms and the unshadowed irradiance functions;
 * the other two call those functions and combine them with shadow lookups, so it must come first
 * in the assembled shader. The NUM_ macros select which light kinds are compiled and size the
 * uniform arrays, so they must be defined ahead of the text. The shadow functions and the shadow
 * index arrays must be declared before the second and third strings.
 */
#include <miravel/mview/SceneLightingCode.h>

namespace MIRAVEL::mview {

// The ForLightDir functions leave out the receiver's cosine; the GivenSurfel ones multiply it in.
// With squared radius 1, pointAttenuation gives 0.586 at squared distance 1, where a true point
// gives 1, and nearly the same as a point far away. The spot angles are compared with a cosine, so
// they must be cosines, falloff below beam. Quad clipping cuts an edge with heights 1 and -3 at a
// quarter of its length; two points per edge at most fit kept[8]. The quad sum is signed by corner
// order, so clamping it makes quads one-sided.
const char* const kLightingBasicsCode = R"GLSL(
struct Light {
    vec3 direction;
    vec3 irradiance;
    vec3 unshadowed_irradiance;
    float size;
};
#if NUM_POINT_LIGHTS > 0
uniform vec3 v_ptlight_pos[NUM_POINT_LIGHTS];
uniform vec3 v_ptlight_intensities[NUM_POINT_LIGHTS];
uniform float f_ptlight_proj_areas[NUM_POINT_LIGHTS];
uniform float f_ptlight_sizes[NUM_POINT_LIGHTS];
uniform float f_ptlight_sqr_radii[NUM_POINT_LIGHTS];
#endif
#if NUM_SPOT_LIGHTS > 0
uniform vec3 v_splight_pos[NUM_SPOT_LIGHTS];
uniform vec3 v_splight_dir[NUM_SPOT_LIGHTS];
uniform vec3 v_splight_intensities[NUM_SPOT_LIGHTS];
uniform float f_splight_proj_areas[NUM_SPOT_LIGHTS];
uniform float f_splight_sizes[NUM_SPOT_LIGHTS];
uniform float f_splight_beam_angle[NUM_SPOT_LIGHTS];
uniform float f_splight_falloff_angle[NUM_SPOT_LIGHTS];
uniform float f_splight_sqr_radii[NUM_SPOT_LIGHTS];
#endif
#if NUM_SURFEL_LIGHTS > 0
uniform vec3 v_srflight_pos[NUM_SURFEL_LIGHTS];
uniform vec3 v_srflight_normals[NUM_SURFEL_LIGHTS];
uniform vec3 v_srflight_intensities[NUM_SURFEL_LIGHTS];
uniform float f_srflight_proj_areas[NUM_SURFEL_LIGHTS];
uniform float f_srflight_sizes[NUM_SURFEL_LIGHTS];
uniform float f_srflight_sqr_radii[NUM_SURFEL_LIGHTS];
#endif
#if NUM_QUAD_LIGHTS > 0
uniform vec3 v_quadlight_vertices[4 * NUM_QUAD_LIGHTS];
uniform vec3 v_quadlight_radiances[NUM_QUAD_LIGHTS];
uniform float f_quadlight_sizes[NUM_QUAD_LIGHTS];
#endif
#if NUM_DIR_LIGHTS > 0
uniform vec3 v_dirlight_dirs[NUM_DIR_LIGHTS];
uniform vec3 v_dirlight_irradiances[NUM_DIR_LIGHTS];
uniform float f_dirlight_solid_angles[NUM_DIR_LIGHTS];
uniform float f_dirlight_sizes[NUM_DIR_LIGHTS];
#endif
#ifdef HAS_AMBIENT
uniform vec3 v_ambient_radiance;
#endif
struct BasicPointLightParams {
    vec3 p;
    vec3 l_normalized;
    float nl;
};
struct BasicDirLightParams {
    vec3 l_normalized;
    float nl;
};
#ifdef USE_SHADOW_MAPPING
#if NUM_PT_SHADOW_MAPS > 0
#define LIGHTING_POINT_SHADOWS
#endif
#if NUM_SP_SHADOW_MAPS > 0
#define LIGHTING_SPOT_SHADOWS
#endif
#if NUM_DIR_SHADOW_MAPS > 0
#define LIGHTING_DIR_SHADOWS
#endif
const vec2 poissonDisk8[8] = vec2[](vec2(0.1018862, -0.719519), vec2(0.6735477, -0.254362),
    vec2(-0.6029179, -0.3709946), vec2(0.01005336, 0.1346124), vec2(-0.8892189, 0.2655827),
    vec2(0.4698464, 0.6250477), vec2(-0.156694, 0.6212106), vec2(0.9676462, 0.2208032));
uniform float f_shadow_map_bias;
#endif
float hsSolidAngle(vec3 a, vec3 b, vec3 c)
{
    return atan(dot(a, cross(b, c)), 1.0 + dot(a, b) + dot(a, c) + dot(b, c));
}
// Without attenuation every light is taken as a point.
#ifdef NO_POINT_LIGHT_ATTENUATION
#define LIGHT_SQR_RADIUS(r) 0.0
#else
#define LIGHT_SQR_RADIUS(r) (r)
#endif
// Radius 0 is a true point; a finite sphere gives its solid angle over its
// projected area, which stays finite where the surface touches it.
float pointAttenuation(float sqrDist, float sqrRadius)
{
#ifdef NO_POINT_LIGHT_ATTENUATION
    return 1.0;
#else
    if (sqrRadius == 0.0)
        return 1.0 / sqrDist;
    return 2.0 * (1.0 - sqrt(sqrDist / (sqrDist + sqrRadius))) / sqrRadius;
#endif
}
vec3 towardsLight(vec3 lightPos, vec3 pos, out float sqrDist)
{
    vec3 l = lightPos - pos;
    sqrDist = dot(l, l);
    return l / sqrt(sqrDist);
}
#if NUM_POINT_LIGHTS > 0
vec3 pointLightIrradianceForLightDir(int i, vec3 pos, float sqrRadius, out float sqrDist,
    out vec3 l_normalized, out float d)
{
    l_normalized = towardsLight(v_ptlight_pos[i], pos, sqrDist);
    d = pointAttenuation(sqrDist, sqrRadius);
    return v_ptlight_intensities[i] * d;
}
vec3 pointLightIrradianceForGivenSurfel(
    int i, vec3 pos, vec3 normal, float sqrRadius, out BasicPointLightParams params)
{
    float sqrDist;
    float d;
    vec3 e = pointLightIrradianceForLightDir(i, pos, sqrRadius, sqrDist, params.l_normalized, d);
    params.p = v_ptlight_pos[i];
    params.nl = max(0.0, dot(normal, params.l_normalized));
    return params.nl * e;
}
#endif
#if NUM_SPOT_LIGHTS > 0
vec3 spotLightIrradianceForLightDir(int i, vec3 pos, float sqrRadius, out float sqrDist,
    out vec3 l_normalized, out float d)
{
    l_normalized = towardsLight(v_splight_pos[i], pos, sqrDist);
    d = pointAttenuation(sqrDist, sqrRadius);
    float cone = smoothstep(f_splight_falloff_angle[i], f_splight_beam_angle[i],
        dot(v_splight_dir[i], -l_normalized));
    return v_splight_intensities[i] * cone * d;
}
vec3 spotLightIrradianceForGivenSurfel(
    int i, vec3 pos, vec3 normal, float sqrRadius, out BasicPointLightParams params)
{
    float sqrDist;
    float d;
    vec3 e = spotLightIrradianceForLightDir(i, pos, sqrRadius, sqrDist, params.l_normalized, d);
    params.p = v_splight_pos[i];
    params.nl = max(0.0, dot(normal, params.l_normalized));
    return params.nl * e;
}
#endif
#if NUM_SURFEL_LIGHTS > 0
vec3 surfelLightIrradianceForLightDir(int i, vec3 pos, float sqrRadius, out float sqrDist,
    out vec3 l_normalized, out float d)
{
    l_normalized = towardsLight(v_srflight_pos[i], pos, sqrDist);
    d = pointAttenuation(sqrDist, sqrRadius);
    return v_srflight_intensities[i] * max(0.0, dot(v_srflight_normals[i], -l_normalized)) * d;
}
vec3 surfelLightIrradianceForGivenSurfel(
    int i, vec3 pos, vec3 normal, float sqrRadius, out BasicPointLightParams params)
{
    float sqrDist;
    float d;
    vec3 e = surfelLightIrradianceForLightDir(i, pos, sqrRadius, sqrDist, params.l_normalized, d);
    params.p = v_srflight_pos[i];
    params.nl = max(0.0, dot(normal, params.l_normalized));
    return params.nl * e;
}
#endif
#if NUM_QUAD_LIGHTS > 0
// Lambert's polygon formula over the part of the quad above the tangent
// plane; clipping keeps a straddling quad's hidden part out of the sum.
float quadLightIrradianceFactor(int idx_light, vec3 v3Pos, vec3 v3Dir)
{
    vec3 corners[4];
    int first = -1;
    for (int k = 0; k < 4; ++k) {
        corners[k] = v_quadlight_vertices[4 * idx_light + k] - v3Pos;
        if (first < 0 && dot(v3Dir, corners[k]) >= 0.0)
            first = k;
    }
    if (first < 0)
        return 0.0;
    vec3 kept[8];
    int count = 0;
    for (int k = 0; k < 4; ++k) {
        vec3 a = corners[(first + k) % 4];
        vec3 b = corners[(first + k + 1) % 4];
        float ha = dot(v3Dir, a);
        float hb = dot(v3Dir, b);
        if (ha >= 0.0)
            kept[count++] = a;
        if ((ha >= 0.0) != (hb >= 0.0))
            kept[count++] = a + (b - a) * (ha / (ha - hb));
    }
    float sum = 0.0;
    for (int k = 0; k < count; ++k) {
        vec3 a = kept[k];
        vec3 b = kept[(k + 1) % count];
        vec3 c = cross(a, b);
        float y = length(c);
        if (y > FLT_MIN)
            sum += dot(v3Dir, c) * atan(y, dot(a, b)) / y;
    }
    return 0.5 * sum;
}
void quadLightMidPointParams(int i, vec3 pos, vec3 normal, out BasicPointLightParams params)
{
    params.p = 0.25
        * (v_quadlight_vertices[4 * i] + v_quadlight_vertices[4 * i + 1]
            + v_quadlight_vertices[4 * i + 2] + v_quadlight_vertices[4 * i + 3]);
    params.l_normalized = normalize(params.p - pos);
    params.nl = max(0.0, dot(normal, params.l_normalized));
}
vec3 quadLightIrradianceForGivenSurfel(int i, vec3 pos, vec3 normal)
{
    return max(0.0, quadLightIrradianceFactor(i, pos, normal)) * v_quadlight_radiances[i];
}
#endif
#if NUM_DIR_LIGHTS > 0
vec3 dirLightIrradianceForLightDir(int i, out vec3 l_normalized)
{
    l_normalized = v_dirlight_dirs[i];
    return v_dirlight_irradiances[i];
}
vec3 dirLightIrradianceForGivenSurfel(
    int i, vec3 pos, vec3 normal, out BasicDirLightParams params)
{
    vec3 e = dirLightIrradianceForLightDir(i, params.l_normalized);
    params.nl = max(0.0, dot(normal, params.l_normalized));
    return params.nl * e;
}
#endif
)GLSL";

// Returns one shadow factor for all lights: the mean of their factors, weighted by the luminance
// of their unshadowed irradiance. Weights 3 and 1 with the first light half shadowed give (1.5 +
// 1) / 4 = 0.625. A negative shadow index means no shadow map, and lights that add nothing skip
// the lookup. Point lights below NUM_POINT_LIGHTS_AMBIENT are left out. Quad lights count as
// unshadowed and must come last: if nothing is shadowed so far, they cannot move the ratio from 1
// and are skipped. With no light at all the result is 1.
const char* const kShadowWeightingCode = R"GLSL(
float getGlobalShadow(vec3 vWorldPos, vec3 vWorldNormal)
{
#ifndef USE_SHADOW_MAPPING
    return 1.0;
#else
    const vec3 luminance = vec3(0.2125, 0.7154, 0.0721);
    float shadowed = 0.0;
    float total = 0.0;
#if NUM_POINT_LIGHTS > 0
#pragma optionNV(unroll none)
    for (int i = NUM_POINT_LIGHTS_AMBIENT; i < NUM_POINT_LIGHTS; ++i) {
        BasicPointLightParams p;
        float w = dot(luminance, pointLightIrradianceForGivenSurfel(
            i, vWorldPos, vWorldNormal, LIGHT_SQR_RADIUS(f_ptlight_sqr_radii[i]), p));
        float s = w;
#ifdef LIGHTING_POINT_SHADOWS
        if (i_ptlight_shadow[i] >= 0 && w > 0.0)
            s *= determineShadowPoint(i_ptlight_shadow[i], p.p, vWorldPos, vWorldNormal, p.nl,
                sqrt(f_ptlight_sqr_radii[i]));
#endif
        shadowed += s;
        total += w;
    }
#endif
#if NUM_SPOT_LIGHTS > 0
#pragma optionNV(unroll none)
    for (int i = 0; i < NUM_SPOT_LIGHTS; ++i) {
        BasicPointLightParams p;
        float w = dot(luminance, spotLightIrradianceForGivenSurfel(
            i, vWorldPos, vWorldNormal, LIGHT_SQR_RADIUS(f_splight_sqr_radii[i]), p));
        float s = w;
#ifdef LIGHTING_SPOT_SHADOWS
        if (i_splight_shadow[i] >= 0 && w > 0.0)
            s *= determineShadowSpot(i_splight_shadow[i], p.p, vWorldPos, vWorldNormal, p.nl,
                sqrt(f_splight_sqr_radii[i]));
#endif
        shadowed += s;
        total += w;
    }
#endif
#if NUM_SURFEL_LIGHTS > 0
#pragma optionNV(unroll none)
    for (int i = 0; i < NUM_SURFEL_LIGHTS; ++i) {
        BasicPointLightParams p;
        float w = dot(luminance, surfelLightIrradianceForGivenSurfel(
            i, vWorldPos, vWorldNormal, LIGHT_SQR_RADIUS(f_srflight_sqr_radii[i]), p));
        float s = w;
#ifdef LIGHTING_POINT_SHADOWS
        if (i_srflight_shadow[i] >= 0 && w > 0.0)
            s *= determineShadowPoint(i_srflight_shadow[i], p.p, vWorldPos, vWorldNormal, p.nl,
                sqrt(f_srflight_sqr_radii[i]));
#endif
        shadowed += s;
        total += w;
    }
#endif
#if NUM_DIR_LIGHTS > 0
#pragma optionNV(unroll none)
    for (int i = 0; i < NUM_DIR_LIGHTS; ++i) {
        BasicDirLightParams p;
        float w = dot(luminance, dirLightIrradianceForGivenSurfel(i, vWorldPos, vWorldNormal, p));
        float s = w;
#ifdef LIGHTING_DIR_SHADOWS
        if (i_dirlight_shadow[i] >= 0 && w > 0.0)
            s *= determineShadowDir(
                i_dirlight_shadow[i], vec3(0.0), vWorldPos, vWorldNormal, p.nl, 0.0);
#endif
        shadowed += s;
        total += w;
    }
#endif
#if NUM_QUAD_LIGHTS > 0
    if (shadowed != total) {
#pragma optionNV(unroll none)
        for (int i = 0; i < NUM_QUAD_LIGHTS; ++i) {
            float w = dot(luminance, quadLightIrradianceForGivenSurfel(i, vWorldPos, vWorldNormal));
            shadowed += w;
            total += w;
        }
    }
#endif
    return total > 0.0 ? shadowed / total : 1.0;
#endif
}
)GLSL";

// The extract functions return irradiance without the receiver's cosine, which is left to the code
// using the Light. Light is built by position, shadowed before unshadowed; swapping them would
// still compile. Shadow maps are consulted only for nl above 0.01, so at grazing angles or facing
// away both values stay equal. Without CPA_LIGHT_SIZES, size is projected area times attenuation:
// area 0.02 at distance 2 from a true point gives 0.005. The quad function differs: its factor
// already contains the cosine, and its shadow is looked up as if from a point at the quad's
// centre.
const char* const kLightingCalculationsCode = R"GLSL(
#if NUM_POINT_LIGHTS > 0
Light extractPointLightParams(int i, Surfel surfel)
{
    float sqrDist;
    vec3 l;
    float d;
    vec3 unshadowed = pointLightIrradianceForLightDir(
        i, v_pos_world, LIGHT_SQR_RADIUS(f_ptlight_sqr_radii[i]), sqrDist, l, d);
    vec3 shadowed = unshadowed;
#ifdef LIGHTING_POINT_SHADOWS
    float nl = dot(surfel.normal, l);
    if (i_ptlight_shadow[i] >= 0 && nl > 0.01)
        shadowed *= determineShadowPoint(i_ptlight_shadow[i], v_ptlight_pos[i], v_pos_world,
            surfel.normal, nl, sqrt(f_ptlight_sqr_radii[i]));
#endif
#ifdef CPA_LIGHT_SIZES
    float size = f_ptlight_sizes[i];
#else
    float size = f_ptlight_proj_areas[i] * d;
#endif
    return Light(l, shadowed, unshadowed, size);
}
#endif
#if NUM_SPOT_LIGHTS > 0
Light extractSpotLightParams(int i, Surfel surfel)
{
    float sqrDist;
    vec3 l;
    float d;
    vec3 unshadowed = spotLightIrradianceForLightDir(
        i, v_pos_world, LIGHT_SQR_RADIUS(f_splight_sqr_radii[i]), sqrDist, l, d);
    vec3 shadowed = unshadowed;
#ifdef LIGHTING_SPOT_SHADOWS
    float nl = dot(surfel.normal, l);
    if (i_splight_shadow[i] >= 0 && nl > 0.01)
        shadowed *= determineShadowSpot(i_splight_shadow[i], v_splight_pos[i], v_pos_world,
            surfel.normal, nl, sqrt(f_splight_sqr_radii[i]));
#endif
#ifdef CPA_LIGHT_SIZES
    float size = f_splight_sizes[i];
#else
    float size = f_splight_proj_areas[i] * d;
#endif
    return Light(l, shadowed, unshadowed, size);
}
#endif
#if NUM_SURFEL_LIGHTS > 0
Light extractSurfelLightParams(int i, Surfel surfel)
{
    float sqrDist;
    vec3 l;
    float d;
    vec3 unshadowed = surfelLightIrradianceForLightDir(
        i, v_pos_world, LIGHT_SQR_RADIUS(f_srflight_sqr_radii[i]), sqrDist, l, d);
    vec3 shadowed = unshadowed;
#ifdef LIGHTING_POINT_SHADOWS
    float nl = dot(surfel.normal, l);
    if (i_srflight_shadow[i] >= 0 && nl > 0.01)
        shadowed *= determineShadowPoint(i_srflight_shadow[i], v_srflight_pos[i], v_pos_world,
            surfel.normal, nl, sqrt(f_srflight_sqr_radii[i]));
#endif
#ifdef CPA_LIGHT_SIZES
    float size = f_srflight_sizes[i];
#else
    float size = f_srflight_proj_areas[i] * d;
#endif
    return Light(l, shadowed, unshadowed, size);
}
#endif
#if NUM_DIR_LIGHTS > 0
Light extractDirLightParams(int i, Surfel surfel)
{
    vec3 l;
    vec3 unshadowed = dirLightIrradianceForLightDir(i, l);
    vec3 shadowed = unshadowed;
#ifdef LIGHTING_DIR_SHADOWS
    float nl = dot(surfel.normal, l);
    if (i_dirlight_shadow[i] >= 0 && nl > 0.01)
        shadowed *= determineShadowDir(
            i_dirlight_shadow[i], vec3(0.0), v_pos_world, surfel.normal, nl, 0.0);
#endif
#ifdef CPA_LIGHT_SIZES
    float size = f_dirlight_sizes[i];
#else
    float size = f_dirlight_solid_angles[i];
#endif
    return Light(l, shadowed, unshadowed, size);
}
#endif
#if NUM_QUAD_LIGHTS > 0
vec3 shadowedQuadLightIrradiance(int i, Surfel surfel)
{
    float factor = max(0.0, quadLightIrradianceFactor(i, v_pos_world, surfel.normal));
#ifdef LIGHTING_POINT_SHADOWS
    if (i_quadlight_shadow[i] >= 0 && factor > 0.0) {
        BasicPointLightParams p;
        quadLightMidPointParams(i, v_pos_world, surfel.normal, p);
        factor *= determineShadowPoint(
            i_quadlight_shadow[i], p.p, v_pos_world, surfel.normal, p.nl, 0.0);
    }
#endif
    return factor * v_quadlight_radiances[i];
}
#endif
)GLSL";

} // namespace MIRAVEL::mview
