#line 1 2 // -- cpa2_lumf
// shadertype=glsl
// Second-generation car paint: Cook-Torrance or GGX lobes coloured by a
// table over two half-vector angles, flakes from a texture array addressed
// by angle slices, under a clear coat that may carry a normal map.

#ifdef NUM_SH_LEVELS
// env_SH_coeffs comes with the renderer's prelude.
uniform sampler2D brdf_SH_coeffs;
#endif
#ifdef USE_CUBE_MAP
uniform samplerCube cubeMap;
#endif
uniform sampler2D BRDFcolors;
uniform float CT_diffuse;
uniform float CT_coeffs[NUM_LOBES];
uniform float CT_F0s[NUM_LOBES];
uniform float CT_spreads[NUM_LOBES];
uniform sampler2DArray BTFflakes;
uniform vec2 flakes_uv_scale;
uniform int num_thetaF;
uniform int num_thetaI;
uniform int max_thetaI;
uniform int thetaFI_sliceLUT[THETA_FI_SLICE_LUT_SIZE];
uniform float btf_lightsigma_sqr;
#ifdef CLEARCOAT_LUMF_NORMAL_ONLY
uniform sampler2D ClearcoatNormal;
uniform vec2 cc_uv_scale;
#endif
uniform float IOR;
uniform int cc_no_refraction = 0;
uniform float btf_flake_boost;
uniform float clearcoat_scale;
uniform float flake_scale;
uniform float brdf_scale;

// Offsets of the virtual incidence samples, read in pairs.
const float rnd_numbers[90] = float[](
    0.2337269590, 0.8823386898, 0.4845325205, 0.0793774467, 0.6743741046, 0.0815177151,
    0.3518462558, 0.4301862460, 0.4536708636, 0.3434697409, 0.5124443649, 0.3924154015,
    0.0409087225, 0.4185326074, 0.0236598623, 0.1024558470, 0.2638066407, 0.9655730932,
    0.4815527776, 0.5466877744, 0.9174037786, 0.8987383568, 0.5675682085, 0.2300469521,
    0.5232695975, 0.3590821135, 0.9577636141, 0.0332641122, 0.3741672316, 0.6876013529,
    0.6009756054, 0.5577904401, 0.7618983179, 0.2386191919, 0.8406238908, 0.9149538423,
    0.0352789247, 0.3339280642, 0.3628386302, 0.3835786917, 0.5401283489, 0.2528345220,
    0.6488084784, 0.8811116906, 0.9270138942, 0.8456255893, 0.2185539117, 0.7441789814,
    0.7730746896, 0.6046551716, 0.6748546054, 0.2863183162, 0.7729359180, 0.2389829592,
    0.5552660370, 0.2615896863, 0.5326843900, 0.0401098019, 0.3122066450, 0.7796643257,
    0.2602437581, 0.7302110532, 0.7996146397, 0.6063448423, 0.6274071846, 0.2070862828,
    0.4853987936, 0.9623435557, 0.9853664557, 0.5580430489, 0.4438863621, 0.9811275242,
    0.5469926270, 0.8043321204, 0.0827758914, 0.2657499277, 0.8126562806, 0.5468645429,
    0.7823359206, 0.4356129197, 0.9184799251, 0.0331816421, 0.2650134407, 0.6442917631,
    0.5169664319, 0.6741102480, 0.4718100273, 0.7081858340, 0.7984759357, 0.3149930599
);

#define CPA2_MIN_COS 0.00174532836589830883577820272085

float CT_D(float N_H, float m)
{
    float c = N_H * N_H;
    float m2 = m * m;
    return exp((c - 1.0) / (c * m2)) / (m2 * c * c);
}

float CT_F(float H_V, float F0) { return fresnelSchlick(H_V, F0); }

float CT_G(float N_H, float N_V, float N_L, float H_V)
{
    return min(1.0, min(2.0 * N_H * N_V / H_V, 2.0 * N_H * N_L / H_V));
}

float ggxG1(float x, float a2)
{
    return a2 > FLT_MIN ? x / (x + sqrt(mix(x * x, 1.0, a2))) : 0.5;
}

