#ifndef NUM_LOBES
#define NUM_LOBES 3
#endif
#define MIPMAP_PATCHES

// The renderer's common fragment prelude and lighting code declare these.
#ifndef HAS_RENDERER_PRELUDE
out vec4 FragColor;

#if NUM_DIR_LIGHTS > 0
uniform vec3 v_dirlight_dirs[NUM_DIR_LIGHTS];
uniform vec3 v_dirlight_irradiances[NUM_DIR_LIGHTS];
uniform float f_dirlight_sizes[NUM_DIR_LIGHTS];
#endif
#if NUM_POINT_LIGHTS > 0
uniform vec3 v_ptlight_pos[NUM_POINT_LIGHTS];
uniform vec3 v_ptlight_intensities[NUM_POINT_LIGHTS];
uniform float f_ptlight_sizes[NUM_POINT_LIGHTS];
#endif
#ifdef NUM_SH_LEVELS
uniform vec3 env_SH_coeffs[NUM_SH_COEFFS];
#endif
uniform vec4 v4_center_of_proj;
#endif
#ifdef NUM_SH_LEVELS
uniform sampler2D brdf_SH_coeffs;
#endif
#ifdef USE_CUBE_MAP
uniform samplerCube cubeMap;
#endif

uniform sampler3D BRDFcolors;
uniform sampler2D BTFpatches;
uniform sampler2D BTFsynth;
uniform sampler2D BTFLightIndicesAndWeights;

uniform float IOR;
uniform float CT_diffuse;
uniform float CT_coeffs[NUM_LOBES];
uniform float CT_F0s[NUM_LOBES];
uniform float CT_spreads[NUM_LOBES];

uniform int btf_num_light_dirs;
uniform int btf_num_view_dirs;
uniform int btf_flake_boost;
uniform ivec2 btf_patch_size;
uniform ivec2 btf_patchtex_size;
uniform ivec2 btf_synth_size;
uniform ivec2 btf_synthtex_size;
uniform float btf_view_parab_dist;
uniform float btf_lightsigma_sqr;
uniform float clearcoat_scale;
uniform float flake_scale;
uniform float brdf_scale;
#ifdef AREA_FORESHORTENING
uniform float btf_view_polar_dist;
#endif

#define SIN_TENTH_DEGREE 0.00174532836589830883577820272085

float CT_D(float N_H, float m)
{
    float c2 = N_H * N_H;
    float m2 = m * m;
    return exp((c2 - 1.0) / (c2 * m2)) / (m2 * c2 * c2);
}

float CT_F(float H_V, float F0) { return F0 + (1.0 - F0) * pow(1.0 - H_V, 5.0); }

float CT_G(float N_H, float N_V, float N_L, float H_V)
{
    return min(1.0, min(2.0 * N_H * N_V / H_V, 2.0 * N_H * N_L / H_V));
}

// The base BRDF times the light's cosine, both directions inside the coat.
float CT(vec3 wi, vec3 wo, float lightsize)
{
    float Hz = cos(clamp(lightsize * 0.5, 0.0, M_PI_2 - 0.001));
    float min_spread = sqrt((Hz * Hz - 1.0) / (Hz * Hz * log(0.6)));
    vec3 h = normalize(wi + wo);
    float N_V = wo.z;
    float N_L = wi.z;
    if (N_V < SIN_TENTH_DEGREE && N_L < SIN_TENTH_DEGREE)
        return 0.0;
    float N_H = h.z;
    float H_V = dot(h, wo);
    float result = CT_diffuse * N_L / M_PI;
    float G = CT_G(N_H, N_V, N_L, H_V);
    for (int l = 0; l < NUM_LOBES; ++l)
        result += CT_coeffs[l] * CT_D(N_H, max(min_spread, CT_spreads[l])) * CT_F(H_V, CT_F0s[l])
            * G / (M_PI * N_V);
    return result;
}

vec3 colorisotropic(vec3 wi, vec3 wo)
{
    vec3 h = normalize(wi + wo);
    vec3 x;
    vec3 y;
    alignedLocalSys(h, vec3(0.0, 0.0, -1.0), x, y);
    vec3 d = toSystem(x, y, h, wi);
    float theta_h = acos(clamp(h.z, -1.0, 1.0));
    float theta_d = acos(clamp(d.z, -1.0, 1.0));
    float phi_d = atan(d.y, d.x);
    if (phi_d < 0.0)
        phi_d += 2.0 * M_PI;
    return texture(BRDFcolors, vec3(theta_h * 2.0 / M_PI, theta_d * 2.0 / M_PI, phi_d / (2.0 * M_PI)))
        .rgb;
}

