#line 1 2
// Per-view factorised BTF: per measured view, light components re-sampled
// on the parabolic grid and spatial components; the three views of the
// view table's cell are blended.
#define USE_TEXTURE_ARRAY

#ifndef USE_TEXTURE_ARRAY
#error NOT IMPLEMENTED YET
#endif

uniform sampler2D AngularIplLookupWeights;
uniform sampler2DArray AngularComponentsY;
uniform sampler2DArray AngularComponentsU;
uniform sampler2DArray AngularComponentsV;
uniform sampler2DArray SpatialComponentsY;
uniform sampler2DArray SpatialComponentsU;
uniform sampler2DArray SpatialComponentsV;
uniform int i_num_components;
uniform int i_num_view_factors;
uniform mat3 m33_yuv2rgb;

// viewIndex is the unitised index (index + 0.5) / views.
vec3 btf_dpvf_oneview(float viewIndex, vec2 light, vec2 UV)
{
    int slices = i_num_components / 4;
    int n = int(viewIndex * float(i_num_view_factors));
    float U = dot(texture(AngularComponentsU, vec3(light, float(n))),
        texture(SpatialComponentsU, vec3(UV, float(n))));
    float V = dot(texture(AngularComponentsV, vec3(light, float(n))),
        texture(SpatialComponentsV, vec3(UV, float(n))));
    float Y = 0.0;
    for (int i = 0; i < slices; ++i) {
        float layer = float(slices * n + i);
        Y += dot(texture(AngularComponentsY, vec3(light, layer)),
            texture(SpatialComponentsY, vec3(UV, layer)));
    }
    vec3 yuv = vec3(Y, U, V);
#ifdef GAMMA_INV2
    yuv.x *= yuv.x;
    yuv.yz *= yuv.x;
#endif
    return yuv;
}

struct viewdata {
    vec3 indices;
    vec3 weights;
};
#define lightdata vec2

void precalcViewData(vec3 wo, out viewdata vd, vec2 uv)
{
    // A view at the horizon would read the table's rim: black pixels at
    // object boundaries.
    vec2 p = PMap(normalize(vec3(wo.xy, max(0.01, wo.z))));
    vd.indices = texture(AngularIplLookupWeights, vec2(p.x, p.y * 0.5)).xyz;
    vd.weights = texture(AngularIplLookupWeights, vec2(p.x, p.y * 0.5 + 0.5)).xyz;
}

void precalcLightData(vec3 wi, out lightdata ld, vec2 uv)
{
    ld = PMap(wi);
}

vec3 btf_yuv(viewdata vd, lightdata light, vec2 uv)
{
    vec3 sum = vec3(0.0);
    for (int v = 0; v < 3; ++v)
        sum += vd.weights[v] * btf_dpvf_oneview(vd.indices[v], light, uv);
    return sum;
}