// (diffuse + specular, diffuse, specular) of a pair below the coat.
vec3 BRDF_BRIGHTNESS(vec3 wi_l, vec3 wo_l, float lightsize)
{
    float min_dist = cc_no_refraction != 0 ? 0.8 : 0.6;
    float Hz = cos(clamp(lightsize / 2.0, 0.0, M_PI_2 - 0.001));
    float min_spread = sqrt((Hz * Hz - 1.0) / (Hz * Hz * log(min_dist)));
    vec3 h = normalize(wi_l + wo_l);
    float N_V = wo_l.z;
    float N_L = wi_l.z;
    float N_H = h.z;
    float H_V = dot(wo_l, h);
    if (N_V < CPA2_MIN_COS || N_L < CPA2_MIN_COS)
        return vec3(0.0);
    float diffuse = CT_diffuse * N_L / M_PI;
    float specular = 0.0;
#if defined(MODEL_CT)
    float G = CT_G(N_H, N_V, N_L, H_V);
    for (int l = 0; l < NUM_LOBES; ++l)
        specular += CT_coeffs[l] * CT_D(N_H, max(min_spread, CT_spreads[l]))
            * CT_F(H_V, CT_F0s[l]) * G / (M_PI * N_V);
#elif defined(MODEL_GGX)
    for (int l = 0; l < NUM_LOBES; ++l) {
        float alpha = max(min_spread, CT_spreads[l]);
        float a2 = alpha * alpha;
        float F0 = CT_F0s[l];
        if (a2 <= 0.0 || F0 <= 0.0)
            continue;
        float F = fresnelSchlick(H_V, F0);
        float D = ggxTrowbridgeReitzIso(N_H, a2);
        float G = 4.0 * ggxG1(N_V, a2) * ggxG1(N_L, a2);
        specular += CT_coeffs[l] * F * D * G * (0.25 / M_PI) / (a2 * N_V);
    }
#endif
    return vec3(diffuse + specular, diffuse, specular);
}

// The two table angles of a refracted pair.
vec2 thetaFI(vec3 wo_trans, vec3 wi_trans)
{
    vec3 hv = normalize(wi_trans + wo_trans);
    return vec2(acos(clamp(hv.z, -1.0, 1.0)), acos(clamp(dot(hv, wi_trans), -1.0, 1.0)));
}

vec3 brdfColor(vec3 wo_trans, vec3 wi_trans)
{
    return texture(BRDFcolors, thetaFI(wo_trans, wi_trans) / M_PI_2).rgb;
}

vec3 BRDF(vec3 wo_trans, vec3 wi_trans, float lightsize)
{
    return brdf_scale * BRDF_BRIGHTNESS(wi_trans, wo_trans, lightsize).x
        * brdfColor(wo_trans, wi_trans);
}

void BRDF_weighted(vec3 wo_trans, vec3 wi_trans, float lightsize, float solidAngle,
    out vec4 diffuse, out vec4 specular)
{
    vec3 brightness = BRDF_BRIGHTNESS(wi_trans, wo_trans, lightsize);
    vec3 color = brdfColor(wo_trans, wi_trans);
    diffuse = vec4(color * brdf_scale * brightness.y, wi_trans.z) * solidAngle;
    specular = vec4(color * brdf_scale * brightness.z, brdf_scale * brightness.z) * solidAngle;
}

vec3 flakeSlice(int F, int I, vec2 uv, vec2 offset, vec2 dx, vec2 dy)
{
    if (I < 0 || I >= max_thetaI || I + 1 >= THETA_FI_SLICE_LUT_SIZE)
        return vec3(0.0);
    // A slice past this incidence sample's own layers reads nothing.
    if (thetaFI_sliceLUT[I] + F >= thetaFI_sliceLUT[I + 1])
        return vec3(0.0);
    return textureGrad(BTFflakes, vec3(uv + offset, float(thetaFI_sliceLUT[I] + F)), dx, dy).rgb;
}

vec2 randomOffset(int I)
{
    int k = clamp(I, 0, 44);
    return vec2(rnd_numbers[2 * k], rnd_numbers[2 * k + 1]);
}

