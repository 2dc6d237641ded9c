/*
 * Holds GLSL text for the generated programs: the bodies of the two tessellation stages and the
 * common start of the fragment shaders. The control stage passes corners on as tco_* arrays, the
 * evaluation stage blends and displaces them, and its v_* outputs are the inputs the fragment
 * prelude declares. Names and centroid qualifiers must therefore change together. The texts carry
 * no #version line and choose their variants by macros, so both must be placed ahead of them.
 * Several uniforms, such as f_tess_granularity and f_to_world_mm, are set by name in GLSLBase, so
 * renaming one here means renaming it there.
 */
#include <miravel/mview/GeneratorSources.h>

namespace MIRAVEL::mview {

const char* const kTessControlBody = R"(
layout(vertices = 3) out;

in vec3 vso_pos_world[];
in vec3 vso_normal_world[];
in vec3 vso_tangent_world[];
in vec3 vso_texcoord[];
in float vso_height[];

out vec3 tco_pos_world[];
out vec3 tco_normal_world[];
out vec3 tco_tangent_world[];
out vec3 tco_texcoord[];

uniform mat4 m44_mvp;
uniform ivec2 v2_screen_resolution;
uniform float f_tess_granularity;
uniform float f_tess_contour_factor;
uniform vec4 v4_center_of_proj;

#ifndef TESS_FIXED_MAX
#define TESS_FIXED_MAX 1000
#endif

vec2 toPixels(int i)
{
    vec4 p = m44_mvp * vec4(vso_pos_world[i] + vso_height[i] * vso_normal_world[i], 1.0);
    return p.xy / p.w * 0.5 * vec2(v2_screen_resolution);
}

float contour(int i)
{
    return 1.0 - dot(vso_normal_world[i], normalize(v4_center_of_proj.xyz - vso_pos_world[i]));
}

void main()
{
    tco_pos_world[gl_InvocationID] = vso_pos_world[gl_InvocationID];
    tco_normal_world[gl_InvocationID] = vso_normal_world[gl_InvocationID];
    tco_tangent_world[gl_InvocationID] = vso_tangent_world[gl_InvocationID];
    tco_texcoord[gl_InvocationID] = vso_texcoord[gl_InvocationID];
    if (gl_InvocationID != 0)
        return;
#ifdef POINT_LIGHT_SHADOW_PASS
    vec3 levels = vec3(3.0);
#else
    vec2 p0 = toPixels(0);
    vec2 p1 = toPixels(1);
    vec2 p2 = toPixels(2);
    // Each corner's entry is the length of the edge opposite to it.
    vec3 lengths = vec3(length(p1 - p2), length(p0 - p2), length(p0 - p1));
    vec3 c = vec3(contour(0), contour(1), contour(2));
    vec3 d = 0.5 * vec3(c.y + c.z, c.x + c.z, c.x + c.y);
    vec3 factors = vec3(1.0) + f_tess_contour_factor * d * d;
    // The finest granularity is one pixel.
    vec3 levels = min(ceil(factors * lengths / f_tess_granularity), ceil(lengths / 1.0));
#endif
    ivec3 clamped = clamp(ivec3(levels), ivec3(1), ivec3(TESS_FIXED_MAX));
    gl_TessLevelInner[0] = float(max(clamped.x, max(clamped.y, clamped.z)));
    gl_TessLevelOuter[0] = float(clamped.x);
    gl_TessLevelOuter[1] = float(clamped.y);
    gl_TessLevelOuter[2] = float(clamped.z);
}
)";

// Blends the three corners by gl_TessCoord and moves the point along the normal. A red value of
// 0.2 with offset 0.1 and f_to_world_mm 2 gives a height of 0.6. Blended normals and tangents lose
// unit length, so safeUnit restores it, falling back to the x axis below 1e-8. textureLod names
// level 0 because this stage has no screen derivatives to choose one. gl_Position is computed
// after the displacement, so it matches the position passed on. USE_GEOM switches the output names
// through the TES_* macros, for a geometry stage in between.
const char* const kTessEvaluationBody = R"(
layout(triangles) in;

in vec3 tco_pos_world[];
in vec3 tco_normal_world[];
in vec3 tco_tangent_world[];
in vec3 tco_texcoord[];

