#line 1 2 // -- carpaint_lumf

// shadertype=glsl
// First-generation car paint: Cook-Torrance lobes under a refracting clear
// coat, coloured by the measured colour table, plus the flake BTF looked up
// through its patch atlas, synthesis index and light lookup, plus the
// environment mirrored by the coat.

#ifdef NUM_SH_LEVELS
uniform sampler2D brdf_SH_coeffs;
#endif
#ifdef USE_CUBE_MAP
uniform samplerCube cubeMap;
#endif
#define MIPMAP_PATCHES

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
uniform ivec2 btf_patch_size;
uniform ivec2 btf_patchtex_size;
uniform ivec2 btf_synth_size;
uniform ivec2 btf_synthtex_size;
uniform float btf_view_parab_dist;
uniform float btf_lightsigma_sqr;
uniform int btf_flake_boost;
#ifdef AREA_FORESHORTENING
uniform float btf_view_polar_dist;
#endif
uniform float clearcoat_scale;
uniform float flake_scale;
uniform float brdf_scale;

#define CP_MIN_COS 0.00174532836589830883577820272085
#define CP_INTERP_E 0.606530659712633

// Beckmann distribution without the 1 / pi.
float CT_D(float N_H, float m)
{
    float c = N_H * N_H;
    float m2 = m * m;
    return exp((c - 1.0) / (c * m2)) / (m2 * c * c);
}

float CT_F(float H_V, float F0) { return F0 + (1.0 - F0) * pow(1.0 - H_V, 5.0); }

float CT_G(float N_H, float N_V, float N_L, float H_V)
{
    return min(1.0, min(2.0 * N_H * N_V / H_V, 2.0 * N_H * N_L / H_V));
}

// The narrowest lobe a light of this angular size can show.
float minSpread(float lightsize)
{
    float Hz = cos(clamp(lightsize / 2.0, 0.0, M_PI_2 - 0.001));
    return sqrt((Hz * Hz - 1.0) / (Hz * Hz * log(0.6)));
}

float lobeSum(float N_H, float H_V, float scale, float min_spread)
{
    float result = 0.0;
    for (int l = 0; l < NUM_LOBES; ++l) {
        float spread = max(min_spread, CT_spreads[l]);
        result += CT_coeffs[l] * CT_D(N_H, spread) * CT_F(H_V, CT_F0s[l]) * scale;
    }
    return result;
}

// Brightness times cosine of the binder for a refracted pair.
float CT(vec3 wi_l, vec3 wo_l, float lightsize)
{
    float min_spread = minSpread(lightsize);
    vec3 h = normalize(wi_l + wo_l);
    float N_V = wo_l.z;
    float N_L = wi_l.z;
    float N_H = h.z;
    float H_V = dot(wo_l, h);
    if (N_V < CP_MIN_COS || N_L < CP_MIN_COS)
        return 0.0;
    float result = CT_diffuse * N_L / M_PI;
    float scale = CT_G(N_H, N_V, N_L, H_V) / (M_PI * N_V);
    return result + lobeSum(N_H, H_V, scale, min_spread);
}

void WiWoToHalfDiff(vec3 wi, vec3 wo, out float theta_h, out float theta_d, out float phi_d)
{
    vec3 h = normalize(wi + wo);
    vec3 u;
    vec3 v;
    alignedLocalSys(h, -vec3(0.0, 0.0, 1.0), u, v);
    vec3 d = toSystem(u, v, h, wi);
    theta_h = acos(clamp(h.z, -1.0, 1.0));
    vec2 polar = polar_from_cartesian(d);
    theta_d = polar.x;
    phi_d = polar.y < 0.0 ? polar.y + 2.0 * M_PI : polar.y;
}

vec3 colorisotropic(vec3 wi, vec3 wo)
{
    float theta_h;
    float theta_d;
    float phi_d;
    WiWoToHalfDiff(wi, wo, theta_h, theta_d, phi_d);
    return texture(BRDFcolors, vec3(theta_h * 2.0 / M_PI, theta_d * 2.0 / M_PI, phi_d / (2.0 * M_PI)))
        .rgb;
}

