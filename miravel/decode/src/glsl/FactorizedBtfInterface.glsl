// The point-light interface of the common material fragment shader over
// btf_yuv: the reconstructed (Y, U, V) turned into render space.
#define RenderingIntegralData vec3

RenderingIntegralData renderingIntegralInit()
{
    return vec3(0.0);
}

void renderingIntegralAdd(inout RenderingIntegralData data, viewdata vd, vec3 L,
    float transmission, vec3 irradiance, float solidAngle, vec2 uv)
{
    if (L.z > 0.001) {
        lightdata ld;
        precalcLightData(L, ld, uv);
        data += multMaterialLight(m33_yuv2rgb * btf_yuv(vd, ld, uv), transmission * irradiance);
    }
}

void renderingIntegralAddScaled(
    inout RenderingIntegralData data, float scale, RenderingIntegralData other)
{
    data += scale * other;
}

RenderingIntegralData renderingIntegralGetResult(RenderingIntegralData data, viewdata vd)
{
    return data;
}

vec3 surfelGetModelNormal(Surfel surfel, viewdata vd, vec3 t, vec3 b, vec3 n)
{
    return surfel.normal;
}