#ifdef USE_GEOM
out vec3 gs_pos_world;
out vec3 gs_tangent_world;
out vec3 gs_texcoord;
out vec3 gs_normal_world;
#define TES_POSITION gs_pos_world
#define TES_TANGENT gs_tangent_world
#define TES_TEXCOORD gs_texcoord
#define TES_NORMAL gs_normal_world
#else
centroid out vec3 v_pos_world;
centroid out vec3 v_tangent_world;
out vec3 texCoord;
centroid out vec3 v_normal_world;
#define TES_POSITION v_pos_world
#define TES_TANGENT v_tangent_world
#define TES_TEXCOORD texCoord
#define TES_NORMAL v_normal_world
#endif

uniform mat4 m44_mvp;
uniform sampler2D displacementTex;
uniform float f_displacement_offset = 0.0;
uniform float f_to_world_mm;

vec3 safeUnit(vec3 v)
{
    float l = length(v);
    return l < 1e-8 ? vec3(1.0, 0.0, 0.0) : v / l;
}

void main()
{
    vec3 b = gl_TessCoord;
    vec3 position = b.x * tco_pos_world[0] + b.y * tco_pos_world[1] + b.z * tco_pos_world[2];
    vec3 normal = safeUnit(
        b.x * tco_normal_world[0] + b.y * tco_normal_world[1] + b.z * tco_normal_world[2]);
    vec3 texcoord = b.x * tco_texcoord[0] + b.y * tco_texcoord[1] + b.z * tco_texcoord[2];
    vec3 tangent = safeUnit(
        b.x * tco_tangent_world[0] + b.y * tco_tangent_world[1] + b.z * tco_tangent_world[2]);
    float height
        = f_to_world_mm * (textureLod(displacementTex, texcoord.xy, 0.0).r + f_displacement_offset);
    position += height * normal;
    gl_Position = m44_mvp * vec4(position, 1.0);
    TES_POSITION = position;
    TES_TANGENT = tangent;
    TES_TEXCOORD = texcoord;
    TES_NORMAL = normal;
}
)";

// Under TRANSMISSION_OIT_SHADER, FragColor is a plain global, so code writing to it still
// compiles, but FragA and FragB are the real outputs. multMaterialLight has three variants:
// spectral matrices, hue shift or plain product; spectral wins if both macros are set.
// parallaxCorrectedReflexionVector takes the farther plane per axis and then the nearest of these:
// from the centre of a box of half-size 1, direction (1, 0.5, 0.25) gives 1, 2 and 4, so the ray
// leaves at 1. getSurfel turns the normal to the visible side and needs the v_* inputs that
// COMMON_NO_CUSTOM_VERTEX_INPUT removes.
const char* const kCommonFragmentPrelude = R"(#line 1 1
// Common fragment prelude of the generated programs.

#define M_PI 3.14159265358979
#define M_PI_2 1.5707963267948966
#define M_1_PI 0.31830988618379
#define M_SQRT2 1.41421356237309504880
#define FLT_MIN 1.175494351e-38
#define FLT_EPSILON 1.192092896e-07
#define HALF_EPSILON 0.00097656

#ifndef COMMON_NO_CUSTOM_VERTEX_INPUT
centroid in vec3 v_tangent_world;
centroid in vec3 v_pos_world;
centroid in vec3 v_normal_world;
#endif
in vec3 texCoord;

#ifdef TRANSMISSION_OIT_SHADER
layout(location = 0) out vec4 FragA;
layout(location = 1) out vec4 FragB;
vec4 FragColor;
#else
out vec4 FragColor;
#endif

#ifdef MULTISAMPLING
#define SAMPLER2D sampler2DMS
#else
#define SAMPLER2D sampler2D
#endif

#ifdef VOLUMETRIC
uniform SAMPLER2D DepthOfTransparentBackface;
uniform float f_near;
uniform float f_far;
uniform ivec2 v2i_screen_size;
#endif

#ifdef NUM_SH_LEVELS
uniform vec3 env_SH_coeffs[NUM_SH_COEFFS];
#endif

uniform vec4 v4_center_of_proj;

#if (defined(USE_PREFILTERED_GAUSS_ENVMAPS) || defined(USE_PREFILTERED_DIFFUSE_ENVMAP) || defined(USE_CUBE_MAP)) && defined(USE_PARALLAX_CORRECTED_ENVMAPS)
uniform vec3 v_env_gauss_aabb_min;
uniform vec3 v_env_gauss_aabb_max;
uniform vec3 v_env_gauss_position_world;
#endif

