// Inside the scene renderer's generated programs the common fragment prelude
// already holds all of this; the legacy material defines HAS_RENDERER_PRELUDE.
#ifndef HAS_RENDERER_PRELUDE
#define M_PI 3.14159265358979
#define M_PI_2 1.5707963267948966
#define M_1_PI 0.31830988618379

vec2 PMap(vec3 v) { return (v.xy / (1.0 + v.z)) * 0.5 + 0.5; }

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
    float beta = atan(sinBeta, cosBeta);
    float alpha;
    float gamma;
    if (sinBeta > 1e-6) {
        alpha = atan(b.y, t.y);
        gamma = atan(n.z, -n.x);
    } else {
        alpha = atan(-t.z, b.z);
        gamma = 0.0;
    }
    return vec3(alpha, beta, gamma);
}

vec3 rotate(vec3 i, vec3 axis, float angle)
{
    return i * cos(angle) + axis * dot(axis, i) * (1.0 - cos(angle)) + sin(angle) * cross(axis, i);
}

void alignedLocalSys(vec3 n, vec3 align, out vec3 x, out vec3 y)
{
    if (abs(dot(align, n)) > 0.99999) {
        if (abs(n.x) < 0.9)
            x = normalize(vec3(0.0, -n.z, n.y));
        else
            x = normalize(vec3(n.z, 0.0, -n.x));
    } else {
        x = normalize(align - dot(align, n) * n);
    }
    y = cross(n, x);
}

vec3 toSystem(vec3 x, vec3 y, vec3 z, vec3 a) { return vec3(dot(x, a), dot(y, a), dot(z, a)); }
vec3 fromSystem(vec3 x, vec3 y, vec3 z, vec3 a) { return a.x * x + a.y * y + a.z * z; }

float fresnel_s(float ci, float ct, float eta1, float eta2)
{
    float r = (eta1 * ci - eta2 * ct) / (eta1 * ci + eta2 * ct);
    return r * r;
}

float fresnel_d(float ci, float ct, float eta1, float eta2)
{
    float r = (eta1 * ct - eta2 * ci) / (eta1 * ct + eta2 * ci);
    return r * r;
}

float fresnel(float ci, float ct, float eta1, float eta2)
{
    return clamp(0.5 * (fresnel_s(ci, ct, eta1, eta2) + fresnel_d(ci, ct, eta1, eta2)), 0.0, 1.0);
}

vec3 YUV2RGB(float y, float u, float v)
{
    return vec3(y + 1.13983 * v, y - 0.39465 * u - 0.5806 * v, y + 2.03211 * u);
}

vec3 YuvNonLinear2Rgb(vec3 yuv, int mode)
{
    if (mode == 1)
        return max(YUV2RGB(yuv.x, yuv.y, yuv.z), vec3(0.0));
    if (mode == 2) {
        vec3 c = YUV2RGB(yuv.x, yuv.y, yuv.z);
        return c * c;
    }
    if (mode == 3) {
        float y2 = yuv.x * yuv.x;
        return max(YUV2RGB(y2, yuv.y * y2, yuv.z * y2), vec3(0.0));
    }
    return vec3(1.0, 0.0, 0.0);
}

uniform mat3 m33_mat_to_rspace;
uniform mat3 m33_light_to_rspace;
uniform vec3 v3_tweak_color = vec3(1.0, 1.0, 1.0);

vec3 lightToRSpace(vec3 light) { return light * m33_light_to_rspace; }
vec3 materialToRSpace(vec3 m) { return (v3_tweak_color * m) * m33_mat_to_rspace; }

#ifdef SPECTRAL_CALC
uniform mat3 Mspec_X;
uniform mat3 Mspec_Y;
uniform mat3 Mspec_Z;
vec3 multMaterialLight(vec3 m, vec3 light)
{
    vec3 c = v3_tweak_color * m;
    return vec3(dot(c, Mspec_X * light), dot(c, Mspec_Y * light), dot(c, Mspec_Z * light));
}
#elif defined(USE_HUE_SHIFT)
uniform float f_hue_shift = 0.0;
uniform float f_contrast_scale = 1.0;
uniform float f_contrast_exp = 1.0;
vec3 rgbToHsv(vec3 c)
{
    vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(c.bg, K.wz), vec4(c.gb, K.xy), step(c.b, c.g));
    vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
    float d = q.x - min(q.w, q.y);
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + 1e-10)), d / (q.x + 1e-10), q.x);
}
vec3 hsvToRgb(vec3 c)
{
    vec4 K = vec4(1.0, 2.0 / 3.0, 1.0 / 3.0, 3.0);
    vec3 p = abs(fract(c.xxx + K.xyz) * 6.0 - K.www);
    return c.z * mix(K.xxx, clamp(p - K.xxx, 0.0, 1.0), c.y);
}
vec3 multMaterialLight(vec3 m, vec3 light)
{
    vec3 hsv = rgbToHsv(max(materialToRSpace(m), vec3(0.0)));
    hsv.x = mod(hsv.x + f_hue_shift, 1.0);
    hsv.z = pow(f_contrast_scale * hsv.z, f_contrast_exp);
    return hsvToRgb(hsv) * lightToRSpace(light);
}
#else
vec3 multMaterialLight(vec3 m, vec3 light) { return materialToRSpace(m) * lightToRSpace(light); }
#endif

in vec3 v_tangent_world;
in vec3 v_pos_world;
in vec3 v_normal_world;
in vec3 texCoord;
#endif