vec3 BRDF(vec3 wo, vec3 wi, vec3 wo_trans, float lightsize)
{
    vec3 wi_trans;
    float R_in;
    refractionDirAndRefl(wi, 1.0, IOR, wi_trans, R_in);
    float f = CT(wi_trans, wo_trans, lightsize) * (1.0 - R_in);
    return clamp(brdf_scale * f * wi.z / wi_trans.z, 0.0, 1000.0) * colorisotropic(wi, wo);
}

// Weighted diffuse (w: N_L) and specular (w: the specular term) parts of one
// corner of an area light.
void BRDF_weighted(vec3 wo, vec3 wi, vec3 wo_trans, float lightsize, float solidAngle,
    out vec4 diffuse, out vec4 specular)
{
    diffuse = vec4(0.0);
    specular = vec4(0.0);
    vec3 wi_trans;
    float R_in;
    refractionDirAndRefl(wi, 1.0, IOR, wi_trans, R_in);
    float min_spread = minSpread(lightsize);
    vec3 h = normalize(wi_trans + wo_trans);
    float N_V = wo_trans.z;
    float N_L = wi_trans.z;
    float N_H = h.z;
    float H_V = dot(wo_trans, h);
    if (N_V < CP_MIN_COS || N_L < CP_MIN_COS)
        return;
    float d = brdf_scale * CT_diffuse * N_L / M_PI;
    float s = brdf_scale * lobeSum(N_H, H_V, CT_G(N_H, N_V, N_L, H_V) / (M_PI * N_V), min_spread);
    vec3 color = colorisotropic(wi, wo) * (1.0 - R_in) * wi.z / wi_trans.z;
    diffuse = vec4(color * d, N_L) * solidAngle;
    specular = vec4(color * s, s) * solidAngle;
}

float interpw(float x)
{
    float y = (exp(-x * x / 2.0) - CP_INTERP_E) / (1.0 - CP_INTERP_E);
    return 1.0 - y * y * y * y;
}

float boostFlake(float f) { return f < 0.0 ? f : f + 5.0 * f * f; }

vec2 CalcPatchLookup(int iView, int iLight, vec2 texc)
{
#ifdef AREA_FORESHORTENING
    float costheta = cos(float(iView) * btf_view_polar_dist);
#else
    float costheta = 1.0;
#endif
    vec2 s = texc * vec2(btf_synth_size);
    vec2 patch_ = floor(s);
    vec2 inPatch = s - patch_;
    int rows = int(costheta * float(btf_synth_size.y));
    int px = int(mod(patch_.x, float(btf_synth_size.x)));
    int py = int(mod(patch_.y, float(btf_synth_size.y)));
    int i = py * btf_synth_size.x + px;
    int numSynth = btf_synth_size.x * rows;
    if (i >= numSynth)
        i = numSynth - 1;
    // Transposed and mirrored tiles hide the repetition.
    if (i % 3 == 0)
        inPatch = inPatch.yx;
    if (i % 2 == 0)
        inPatch.x = 1.0 - inPatch.x;
    if (i % 4 == 0)
        inPatch.y = 1.0 - inPatch.y;
    int index = iView * btf_num_light_dirs + iLight;
    int by = index / btf_synthtex_size.x;
    int bx = index - by * btf_synthtex_size.x;
    vec2 synth = texture(BTFsynth,
        vec2((float(bx) + 0.5) / float(btf_synthtex_size.x),
            (float(i + by * btf_synth_size.x * btf_synth_size.y) + 0.5)
                / float(btf_synthtex_size.y)))
                     .rg;
    vec2 patchPos = floor(synth * 255.0 + 0.5);
    patchPos = vec2(ivec2(patchPos) * btf_patch_size) / vec2(btf_patchtex_size);
    inPatch = clamp(inPatch, 0.005, 0.995);
    return patchPos + inPatch * vec2(btf_patch_size) / vec2(btf_patchtex_size);
}