#if defined(USE_PREFILTERED_GAUSS_ENVMAPS) || defined(USE_PREFILTERED_GAUSS_ENVMAPS_FOR_ROUGH_CC)
uniform samplerCube env_ggx_offset_min;
uniform samplerCube env_ggx_offset_max;
uniform samplerCube env_gauss;
#define GGX_OFFSET_ALPHA_MIN 0.15
#define GGX_OFFSET_ALPHA_MAX 0.6
#define GGX_OFFSET_MID_LINEARITY_CORRECTION (0.158 / (0.18444739282131195 - 0.53253060579299927))
#define LOD_0_SIGMA (0.125 / 180.0 * M_PI)
#endif

#define GAUSSIAN2_INTEGRAL_GUESS_MIN_COS_THETA 0.001
#define WARD_FRESNEL_INTEGRAL_GUESS_MIN_COS_THETA 0.25881904510252076234889883762405

#ifdef MULTISAMPLING
vec4 fetch(SAMPLER2D s, vec2 uv)
{
    ivec2 p = ivec2(floor(uv * vec2(textureSize(s))));
    vec4 sum = vec4(0.0);
    for (int i = 0; i < MULTISAMPLING_NUM_SAMPLES; ++i)
        sum += texelFetch(s, p, i);
    return sum / float(MULTISAMPLING_NUM_SAMPLES);
}
#else
vec4 fetch(SAMPLER2D s, vec2 uv) { return texture(s, uv); }
#endif

#ifdef VOLUMETRIC
float linearize_depth(float d) { return 2.0 * f_near / (f_far + f_near - d * (f_far - f_near)); }
float unproject_depth(float d)
{
    float z = 2.0 * d - 1.0;
    return 2.0 * f_near * f_far / (f_far + f_near - z * (f_far - f_near));
}
#endif

