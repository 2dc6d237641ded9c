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
#ifdef USE_CUBE_MAP
uniform samplerCube cubeMap;
#endif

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
    if (wo.z <= 0.0)
        return vec4(0.0, 0.0, 0.0, 1.0);
    viewdata vd;
    precalcViewData(wo, vd, texCoord.xy);
    vec3 sum = vec3(0.0);
#ifdef USE_PREFILTERED_ENVMAPS
    sum += btf_prefiltered(vd, texCoord.xy, n, t, b, v);
#endif
#if NUM_POINT_LIGHTS > 0
    for (int i = 0; i < NUM_POINT_LIGHTS; ++i) {
        vec3 l = normalize(v_ptlight_pos[i] - v_pos_world);
        vec3 wi = toSystem(t, b, n, l);
        if (wi.z > 0.001)
            sum += multMaterialLight(btf(vd, wi, texCoord.xy), v_ptlight_intensities[i]);
    }
#endif
#if NUM_DIR_LIGHTS > 0
    for (int i = 0; i < NUM_DIR_LIGHTS; ++i) {
        vec3 l = normalize(v_dirlight_dirs[i]);
        vec3 wi = toSystem(t, b, n, l);
        if (wi.z > 0.001)
            sum += multMaterialLight(btf(vd, wi, texCoord.xy), v_dirlight_irradiances[i]);
    }
#endif
    return vec4(sum, 1.0);
}
