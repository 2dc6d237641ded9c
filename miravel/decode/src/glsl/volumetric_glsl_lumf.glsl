#line 1 2 // -- volumetric_glsl_lumf
// shadertype=glsl
// Approximate rendering of a homogeneous translucent volumetric material with
// a clear coat layer. The light scattered inside the medium comes from the
// precomputed multi-flux tables; the coat is handled by the common main code,
// and the unscattered light by the renderer's transparency shader, which
// reads the extinction basis declared here.

#ifndef VOLUMETRIC
#error Inconsistent use of deferred volumetric transmission shader, missing define VOLUMETRIC
#endif

// Extinction per basis cluster (per mm) and the clusters' weights in the
// target colour channels, for the unscattered light.
uniform vec4 ExtinctionCoeffInAdaptiveBasis;
uniform mat3x4 AdaptiveBasisToTargetColorSpace;
// Scene depth units to mm.
uniform float SceneDepthUnitScale;

const float WeightMultifluxR = 1.0;
const float WeightMultifluxT = 1.0;
const float WeightDirectTransmission = 1.0;
const bool UseMcGuireWeight = true;

#ifndef DISABLE_MULTIFLUX
// x: view direction index, y: light direction index, z: thickness index.
uniform sampler3D MultifluxR;
uniform sampler3D MultifluxT;
// Red: direction index plus interpolation weight of a cosine.
uniform sampler2D MultifluxAngleInterp;
uniform vec2 MultifluxThicknessRange;
// CIE XYZ to the target colour space.
uniform mat3 MultifluxColorTransform;
#endif

struct viewdata {
    vec3 n;
    vec3 t;
    vec3 b;
    vec3 V;
    float distFrontToBack;
    float thickness;
};

#define RenderingIntegralData vec3

#ifndef DISABLE_MULTIFLUX
float trilinear(float f000, float f100, float f010, float f110, float f001, float f101,
    float f011, float f111, vec3 w)
{
    float f00 = mix(f000, f100, w.x);
    float f01 = mix(f001, f101, w.x);
    float f10 = mix(f010, f110, w.x);
    float f11 = mix(f011, f111, w.x);
    float f0 = mix(f00, f10, w.y);
    float f1 = mix(f01, f11, w.y);
    return mix(f0, f1, w.z);
}

vec4 trilinear(vec4 f000, vec4 f100, vec4 f010, vec4 f110, vec4 f001, vec4 f101, vec4 f011,
    vec4 f111, vec3 w)
{
    vec4 f00 = mix(f000, f100, w.x);
    vec4 f01 = mix(f001, f101, w.x);
    vec4 f10 = mix(f010, f110, w.x);
    vec4 f11 = mix(f011, f111, w.x);
    vec4 f0 = mix(f00, f10, w.y);
    vec4 f1 = mix(f01, f11, w.y);
    return mix(f0, f1, w.z);
}

vec4 interp3D(sampler3D table, ivec3 p0, ivec3 p1, vec3 w)
{
    return trilinear(texelFetch(table, ivec3(p0.x, p0.y, p0.z), 0),
        texelFetch(table, ivec3(p1.x, p0.y, p0.z), 0), texelFetch(table, ivec3(p0.x, p1.y, p0.z), 0),
        texelFetch(table, ivec3(p1.x, p1.y, p0.z), 0), texelFetch(table, ivec3(p0.x, p0.y, p1.z), 0),
        texelFetch(table, ivec3(p1.x, p0.y, p1.z), 0), texelFetch(table, ivec3(p0.x, p1.y, p1.z), 0),
        texelFetch(table, ivec3(p1.x, p1.y, p1.z), 0), w);
}

// Direction index and weight towards the next direction of a cosine.
vec4 mfGetAngleLerpData(float u)
{
    float width = float(textureSize(MultifluxAngleInterp, 0).x);
    float v = texture(MultifluxAngleInterp, vec2(u - 0.5 / width, 0.5)).r;
    return vec4(floor(v), v - floor(v), 0.0, 0.0);
}

// Thickness index and weight, the samples evenly spaced in ln(t + 1).
vec2 mfGetThicknessLerpData(sampler3D table, float thickness)
{
    float n = float(textureSize(table, 0).z);
    float tmin = MultifluxThicknessRange.x;
    float tmax = MultifluxThicknessRange.y;
    float t = clamp(thickness, tmin, tmax);
    float T = clamp(n * log(t - tmin + 1.0) / log(tmax - tmin + 1.0), 0.0, n - 1.0);
    return vec2(floor(T), T - floor(T));
}