vec3 flake_btf(vec3 wo, vec3 wi, vec2 wo_polar, int iView1, float w1, int iView2, float w2,
    vec2 texc, float lightsize, vec2 dx, vec2 dy)
{
#ifdef NO_FLAKES
    return vec3(0.0);
#else
    if (wi.z <= 0.0)
        return vec3(0.0);
    lightsize = 0.8 * lightsize;
    float scale = exp(-lightsize * lightsize / (2.0 * btf_lightsigma_sqr));
    vec3 wi_rot = rotate(wi, vec3(0.0, 0.0, 1.0), -wo_polar.y);
    vec2 p = PMap(wi_rot);
    // Indices in the upper half of the lookup, weights in the lower half.
    ivec3 l2 = ivec3(texture(BTFLightIndicesAndWeights, vec2(p.x, p.y / 2.0)).rgb);
    vec3 w2l = texture(BTFLightIndicesAndWeights, vec2(p.x, p.y / 2.0 + 0.5)).rgb;
    ivec3 l1 = l2;
    vec3 w1l = w2l;
    if (iView1 == 0) {
        float dist = length(p - vec2(0.5));
        l1 = ivec3(texture(BTFLightIndicesAndWeights, vec2(0.5 + dist, 0.25)).rgb);
        w1l = texture(BTFLightIndicesAndWeights, vec2(0.5 + dist, 0.75)).rgb;
    }
    vec3 result = vec3(0.0);
    for (int k = 0; k < 3; ++k) {
        result += w1 * w1l[k]
            * textureGrad(BTFpatches, CalcPatchLookup(iView1, l1[k], texc), dx, dy).rgb;
        result += w2 * w2l[k]
            * textureGrad(BTFpatches, CalcPatchLookup(iView2, l2[k], texc), dx, dy).rgb;
    }
    if (btf_flake_boost != 0)
        result = vec3(boostFlake(result.r), boostFlake(result.g), boostFlake(result.b));
    return flake_scale * scale * result;
#endif
}

// One light's BRDF and flakes, seen through the coat.
vec3 shadeLight(Light light, vec3 t, vec3 b, vec3 n, vec3 wo, vec3 wo_trans, float T_out,
    vec2 wo_polar, int iView1, float w1, int iView2, float w2, vec2 dx, vec2 dy)
{
    vec3 wi = toSystem(t, b, n, light.direction);
    if (wi.z <= 0.001)
        return vec3(0.0);
    return multMaterialLight(T_out * BRDF(wo, wi, wo_trans, light.size)
            + flake_btf(wo, wi, wo_polar, iView1, w1, iView2, w2, texCoord.xy, light.size, dx, dy),
        light.irradiance);
}