float max3(vec3 v) { return max(v.x, max(v.y, v.z)); }
float min3(vec3 v) { return min(v.x, min(v.y, v.z)); }
float avg3(vec3 v) { return (v.x + v.y + v.z) / 3.0; }
float sqr(float x) { return x * x; }
vec2 sqr(vec2 x) { return x * x; }
vec3 sqr(vec3 x) { return x * x; }
void swap(inout float a, inout float b)
{
    float t = a;
    a = b;
    b = t;
}
float clampedDot(vec3 a, vec3 b) { return clamp(dot(a, b), 0.0, 1.0); }
vec2 PMap(vec3 dir) { return dir.xy / (1.0 + dir.z) * 0.5 + 0.5; }
vec3 cartesian_from_parabolic(vec2 p)
{
    vec2 s = 2.0 * (p - 0.5);
    float d = dot(s, s);
    return vec3(2.0 * s.x, 2.0 * s.y, 1.0 - d) / (d + 1.0);
}
vec2 polar_from_cartesian(vec3 v) { return vec2(acos(clamp(v.z, -1.0, 1.0)), atan(v.y, v.x)); }
vec3 cartesian_from_polar(float theta, float phi)
{
    return vec3(sin(theta) * cos(phi), sin(theta) * sin(phi), cos(theta));
}
vec2 polar_from_parabolic(vec2 p) { return polar_from_cartesian(cartesian_from_parabolic(p)); }
vec3 computeEulers(vec3 t, vec3 b, vec3 n)
{
    float cosBeta = clamp(n.y, -1.0, 1.0);
    float sinBeta = sqrt(1.0 - cosBeta * cosBeta);
    float y = atan(sinBeta, cosBeta);
    float x;
    float z;
    if (sinBeta > 1e-6) {
        x = atan(b.y, t.y);
        z = atan(n.z, -n.x);
    } else {
        x = atan(-t.z, b.z);
        z = 0.0;
    }
    return vec3(x, y, z);
}
vec3 rotate(vec3 v, vec3 axis, float angle)
{
    float c = cos(angle);
    float s = sin(angle);
    return v * c + cross(axis, v) * s + axis * dot(axis, v) * (1.0 - c);
}
vec3 safeNormalize(vec3 v, vec3 fallback)
{
    float l2 = dot(v, v);
    return l2 > 0.0 ? v / sqrt(l2) : fallback;
}
vec3 orthoVec(vec3 n)
{
    return abs(n.x) < 0.9 ? normalize(vec3(0.0, -n.z, n.y)) : normalize(vec3(n.z, 0.0, -n.x));
}
float cos2sin(float c) { return sqrt(1.0 - clamp(c * c, 0.0, 1.0)); }
float cos2tan(float c) { return cos2sin(c) / c; }
void ONB(vec3 n, out vec3 x, out vec3 y)
{
    x = orthoVec(n);
    y = cross(n, x);
}
void alignedLocalSys(vec3 n, vec3 a, out vec3 x, out vec3 y)
{
    if (abs(dot(a, n)) > 0.99999)
        x = orthoVec(n);
    else
        x = normalize(a - dot(a, n) * n);
    y = cross(n, x);
}
vec3 toSystem(vec3 x, vec3 y, vec3 z, vec3 v) { return vec3(dot(x, v), dot(y, v), dot(z, v)); }
vec3 fromSystem(vec3 x, vec3 y, vec3 z, vec3 v) { return v.x * x + v.y * y + v.z * z; }
float fresnel_s(float ci, float ct, float index1, float index2)
{
    return sqr((index1 * ci - index2 * ct) / (index1 * ci + index2 * ct));
}
float fresnel_d(float ci, float ct, float index1, float index2)
{
    return sqr((index1 * ct - index2 * ci) / (index1 * ct + index2 * ci));
}
float fresnel(float ci, float ct, float index1, float index2)
{
    return clamp(0.5 * (fresnel_s(ci, ct, index1, index2) + fresnel_d(ci, ct, index1, index2)),
        0.0, 1.0);
}
float fresnelSchlick(float c, float F0)
{
    return clamp(F0 + (1.0 - F0) * pow(1.0 - c, 5.0), 0.0, 1.0);
}
void refractionDirAndRefl(vec3 L, float index1, float index2, out vec3 T, out float R)
{
    T = -refract(-L, vec3(0.0, 0.0, 1.0), index1 / index2);
    R = fresnel(L.z, T.z, index1, index2);
}
float ggxTrowbridgeReitzIso(float NdotH, float alphaSqr)
{
    float c2 = NdotH * NdotH;
    return c2 < 1.0 - FLT_EPSILON ? sqr(alphaSqr / mix(1.0, alphaSqr, c2)) : 1.0;
}
#define ROSS_EPSILON (1e-5 * FLT_EPSILON)
float ggxRossG(float NdotV, float NdotL, float aV, float aL)
{
    float cv = max(abs(NdotV), ROSS_EPSILON);
    float cl = max(abs(NdotL), ROSS_EPSILON);
    float tan2V = (1.0 - cv * cv) / (cv * cv);
    float tan2L = (1.0 - cl * cl) / (cl * cl);
    return 2.0 / (sqrt(1.0 + aV * tan2V) + sqrt(1.0 + aL * tan2L));
}
float ggxRossGIso(float NdotV, float NdotL, float a) { return ggxRossG(NdotV, NdotL, a, a); }
float gaussIntegral(float sigma)
{
    if (sigma <= 0.02)
        return 2.0 * M_PI * sigma * sigma;
    float s = sigma;
    float P = 0.099737905375732 * s * s * s * s + 0.007946787210079 * s * s * s
        + 0.158426269593893 * s * s + 0.000009700369243 * s + 0.159154921978428;
    return max(0.0, 2.0 * M_PI - 1.0 / P);
}

uniform mat3 m33_mat_to_rspace;
uniform mat3 m33_light_to_rspace;
uniform vec3 v3_tweak_color = vec3(1.0, 1.0, 1.0);

vec3 YUV2RGB(vec3 yuv)
{
    return mat3(vec3(1.0, 1.0, 1.0), vec3(0.0, -0.39465, 2.03211), vec3(1.13983, -0.5806, 0.0))
        * yuv;
}
vec3 YuvNonLinear2Rgb(vec3 yuv, int mode)
{
    if (mode == 1)
        return max(YUV2RGB(yuv), vec3(0.0));
    if (mode == 2)
        return sqr(YUV2RGB(yuv));
    if (mode == 3) {
        float Y = yuv.x * yuv.x;
        return max(YUV2RGB(vec3(Y, yuv.y * Y, yuv.z * Y)), vec3(0.0));
    }
    return vec3(1.0, 0.0, 0.0);
}