vec3 refractionDirAndRefl(vec3 L, float eta1, float eta2, out float R)
{
    float r = eta1 / eta2;
    float c = L.z;
    float cos_t = sqrt(clamp(1.0 - r * r * (1.0 - c * c), 0.0, 1.0));
    R = fresnel(c, cos_t, eta1, eta2);
    vec3 t = -r * L;
    t.z += r * c + cos_t;
    return t;
}

float interpw(float x)
{
    float y = (exp(-x * x / 2.0) - 0.606530659712633) / (1.0 - 0.606530659712633);
    return 1.0 - y * y * y * y;
}

float boostFlake(float f) { return f < 0.0 ? f : f + 5.0 * f * f; }

vec2 CalcPatchLookup(int view, int light, vec2 texc)
{
    vec2 s = texc * vec2(btf_synth_size);
    vec2 tile = floor(s);
    vec2 position = s - tile;
    ivec2 itile = ivec2(tile);
    int rows = btf_synth_size.y;
#ifdef AREA_FORESHORTENING
    rows = int(cos(float(view) * btf_view_polar_dist) * float(btf_synth_size.y));
#endif
    int p = (((itile.y % btf_synth_size.y) + btf_synth_size.y) % btf_synth_size.y) * btf_synth_size.x
        + (((itile.x % btf_synth_size.x) + btf_synth_size.x) % btf_synth_size.x);
    p = min(p, btf_synth_size.x * max(rows, 1) - 1);
    if (p % 3 == 0)
        position = position.yx;
    if (p % 2 == 0)
        position.x = 1.0 - position.x;
    if (p % 4 == 0)
        position.y = 1.0 - position.y;
    int map = view * btf_num_light_dirs + light;
    vec2 synth = vec2(float(map % btf_synthtex_size.x),
        float(p + (map / btf_synthtex_size.x) * btf_synth_size.x * btf_synth_size.y));
    synth = (synth + 0.5) / vec2(btf_synthtex_size);
    vec2 patchPosition = floor(texture(BTFsynth, synth).rg * 255.0 + 0.5);
    vec2 scale = vec2(btf_patch_size) / vec2(btf_patchtex_size);
    return patchPosition * scale + clamp(position, 0.005, 0.995) * scale;
}

vec3 flake_btf(vec3 wi, int view0, int view1, float f0, float f1, float azimuth, vec2 dx,
    vec2 dy, float lightsize)
{
#ifdef NO_FLAKES
    return vec3(0.0);
#else
    if (wi.z <= 0.0)
        return vec3(0.0);
    lightsize *= 0.8;
    float scale = exp(-lightsize * lightsize / (2.0 * btf_lightsigma_sqr));
    vec3 light = rotate(wi, vec3(0.0, 0.0, 1.0), -azimuth);
    vec2 v = PMap(light);
    vec3 sum = vec3(0.0);
    for (int k = 0; k < 2; ++k) {
        int view = k == 0 ? view0 : view1;
        float factor = k == 0 ? f0 : f1;
        vec2 first = vec2(v.x, v.y / 2.0);
        vec2 second = vec2(v.x, v.y / 2.0 + 0.5);
        if (view == 0) {
            float radius = 0.5 + length(v - vec2(0.5));
            first = vec2(radius, 0.25);
            second = vec2(radius, 0.75);
        }
        vec3 indices = texture(BTFLightIndicesAndWeights, first).rgb;
        vec3 weights = texture(BTFLightIndicesAndWeights, second).rgb;
        for (int j = 0; j < 3; ++j) {
            int light_index = int(indices[j] + 0.5);
            vec2 lookup = CalcPatchLookup(view, light_index, texCoord.xy);
            sum += factor * weights[j] * textureGrad(BTFpatches, lookup, dx, dy).rgb;
        }
    }
    if (btf_flake_boost != 0)
        sum = vec3(boostFlake(sum.r), boostFlake(sum.g), boostFlake(sum.b));
    return sum * flake_scale * scale;
#endif
}