vec3 flake_btf(vec3 wo_trans, vec3 wi_trans, vec2 texc, float lightsize)
{
#ifdef NO_FLAKES
    return vec3(0.0);
#else
    lightsize = 0.8 * lightsize;
    float scale = exp(-lightsize * lightsize / (2.0 * btf_lightsigma_sqr));
    vec2 uv = flakes_uv_scale * texc;
    vec2 dx = dFdx(uv);
    vec2 dy = dFdy(uv);
    // Shifted and mirrored rows hide the repetition.
    if (int(floor(uv.y)) % 2 == 0)
        uv.x += 0.5;
    else if (int(abs(uv.x)) % 3 == 0)
        uv.y = 1.0 - uv.y;
    else
        uv.x = 1.0 - uv.x;

    vec2 angles = thetaFI(wo_trans, wi_trans);
    float fF = float(num_thetaF) * angles.x / M_PI_2;
    float fI = float(num_thetaF) * angles.y / M_PI_2;
    int F0i = int(floor(fF));
    int F1i = F0i + 1;
    int I0 = int(floor(fI));
    int I1 = I0 + 1;
    float wF = fF - float(F0i);
    float wI = fI - float(I0);
    vec2 offset0 = vec2(0.0);
    vec2 offset1 = vec2(0.0);
    if (num_thetaI < num_thetaF) {
        offset0 = randomOffset(I0);
        offset1 = randomOffset(I1);
        if (I0 % 2 == 1)
            uv = uv.yx;
        if (I1 % 2 == 1)
            uv = uv.yx;
        I0 = int(floor(float(I0 * num_thetaI) / float(num_thetaF)));
        I1 = int(floor(float(I1 * num_thetaI) / float(num_thetaF)));
    }
    vec3 low = mix(flakeSlice(F0i, I0, uv, offset0, dx, dy),
        flakeSlice(F1i, I0, uv, offset0, dx, dy), wF);
    vec3 high = mix(flakeSlice(F0i, I1, uv, offset1, dx, dy),
        flakeSlice(F1i, I1, uv, offset1, dx, dy), wF);
    vec3 value = (1.0 - wI) * low + wI * high;
    if (btf_flake_boost != 0.0) {
        vec3 r = flake_scale * value;
        return scale * vec3(r.x < 0.0 ? r.x : r.x + btf_flake_boost * r.x,
            r.y < 0.0 ? r.y : r.y + btf_flake_boost * r.y,
            r.z < 0.0 ? r.z : r.z + btf_flake_boost * r.z);
    }
    return flake_scale * scale * value;
#endif
}

bool IS_NORMAL_FRONTFACING(vec3 v)
{
#ifdef GEOMETRIC_NORMAL_TEST
    return v.z > 0.0;
#else
    return true;
#endif
}

// The fraction of light from L that passes the coat, and L below it in the
// surface frame (wi_trans).
float shade_clearcoat(vec3 L, vec3 wi, vec3 t, vec3 b, vec3 n, vec3 cc_t, vec3 cc_b, vec3 cc_n,
    float f_ior, out vec3 wi_trans)
{
    wi_trans = wi;
#ifdef CLEARCOAT_LUMF
    vec3 cc_wi = toSystem(cc_t, cc_b, cc_n, L);
#else
    vec3 cc_wi = wi;
#endif
    if (cc_wi.z <= 0.0)
        return 0.0;
    vec3 cc_wi_trans;
    float R_in;
    refractionDirAndRefl(cc_wi, 1.0, f_ior, cc_wi_trans, R_in);
    float f_trans_in = 1.0 - R_in;
    if (cc_no_refraction == 0) {
        f_trans_in *= cc_wi.z / cc_wi_trans.z;
#ifdef CLEARCOAT_LUMF
        wi_trans = toSystem(t, b, n, fromSystem(cc_t, cc_b, cc_n, cc_wi_trans));
#else
        wi_trans = cc_wi_trans;
#endif
    }
    return f_trans_in;
}