#ifdef SPECTRAL_CALC
uniform mat3 Mspec_X;
uniform mat3 Mspec_Y;
uniform mat3 Mspec_Z;
vec3 multMaterialLight(vec3 col, vec3 light)
{
    col *= v3_tweak_color;
    return vec3(dot(col, Mspec_X * light), dot(col, Mspec_Y * light), dot(col, Mspec_Z * light));
}
#elif defined(USE_HUE_SHIFT)
uniform float f_hue_shift = 0.0;
uniform float f_contrast_scale = 1.0;
uniform float f_contrast_exp = 1.0;
vec3 rgbToHsv(vec3 c)
{
    c = max(c, vec3(0.0));
    float largest = max3(c);
    float smallest = min3(c);
    float delta = largest - smallest;
    float h = 0.0;
    if (delta > 1e-10) {
        if (largest == c.r)
            h = mod((c.g - c.b) / delta, 6.0);
        else if (largest == c.g)
            h = (c.b - c.r) / delta + 2.0;
        else
            h = (c.r - c.g) / delta + 4.0;
        h /= 6.0;
    }
    return vec3(h, largest > 1e-10 ? delta / largest : 0.0, largest);
}
vec3 hsvToRgb(vec3 c)
{
    vec3 p = abs(fract(c.xxx + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
    return c.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), c.y);
}
vec3 multMaterialLight(vec3 col, vec3 light)
{
    vec3 hsv = rgbToHsv((v3_tweak_color * col) * m33_mat_to_rspace);
    hsv.x = mod(hsv.x + f_hue_shift, 1.0);
    hsv.z = pow(f_contrast_scale * hsv.z, f_contrast_exp);
    return hsvToRgb(hsv) * (light * m33_light_to_rspace);
}
#else
vec3 multMaterialLight(vec3 col, vec3 light)
{
    return ((v3_tweak_color * col) * m33_mat_to_rspace) * (light * m33_light_to_rspace);
}
#endif
vec3 multMaterialLight(float value, vec3 light) { return value * (light * m33_light_to_rspace); }
vec3 lightToRSpace(vec3 light) { return light * m33_light_to_rspace; }
vec3 materialToRSpace(vec3 col) { return (v3_tweak_color * col) * m33_mat_to_rspace; }

#if defined(USE_PREFILTERED_GAUSS_ENVMAPS) || defined(USE_PREFILTERED_DIFFUSE_ENVMAP) || defined(USE_CUBE_MAP)
vec3 parallaxCorrectedReflexionVector(vec3 r)
{
#if defined(USE_PARALLAX_CORRECTED_ENVMAPS) && !defined(COMMON_NO_CUSTOM_VERTEX_INPUT)
    vec3 first = (v_env_gauss_aabb_max - v_pos_world) / r;
    vec3 second = (v_env_gauss_aabb_min - v_pos_world) / r;
    vec3 farther = max(first, second);
    float distance = min3(farther);
    return v_pos_world + r * distance - v_env_gauss_position_world;
#else
    return r;
#endif
}
#endif

#ifndef COMMON_NO_CUSTOM_VERTEX_INPUT
struct Surfel {
    vec3 normal;
    float facing;
#ifdef PBL_POSITIONAL_SPECULAR_ANTIALIASING
    float pixelArea;
#endif
};
Surfel getSurfel(vec3 v)
{
    Surfel s;
#ifdef PBL_POSITIONAL_SPECULAR_ANTIALIASING
    vec3 projected = v_pos_world - dot(v_pos_world, v) * v;
    vec3 dx = dFdx(projected);
    vec3 dy = dFdy(projected);
    vec3 d1 = dx + dy;
    vec3 d2 = dx - dy;
    s.pixelArea = 0.25 * M_PI * max(dot(d1, d1), dot(d2, d2));
#endif
    s.facing = gl_FrontFacing ? 1.0 : -1.0;
    s.normal = safeNormalize(v_normal_world, vec3(0.0, 0.0, 1.0)) * s.facing;
#ifdef VIEWER_NORMAL_CORRECTION
    if (dot(v, s.normal) < 0.0)
        s.normal = normalize(cross(cross(v, s.normal), v));
#endif
    return s;
}
#endif
)";

} // namespace MIRAVEL::mview
