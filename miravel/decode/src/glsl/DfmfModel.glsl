#line 1 2
// Full-matrix factorised BTF: spatial components per texel (or per atlas
// tile), angular components re-sampled on the parabolic grid of views and
// lights (USE_PMAP) or kept per measured pair.
#define USE_SPATIAL_MIPMAPPING
#define USE_TEXTURE_ARRAY

uniform int i_num_components;
uniform int i_num_synth_tiles = 1;
uniform mat3 m33_yuv2rgb;

#ifndef USE_TEXTURE_ARRAY
#error NOT IMPLEMENTED YET
#endif

#ifdef USE_SYNTH_LOOKUP
uniform sampler2DArray SpatialComponentsY;
uniform sampler2DArray SpatialComponentsU;
uniform sampler2DArray SpatialComponentsV;
uniform int i_size_synth_map;
uniform sampler2D SynthMap;
#else
uniform sampler2DArray SpatialComponentsY;
uniform sampler2D SpatialComponentsU;
uniform sampler2D SpatialComponentsV;
#endif

// The spatial texture coordinate: the position inside the atlas tile and
// the tile's number as layer with a synthesis map.
vec3 map2tile(vec2 UV, out vec2 dx, out vec2 dy)
{
#ifdef USE_SYNTH_LOOKUP
    float t = texture(SynthMap, UV).x;
    vec2 s = UV * float(i_size_synth_map);
    dx = dFdx(s);
    dy = dFdy(s);
    return vec3(fract(s), t);
#else
    dx = dFdx(UV);
    dy = dFdy(UV);
    return vec3(UV, 0.0);
#endif
}

vec4 getSpatialComponent(sampler2D s, vec3 uvw, vec2 dx, vec2 dy)
{
    return texture(s, uvw.xy);
}

vec4 getSpatialComponent(sampler2DArray s, vec3 uvw, vec2 dx, vec2 dy)
{
#ifdef USE_SYNTH_LOOKUP
    // Mip-map selection follows the unwrapped coordinate across tile borders.
    return textureGrad(s, uvw, dx, dy);
#else
    return texture(s, uvw);
#endif
}

#ifdef USE_PMAP
uniform sampler3D AngularComponentsY;
uniform sampler3D AngularComponentsU;
uniform sampler3D AngularComponentsV;
uniform int i_num_comp_tiles_x;
uniform int i_num_comp_tiles_y;
uniform int i_pmap_resolution;

#define viewdata vec2
#define lightdata vec2

void precalcViewData(vec3 wo, out viewdata vd, vec2 uv)
{
    vd = PMap(wo);
}

void precalcLightData(vec3 wi, out lightdata ld, vec2 uv)
{
    ld = PMap(wi);
}

