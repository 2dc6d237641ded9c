#define USE_SPATIAL_MIPMAPPING
#define USE_TEXTURE_ARRAY

uniform int i_num_components;
uniform int i_num_comp_tiles_x;
uniform int i_num_comp_tiles_y;
uniform int i_pmap_resolution;
uniform int i_decorrelation;
uniform sampler3D AngularComponentsY;
uniform sampler3D AngularComponentsU;
uniform sampler3D AngularComponentsV;
uniform sampler2DArray SpatialComponentsY;
#ifdef DFMF_SYNTH_MAP
uniform sampler2DArray SpatialComponentsU;
uniform sampler2DArray SpatialComponentsV;
uniform int i_size_synth_map;
uniform int i_num_synth_tiles;
uniform sampler2D SynthMap;
#else
uniform sampler2D SpatialComponentsU;
uniform sampler2D SpatialComponentsV;
#endif

struct viewdata {
    vec2 view;
};

void precalcViewData(vec3 wo, out viewdata vd, vec2 uv) { vd.view = PMap(wo); }

#ifdef DFMF_SYNTH_MAP
// The spatial texels come from the tile the synthesis map names at uv.
struct spatialcoord {
    vec2 inTile;
    vec2 dx;
    vec2 dy;
    float layerBase;
};

spatialcoord spatialCoordinate(vec2 uv)
{
    spatialcoord s;
    vec2 mapped = uv * float(i_size_synth_map);
    float tile = floor(texture(SynthMap, uv).r + 0.5);
    s.inTile = fract(mapped);
    s.dx = dFdx(mapped);
    s.dy = dFdy(mapped);
    s.layerBase = tile;
    return s;
}

vec4 spatialY(spatialcoord s, int group)
{
    float layer = s.layerBase * float(i_num_components / 4) + float(group);
    return textureGrad(SpatialComponentsY, vec3(s.inTile, layer), s.dx, s.dy);
}
vec4 spatialU(spatialcoord s)
{
    return textureGrad(SpatialComponentsU, vec3(s.inTile, s.layerBase), s.dx, s.dy);
}
vec4 spatialV(spatialcoord s)
{
    return textureGrad(SpatialComponentsV, vec3(s.inTile, s.layerBase), s.dx, s.dy);
}
#else
struct spatialcoord {
    vec2 uv;
};

spatialcoord spatialCoordinate(vec2 uv)
{
    spatialcoord s;
    s.uv = uv;
    return s;
}

vec4 spatialY(spatialcoord s, int group)
{
    return texture(SpatialComponentsY, vec3(s.uv, float(group)));
}
vec4 spatialU(spatialcoord s) { return texture(SpatialComponentsU, s.uv); }
vec4 spatialV(spatialcoord s) { return texture(SpatialComponentsV, s.uv); }
#endif

vec3 btf(viewdata vd, vec3 wi, vec2 uv)
{
    vec2 l = PMap(wi);
    float res = float(i_pmap_resolution);
    float ly0 = (floor(l.y * res) + l.x) / res;
    float ly1 = ly0 + 1.0 / res;
    float rowWeight = ly1 >= 1.0 ? 0.0 : fract(l.y * res);
    spatialcoord s = spatialCoordinate(uv);

    vec4 su = spatialU(s);
    vec4 sv = spatialV(s);
    vec3 row0 = vec3(0.0, dot(texture(AngularComponentsU, vec3(vd.view, ly0)), su),
        dot(texture(AngularComponentsV, vec3(vd.view, ly0)), sv));
    vec3 row1 = vec3(0.0, dot(texture(AngularComponentsU, vec3(vd.view, ly1)), su),
        dot(texture(AngularComponentsV, vec3(vd.view, ly1)), sv));

    vec2 tiles = vec2(float(i_num_comp_tiles_x), float(i_num_comp_tiles_y));
    for (int tileY = 0; tileY < i_num_comp_tiles_y; ++tileY) {
        for (int tileX = 0; tileX < i_num_comp_tiles_x; ++tileX) {
            vec2 a = (vec2(float(tileX), float(tileY)) + vd.view) / tiles;
            vec4 sy = spatialY(s, tileY * i_num_comp_tiles_x + tileX);
            row0.x += dot(texture(AngularComponentsY, vec3(a, ly0)), sy);
            row1.x += dot(texture(AngularComponentsY, vec3(a, ly1)), sy);
        }
    }
    return YuvNonLinear2Rgb(mix(row0, row1, rowWeight), i_decorrelation);
}