vec4 shade_btf()
{
    vec3 v = normalize(v4_center_of_proj.xyz - v_pos_world * v4_center_of_proj.w);
    Surfel surfel = getSurfel(v);
    vec3 n = surfel.normal;
    vec3 t = safeNormalize(v_tangent_world, vec3(1.0, 0.0, 0.0));
    vec3 b = normalize(cross(n, t));
    t = normalize(cross(b, n)) * surfel.facing;

    vec3 r = reflect(-v, n);
    vec3 wo = toSystem(t, b, n, v);
    vec3 wo_trans;
    float R_out;
    refractionDirAndRefl(wo, 1.0, IOR, wo_trans, R_out);
    float T_out = 1.0 - R_out;

#ifdef USE_CUBE_MAP
    vec3 sum = multMaterialLight(clearcoat_scale * R_out,
        texture(cubeMap, parallaxCorrectedReflexionVector(r)).rgb);
#else
    vec3 sum = vec3(0.0);
#endif
    if (wo.z <= 0.0)
        return vec4(sum, 1.0);

    vec2 wo_polar = polar_from_cartesian(wo);
    float f = distance(PMap(wo), vec2(0.5)) / btf_view_parab_dist;
    int iView1 = int(f);
    int iView2 = iView1 + 1;
    float w2 = fract(f);
    float w1 = 1.0 - w2;
    if (iView1 >= btf_num_view_dirs) {
        iView1 = btf_num_view_dirs - 1;
        iView2 = iView1;
        w1 = 0.0;
        w2 = 0.0;
    } else if (iView2 >= btf_num_view_dirs) {
        iView2 = iView1;
        w2 = 0.0;
    }
    w1 = interpw(w1);
    w2 = interpw(w2);

    vec2 s = texCoord.xy * vec2(btf_synth_size) * vec2(btf_patch_size) / vec2(btf_patchtex_size);
    vec2 dx = dFdx(s);
    vec2 dy = dFdy(s);

#if NUM_POINT_LIGHTS > 0
#pragma optionNV(unroll none)
    for (int i = 0; i < NUM_POINT_LIGHTS; ++i) {
        Light light = extractPointLightParams(i, surfel);
        sum += shadeLight(light, t, b, n, wo, wo_trans, T_out, wo_polar, iView1, w1, iView2, w2, dx, dy);
    }
#endif
#if NUM_SPOT_LIGHTS > 0
#pragma optionNV(unroll none)
    for (int i = 0; i < NUM_SPOT_LIGHTS; ++i) {
        Light light = extractSpotLightParams(i, surfel);
        sum += shadeLight(light, t, b, n, wo, wo_trans, T_out, wo_polar, iView1, w1, iView2, w2, dx, dy);
    }
#endif
#if NUM_SURFEL_LIGHTS > 0
#pragma optionNV(unroll none)
    for (int i = 0; i < NUM_SURFEL_LIGHTS; ++i) {
        Light light = extractSurfelLightParams(i, surfel);
        sum += shadeLight(light, t, b, n, wo, wo_trans, T_out, wo_polar, iView1, w1, iView2, w2, dx, dy);
    }
#endif
#if NUM_DIR_LIGHTS > 0
#pragma optionNV(unroll none)
    for (int i = 0; i < NUM_DIR_LIGHTS; ++i) {
        Light light = extractDirLightParams(i, surfel);
        sum += shadeLight(light, t, b, n, wo, wo_trans, T_out, wo_polar, iView1, w1, iView2, w2, dx, dy);
    }
#endif
#if NUM_QUAD_LIGHTS > 0
#pragma optionNV(unroll none)
    for (int i = 0; i < NUM_QUAD_LIGHTS; ++i) {
        float factor = quadLightIrradianceFactor(i, v_pos_world, n);
        if (factor <= 0.0)
            continue;
        vec3 corners[4];
        for (int j = 0; j < 4; ++j)
            corners[j] = normalize(v_quadlight_vertices[4 * i + j] - v_pos_world);
        vec4 diffuseSum = vec4(0.0);
        vec4 specularSum = vec4(0.0);
        for (int j = 0; j < 4; ++j) {
            float estimate = hsSolidAngle(corners[(j - 1) & 3], corners[j], corners[(j + 1) & 3]);
            vec4 diffuse;
            vec4 specular;
            BRDF_weighted(wo, toSystem(t, b, n, corners[j]), wo_trans, f_quadlight_sizes[i],
                estimate, diffuse, specular);
            diffuseSum += diffuse;
            specularSum += specular;
        }
        if (diffuseSum.w > 0.0) {
            float kd = factor / diffuseSum.w;
            float ks = kd * specularSum.w <= 1.0 ? kd : 1.0 / specularSum.w;
            vec3 centre = normalize(0.25
                    * (v_quadlight_vertices[4 * i] + v_quadlight_vertices[4 * i + 1]
                        + v_quadlight_vertices[4 * i + 2] + v_quadlight_vertices[4 * i + 3])
                - v_pos_world);
            vec3 flakes = flake_btf(wo, toSystem(t, b, n, centre), wo_polar, iView1, w1, iView2,
                w2, texCoord.xy, f_quadlight_sizes[i], dx, dy);
            sum += multMaterialLight(
                T_out * (kd * diffuseSum.rgb + ks * specularSum.rgb) + flakes,
                v_quadlight_radiances[i]);
        }
    }
#endif
#ifdef NUM_SH_LEVELS
    if (brdf_scale > 0.0) {
        vec3 sh_t;
        vec3 sh_b;
        alignedLocalSys(n, -v, sh_t, sh_b);
        float tv = acos(clamp(wo.z, -1.0, 1.0)) / M_PI / 2.0 + 0.5 / float(NUM_SH_THETAS);
        vec3 coeffs[NUM_SH_COEFFS];
        for (int i = 0; i < NUM_SH_COEFFS; ++i)
            coeffs[i] = texture(brdf_SH_coeffs, vec2(tv, (0.5 + float(i)) / float(NUM_SH_COEFFS))).rgb;
        sum += brdf_scale * evaluateSHLighting(coeffs, env_SH_coeffs, sh_t, sh_b, n);
    }
#endif
    return vec4(sum, 1.0);
}