// One light's BRDF and flakes through the coat.
vec3 shadeLight(Light light, vec3 t, vec3 b, vec3 n, vec3 cc_t, vec3 cc_b, vec3 cc_n, float f_ior,
    vec3 wo_trans, float T_out)
{
    float f_trans_in = 1.0;
    vec3 wi = toSystem(t, b, n, light.direction);
    vec3 wi_trans = wi;
    if (f_ior != 1.0 && IS_NORMAL_FRONTFACING(wi))
        f_trans_in = shade_clearcoat(light.direction, wi, t, b, n, cc_t, cc_b, cc_n, f_ior, wi_trans);
    if (f_trans_in <= 0.0 || !IS_NORMAL_FRONTFACING(wi_trans))
        return vec3(0.0);
    return multMaterialLight(T_out * f_trans_in
            * (BRDF(wo_trans, wi_trans, light.size)
                + flake_btf(wo_trans, wi_trans, texCoord.xy, light.size)),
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
    vec3 wo = toSystem(t, b, n, v);
    vec3 wo_trans = wo;
    float T_out = 1.0;
    vec3 sum = vec3(0.0);
    float f_ior = 1.0;
    vec3 cc_t = vec3(1.0, 0.0, 0.0);
    vec3 cc_b = vec3(0.0, 1.0, 0.0);
    vec3 cc_n = vec3(0.0, 0.0, 1.0);

#ifdef CLEARCOAT_LUMF
    vec2 cc_uv = cc_uv_scale * texCoord.xy;
    f_ior = IOR;
    vec3 coatNormal = normalize(texture(ClearcoatNormal, cc_uv).rgb);
    if (f_ior != 1.0) {
        cc_n = fromSystem(t, b, n, coatNormal);
        alignedLocalSys(cc_n, t, cc_t, cc_b);
        vec3 reflection;
        float R_out;
        if (dot(cc_n, v) <= 0.0) {
            reflection = -v;
            R_out = 1.0;
        } else {
            reflection = reflect(-v, cc_n);
            vec3 cc_wo_trans;
            refractionDirAndRefl(toSystem(cc_t, cc_b, cc_n, v), 1.0, f_ior, cc_wo_trans, R_out);
            if (cc_no_refraction == 0)
                wo_trans = toSystem(t, b, n, fromSystem(cc_t, cc_b, cc_n, cc_wo_trans));
        }
        T_out = 1.0 - R_out;
#ifdef USE_CUBE_MAP
        sum += multMaterialLight(R_out * clearcoat_scale,
            texture(cubeMap, parallaxCorrectedReflexionVector(reflection)).rgb);
#endif
    }
#else
    vec3 r = reflect(-v, n);
    f_ior = IOR;
    if (f_ior != 1.0) {
        float R_out;
        refractionDirAndRefl(wo, 1.0, f_ior, wo_trans, R_out);
        if (cc_no_refraction != 0)
            wo_trans = wo;
        T_out = 1.0 - R_out;
#ifdef USE_CUBE_MAP
        sum += multMaterialLight(R_out, texture(cubeMap, parallaxCorrectedReflexionVector(r)).rgb);
#endif
    }
#endif
    if (wo.z <= 0.0)
        return vec4(sum, 1.0);

#if NUM_POINT_LIGHTS > 0
#pragma optionNV(unroll none)
    for (int i = 0; i < NUM_POINT_LIGHTS; ++i) {
        Light light = extractPointLightParams(i, surfel);
        sum += shadeLight(light, t, b, n, cc_t, cc_b, cc_n, f_ior, wo_trans, T_out);
    }
#endif
#if NUM_SPOT_LIGHTS > 0
#pragma optionNV(unroll none)
    for (int i = 0; i < NUM_SPOT_LIGHTS; ++i) {
        Light light = extractSpotLightParams(i, surfel);
        sum += shadeLight(light, t, b, n, cc_t, cc_b, cc_n, f_ior, wo_trans, T_out);
    }
#endif
#if NUM_SURFEL_LIGHTS > 0
#pragma optionNV(unroll none)
    for (int i = 0; i < NUM_SURFEL_LIGHTS; ++i) {
        Light light = extractSurfelLightParams(i, surfel);
        sum += shadeLight(light, t, b, n, cc_t, cc_b, cc_n, f_ior, wo_trans, T_out);
    }
#endif
#if NUM_DIR_LIGHTS > 0
#pragma optionNV(unroll none)
    for (int i = 0; i < NUM_DIR_LIGHTS; ++i) {
        Light light = extractDirLightParams(i, surfel);
        sum += shadeLight(light, t, b, n, cc_t, cc_b, cc_n, f_ior, wo_trans, T_out);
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
            vec3 wi = toSystem(t, b, n, corners[j]);
            vec3 wi_trans = wi;
            float f_trans_in = 1.0;
            if (f_ior != 1.0)
                f_trans_in = shade_clearcoat(
                    corners[j], wi, t, b, n, cc_t, cc_b, cc_n, f_ior, wi_trans);
            vec4 diffuse;
            vec4 specular;
            BRDF_weighted(wo_trans, wi_trans, f_quadlight_sizes[i], estimate, diffuse, specular);
            diffuseSum += vec4(diffuse.rgb * f_trans_in, diffuse.w);
            specularSum += vec4(specular.rgb * f_trans_in, specular.w);
        }
        if (diffuseSum.w > 0.0) {
            float kd = factor / diffuseSum.w;
            float ks = kd * specularSum.w <= 1.0 ? kd : 1.0 / specularSum.w;
            sum += multMaterialLight(
                T_out * (kd * diffuseSum.rgb + ks * specularSum.rgb), v_quadlight_radiances[i]);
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
