#define USE_TEXTURE_ARRAY

uniform sampler2D AngularIplLookupWeights;
uniform sampler2DArray AngularComponentsY;
uniform sampler2DArray AngularComponentsU;
uniform sampler2DArray AngularComponentsV;
uniform sampler2DArray SpatialComponentsY;
uniform sampler2DArray SpatialComponentsU;
uniform sampler2DArray SpatialComponentsV;
uniform int i_num_components;
uniform int i_num_view_factors;
uniform int i_decorrelation;

struct viewdata {
    vec3 views;
    vec3 weights;
};

void precalcViewData(vec3 wo, out viewdata vd, vec2 uv)
{
    vec2 p = PMap(wo);
    vd.views = texture(AngularIplLookupWeights, vec2(p.x, p.y * 0.5)).rgb;
    vd.weights = texture(AngularIplLookupWeights, vec2(p.x, p.y * 0.5 + 0.5)).rgb;
}

vec3 oneView(float storedView, vec2 light, vec2 uv)
{
    int view = int(storedView * float(i_num_view_factors));
    float uvLayer = float(view);
    float u = dot(texture(AngularComponentsU, vec3(light, uvLayer)),
        texture(SpatialComponentsU, vec3(uv, uvLayer)));
    float v = dot(texture(AngularComponentsV, vec3(light, uvLayer)),
        texture(SpatialComponentsV, vec3(uv, uvLayer)));
    int slices = i_num_components / 4;
    float y = 0.0;
    for (int s = 0; s < slices; ++s) {
        float layer = float(view * slices + s);
        y += dot(texture(AngularComponentsY, vec3(light, layer)),
            texture(SpatialComponentsY, vec3(uv, layer)));
    }
    return YuvNonLinear2Rgb(vec3(y, u, v), i_decorrelation);
}

vec3 btf(viewdata vd, vec3 wi, vec2 uv)
{
    vec2 light = PMap(wi);
    return vd.weights.x * oneView(vd.views.x, light, uv)
        + vd.weights.y * oneView(vd.views.y, light, uv)
        + vd.weights.z * oneView(vd.views.z, light, uv);
}