vec3 BRDF(vec3 wo, vec3 wi, vec3 wo_trans, float lightsize)
{
    float R;
    vec3 wi_trans = refractionDirAndRefl(wi, 1.0, IOR, R);
    float f = CT(wi_trans, wo_trans, lightsize) * (1.0 - R);
    return clamp(brdf_scale * f * wi.z / wi_trans.z, 0.0, 1000.0) * colorisotropic(wi, wo);
}

vec4 shade_btf()
{
    vec3 n = normalize(v_normal_world);
    vec3 v = normalize(v4_center_of_proj.xyz - v_pos_world * v4_center_of_proj.w);
    vec3 t = normalize(v_tangent_world);
    vec3 b = normalize(cross(n, t));
    t = normalize(cross(b, n));
    if (dot(v, n) <= 0.0) {
        t = -t;
        b = -b;
        n = -n;
    }
    vec3 wo = toSystem(t, b, n, v);
    float R_o;
    vec3 wo_trans = refractionDirAndRefl(wo, 1.0, IOR, R_o);
    vec3 sum = vec3(0.0);
#ifdef USE_CUBE_MAP
    sum += clearcoat_scale * R_o * lightToRSpace(texture(cubeMap, reflect(-v, n)).rgb);
#endif
    if (wo.z <= 0.0)
        return vec4(sum, 1.0);

    float f = length(PMap(wo) - vec2(0.5)) / btf_view_parab_dist;
    int view0 = int(floor(f));
    int view1 = view0 + 1;
    float f1 = fract(f);
    float f0 = 1.0 - f1;
    if (view0 >= btf_num_view_dirs) {
        view0 = view1 = btf_num_view_dirs - 1;
        f0 = f1 = 0.0;
    } else if (view1 >= btf_num_view_dirs) {
        view1 = view0;
        f1 = 0.0;
    }
    f0 = interpw(f0);
    f1 = interpw(f1);
    float azimuth = atan(wo.y, wo.x);
    vec2 scaled = texCoord.xy * vec2(btf_synth_size) * vec2(btf_patch_size) / vec2(btf_patchtex_size);
    vec2 dx = dFdx(scaled);
    vec2 dy = dFdy(scaled);

#if NUM_POINT_LIGHTS > 0
    for (int i = 0; i < NUM_POINT_LIGHTS; ++i) {
        vec3 l = normalize(v_ptlight_pos[i] - v_pos_world);
        vec3 wi = toSystem(t, b, n, l);
        if (wi.z > 0.001)
            sum += multMaterialLight((1.0 - R_o) * BRDF(wo, wi, wo_trans, f_ptlight_sizes[i])
                    + flake_btf(wi, view0, view1, f0, f1, azimuth, dx, dy, f_ptlight_sizes[i]),
                v_ptlight_intensities[i]);
    }
#endif
#if NUM_DIR_LIGHTS > 0
    for (int i = 0; i < NUM_DIR_LIGHTS; ++i) {
        vec3 l = normalize(v_dirlight_dirs[i]);
        vec3 wi = vec3(dot(l, t), dot(l, b), dot(l, n));
        if (wi.z > 0.001)
            sum += multMaterialLight((1.0 - R_o) * BRDF(wo, wi, wo_trans, f_dirlight_sizes[i])
                    + flake_btf(wi, view0, view1, f0, f1, azimuth, dx, dy, f_dirlight_sizes[i]),
                v_dirlight_irradiances[i]);
    }
#endif
#ifdef NUM_SH_LEVELS
    if (brdf_scale > 0.0) {
        // The table holds one column per view elevation (from 0 to 90 degrees in
        // NUM_SH_THETAS steps) and one row per coefficient.
        vec3 coefficients[NUM_SH_COEFFS];
        float theta = acos(clamp(wo.z, -1.0, 1.0)) / (M_PI * 0.5) + 0.5 / float(NUM_SH_THETAS);
        for (int k = 0; k < NUM_SH_COEFFS; ++k)
            coefficients[k]
                = texture(brdf_SH_coeffs, vec2(theta, (float(k) + 0.5) / float(NUM_SH_COEFFS))).rgb;
        vec3 x;
        vec3 y;
        alignedLocalSys(n, -v, x, y);
        sum += brdf_scale * evaluateSHLighting(coefficients, env_SH_coeffs, x, y, n);
    }
#endif
    return vec4(sum, 1.0);
}