vec3 btf_yuv(viewdata view, lightdata light, vec2 uv)
{
    vec2 dx;
    vec2 dy;
    vec3 st = map2tile(uv, dx, dy);
    float R = float(i_pmap_resolution);
    // The third axis runs over the light grid row by row: ly0 picks the
    // row of light.y and lets the filter interpolate along light.x.
    float ly0 = (float(int(light.y * R)) + light.x) / R;
    float ly1 = ly0 + 1.0 / R;

    vec4 su = getSpatialComponent(SpatialComponentsU, st, dx, dy);
    vec4 sv = getSpatialComponent(SpatialComponentsV, st, dx, dy);
    float U0 = dot(texture(AngularComponentsU, vec3(view, ly0)), su);
    float U1 = dot(texture(AngularComponentsU, vec3(view, ly1)), su);
    float V0 = dot(texture(AngularComponentsV, vec3(view, ly0)), sv);
    float V1 = dot(texture(AngularComponentsV, vec3(view, ly1)), sv);

    vec3 sy = st;
#ifdef USE_SYNTH_LOOKUP
    sy.z *= float(i_num_components / 4);
#endif
    float Y0 = 0.0;
    float Y1 = 0.0;
    vec2 tiles = vec2(float(i_num_comp_tiles_x), float(i_num_comp_tiles_y));
    for (int tile_y = 0; tile_y < i_num_comp_tiles_y; ++tile_y)
        for (int tile_x = 0; tile_x < i_num_comp_tiles_x; ++tile_x) {
            vec2 a = (vec2(float(tile_x), float(tile_y)) + view) / tiles;
            vec4 s = getSpatialComponent(SpatialComponentsY, sy, dx, dy);
            Y0 += dot(texture(AngularComponentsY, vec3(a, ly0)), s);
            Y1 += dot(texture(AngularComponentsY, vec3(a, ly1)), s);
            sy.z += 1.0;
        }
    float w = ly1 >= 1.0 ? 0.0 : fract(light.y * R);
    vec3 yuv = mix(vec3(Y0, U0, V0), vec3(Y1, U1, V1), w);
#ifdef GAMMA_INV2
    yuv.x *= yuv.x;
    yuv.yz *= yuv.x;
#endif
    return yuv;
}
#else
uniform sampler2DArray AngularComponentsBdiY;
uniform sampler2D AngularComponentsBdiU;
uniform sampler2D AngularComponentsBdiV;
uniform sampler2DArray AngularIplIndicesWeightsLightView;

struct viewdata {
    vec3 indices;
    vec3 weights;
};
#define lightdata viewdata

void precalcLightData(vec3 wi, out lightdata ld, vec2 uv)
{
    vec2 p = PMap(wi);
    ld.indices = texture(AngularIplIndicesWeightsLightView, vec3(p, 0.0)).xyz;
    ld.weights = texture(AngularIplIndicesWeightsLightView, vec3(p, 1.0)).xyz;
}

void precalcViewData(vec3 wo, out viewdata vd, vec2 uv)
{
    vec2 p = PMap(wo);
    vd.indices = texture(AngularIplIndicesWeightsLightView, vec3(p, 2.0)).xyz;
    vd.weights = texture(AngularIplIndicesWeightsLightView, vec3(p, 3.0)).xyz;
}

struct spatialdata {
    vec4 y[16];
    vec4 u;
    vec4 v;
};

vec3 btf_innerloop(float view, float light, spatialdata s)
{
    vec2 at = vec2(light, view);
    float U = dot(texture(AngularComponentsBdiU, at), s.u);
    float V = dot(texture(AngularComponentsBdiV, at), s.v);
    float Y = 0.0;
    for (int g = 0; g < i_num_components / 4 && g < 16; ++g)
        Y += dot(texture(AngularComponentsBdiY, vec3(at, float(g))), s.y[g]);
    vec3 yuv = vec3(Y, U, V);
#ifdef GAMMA_INV2
    yuv.x *= yuv.x;
    yuv.yz *= yuv.x;
#endif
    return yuv;
}

vec3 btf_yuv(viewdata view, lightdata light, vec2 uv)
{
    vec2 dx;
    vec2 dy;
    vec3 st = map2tile(uv, dx, dy);
    spatialdata s;
    s.u = getSpatialComponent(SpatialComponentsU, st, dx, dy);
    s.v = getSpatialComponent(SpatialComponentsV, st, dx, dy);
#ifdef USE_SYNTH_LOOKUP
    st.z *= float(i_num_components / 4);
#endif
    for (int g = 0; g < 16; ++g) {
        s.y[g] = g < i_num_components / 4 ? getSpatialComponent(SpatialComponentsY, st, dx, dy)
                                          : vec4(0.0);
        st.z += 1.0;
    }
    vec3 sum = vec3(0.0);
    for (int v = 0; v < 3; ++v)
        for (int l = 0; l < 3; ++l)
            sum += view.weights[v] * light.weights[l]
                * btf_innerloop(view.indices[v], light.indices[l], s);
    return sum;
}
#endif