vec4 mfEvaluateFlux(sampler3D table, float viewCos, float lightCos, float thickness)
{
    vec4 view = mfGetAngleLerpData(abs(viewCos));
    vec4 light = mfGetAngleLerpData(abs(lightCos));
    vec2 depth = mfGetThicknessLerpData(table, thickness);
    ivec3 p0 = ivec3(int(view.x), int(light.x), int(depth.x));
    // At the last sample the weight is 0: stay inside the table.
    ivec3 p1 = min(p0 + ivec3(1), textureSize(table, 0) - ivec3(1));
    vec3 w = clamp(vec3(view.y, light.y, depth.y), 0.0, 1.0);
    return max(interp3D(table, p0, p1, w), vec4(0.0));
}

vec3 multMultifluxLight(vec3 flux, vec3 light)
{
    return (flux * MultifluxColorTransform) * (light * m33_light_to_rspace);
}
#else
vec4 mfEvaluateFlux(sampler3D table, float viewCos, float lightCos, float thickness)
{
    return vec4(0.0);
}

vec3 multMultifluxLight(vec3 flux, vec3 light) { return flux * (light * m33_light_to_rspace); }
#endif

void fillViewFrame(vec3 wo, vec3 normal, inout viewdata vdata)
{
    vec3 n = normal;
#ifdef VIEWER_NORMAL_CORRECTION
    if (dot(wo, n) < 0.0)
        n = normalize(cross(cross(wo, n), wo));
#endif
    vdata.n = n;
    vdata.t = normalize(vec3(n.z, 0.0, -n.x));
    vdata.b = normalize(cross(n, vdata.t));
    vdata.V = toSystem(vdata.t, vdata.b, vdata.n, wo);
    vdata.V.z = max(0.0, vdata.V.z);
}

void precalcViewData(vec3 wo, out viewdata vdata, vec2 uv)
{
    fillViewFrame(wo, vec3(0.0, 0.0, 1.0), vdata);
    vec2 screen = gl_FragCoord.xy / vec2(v2i_screen_size);
    float backDepth = unproject_depth(fetch(DepthOfTransparentBackface, screen).r);
    float frontDepth = unproject_depth(gl_FragCoord.z);
    vdata.distFrontToBack = abs(frontDepth - backDepth) * SceneDepthUnitScale;
    vdata.thickness = max(vdata.distFrontToBack * vdata.V.z, 0.0);
}

RenderingIntegralData renderingIntegralInit() { return vec3(0.0); }

void renderingIntegralAdd(inout RenderingIntegralData data, viewdata vdata, vec3 lightDir,
    float transmission, vec3 irradiance, float solidAngle, vec2 uv)
{
#ifndef DISABLE_MULTIFLUX
    if (vdata.V.z < 0.0)
        return;
    float l = lightDir.z;
    if (l >= 0.0) {
        // View and light on the same side: scattered back out.
        data += WeightMultifluxR
            * multMultifluxLight(
                mfEvaluateFlux(MultifluxR, vdata.V.z, l, vdata.thickness).xyz, irradiance);
    } else {
        // Light from the far side: scattered through.
        data += WeightMultifluxT
            * multMultifluxLight(mfEvaluateFlux(MultifluxT, vdata.V.z, l, 0.0).xyz, irradiance);
    }
#endif
}

// The medium has no exact diffuse term of its own.
void renderingIntegralAddDiffuse(inout RenderingIntegralData data, float factor, vec3 radiance) { }

void renderingIntegralAddScaled(
    inout RenderingIntegralData data, float scale, RenderingIntegralData other)
{
    data += scale * other;
}

vec3 renderingIntegralGetResult(RenderingIntegralData data, viewdata vdata) { return data; }

vec3 surfelGetModelNormal(Surfel surfel) { return surfel.normal; }

#if defined(USE_PREFILTERED_DIFFUSE_ENVMAP) || defined(USE_PREFILTERED_GAUSS_ENVMAPS)
// The medium receives no prefiltered environment light.
vec3 btf_prefiltered(viewdata vdata, vec2 uv, vec3 n, vec3 t, vec3 b, vec3 v)
{
    vec3 normal = fromSystem(t, b, n, vdata.n);
    return vec3(0.0) * normal;
}
#endif
