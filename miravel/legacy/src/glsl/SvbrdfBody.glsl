// Legacy SVBRDF body: one texel of "svbrdfTex" (the texel's floats four to a
// layer, in file order) shaded with the analytic model MODEL and the shadow
// model SHADOWMODEL.

#define Phong75 0
#define BlinnPhong77 1
#define PhongNormalized 2
#define BlinnPhongNormalized 3
#define PhongCosineLobe93 4
#define BlinnPhongNormalizedVRay 5
#define IsotropicWard92 6
#define IsotropicWardDuer06 7
#define IsotropicWardBalanced10 8
#define IsotropicWardVRay 9
#define AnisotropicWard92 10
#define AnisotropicWardDuer06 11
#define AnisotropicWardBalanced10 12
#define AnisotropicWardVRay 13
#define BlinnPhongCosineLobeLike 14
#define BlinnPhongNormalizedAS 15
#define AnisotropicBlinnPhongNormalizedAS 16
#define IsotropicCookTorrance 17
#define AnisotropicCookTorrance 18
#define IsotropicCookTorranceFSchlick 19
#define AnisotropicCookTorranceFSchlick 20

#define SM_None 0
#define SM_PTM 1
#define SM_CosLobes 2
#define SM_Explicit_5x5_Diffuse 3
#define SM_Explicit_5x5_Color 4

#define SMDiffuseClamp 0.002

#if __VERSION__ < 130
float inverselength(vec3 v) { return 1.0 / length(v); }
#else
float inverselength(vec3 v) { return inversesqrt(dot(v, v)); }
#endif
#if __VERSION__ < 150
float determinant(mat2 m) { return m[0][0] * m[1][1] - m[0][1] * m[1][0]; }
#endif

#define WARD_MODEL (MODEL >= IsotropicWard92 && MODEL <= AnisotropicWardVRay)
#define ANISOTROPIC_WARD (MODEL >= AnisotropicWard92 && MODEL <= AnisotropicWardVRay)
#define COOK_TORRANCE (MODEL == IsotropicCookTorrance || MODEL == IsotropicCookTorranceFSchlick)
#define PHONG_MODEL (MODEL == Phong75 || MODEL == PhongNormalized || MODEL == PhongCosineLobe93)
#define EXPLICIT_SHADOW (SHADOWMODEL == SM_Explicit_5x5_Diffuse || SHADOWMODEL == SM_Explicit_5x5_Color)

#if MODEL == AnisotropicCookTorrance || MODEL == AnisotropicCookTorranceFSchlick || MODEL > 20 || MODEL < 0
#error unknown model
#endif

uniform sampler2DArray svbrdfTex;
uniform float normalExaggeration;
#if GLOBAL_CHROMA
uniform float diffuseColor[3];
uniform float specularColor[3];
#endif
#ifdef USE_PREFILTERED_ENVMAPS
uniform samplerCube env_diffuse;
uniform samplerCube env_gauss;
#define LOD_0_SIGMA (0.125 / 180.0 * M_PI)
#endif
#if EXPLICIT_SHADOW
uniform sampler2D shadowTex;
uniform vec2 textureSize;
#endif

struct viewdata {
    vec3 n;
    vec3 t;
    vec3 b;
    vec3 V;
    vec3 diffuse;
    vec3 specular;
#if ANISOTROPIC_WARD
    mat2 lobeInverse;
    float lobeNorm;
#elif MODEL == AnisotropicBlinnPhongNormalizedAS || COOK_TORRANCE
    vec2 lobe;
#else
    float lobe;
#endif
#if SHADOWMODEL == SM_PTM
    vec3 ptm1;
    vec3 ptm2;
#elif SHADOWMODEL == SM_CosLobes
    vec4 cosLobe1;
    vec4 cosLobe2;
#elif EXPLICIT_SHADOW
    vec2 shadowOrigin;
#endif
#ifdef USE_PREFILTERED_ENVMAPS
    vec4 gaussThetas;
    vec4 gaussLobes[NUM_GAUSSIANS * NUM_GAUSSIAN_ANGLES];
#endif
};

// Float `index` of the texel: channel index % 4 of layer index / 4.
float texelFloat(vec2 uv, int index)
{
    return texture(svbrdfTex, vec3(uv, float(index / 4)))[index % 4];
}

void precalcViewData(vec3 wo, out viewdata vd, vec2 uv)
{
    vec3 n = vec3(texelFloat(uv, 0), texelFloat(uv, 1), texelFloat(uv, 2));
    if (normalExaggeration != 0.0) {
        vec2 polar = polar_from_cartesian(n);
        float theta = pow(polar.x / M_PI_2, 1.0 - normalExaggeration) * M_PI_2;
        n = cartesian_from_polar(theta, polar.y);
    }
    vd.n = n;
#if GLOBAL_CHROMA
    vd.diffuse = texelFloat(uv, 3) * vec3(diffuseColor[0], diffuseColor[1], diffuseColor[2]);
    vd.specular = texelFloat(uv, 4) * vec3(specularColor[0], specularColor[1], specularColor[2]);
    int next = 5;
#else
    vd.diffuse = vec3(texelFloat(uv, 3), texelFloat(uv, 4), texelFloat(uv, 5));
    vd.specular = vec3(texelFloat(uv, 6), texelFloat(uv, 7), texelFloat(uv, 8));
    int next = 9;
#endif
#if ANISOTROPIC_WARD
    float sx = texelFloat(uv, next);
    float c = texelFloat(uv, next + 1);
    float sy = texelFloat(uv, next + 2);
    mat2 covariance = mat2(sx * sx, c, c, sy * sy);
    vd.lobeInverse = inverse(covariance);
    vd.lobeNorm = 1.0 / sqrt(determinant(covariance));
    next += 3;
#elif MODEL == AnisotropicBlinnPhongNormalizedAS || COOK_TORRANCE
    vd.lobe = vec2(texelFloat(uv, next), texelFloat(uv, next + 1));
    next += 2;
#else
    vd.lobe = texelFloat(uv, next);
    next += 1;
#endif
#if SHADOWMODEL == SM_PTM
    vd.ptm1 = vec3(texelFloat(uv, next), texelFloat(uv, next + 1), texelFloat(uv, next + 2));
    vd.ptm2 = vec3(texelFloat(uv, next + 3), texelFloat(uv, next + 4), texelFloat(uv, next + 5));
    next += 6;
#elif SHADOWMODEL == SM_CosLobes
    vd.cosLobe1 = vec4(texelFloat(uv, next), texelFloat(uv, next + 1), texelFloat(uv, next + 2),
        texelFloat(uv, next + 3));
    vd.cosLobe2 = vec4(texelFloat(uv, next + 4), texelFloat(uv, next + 5),
        texelFloat(uv, next + 6), texelFloat(uv, next + 7));
    next += 8;
#endif
#ifdef USE_PREFILTERED_ENVMAPS
    for (int a = 0; a < NUM_GAUSSIAN_ANGLES; ++a) {
        vd.gaussThetas[a] = texelFloat(uv, next++);
        for (int g = 0; g < NUM_GAUSSIANS; ++g) {
            vd.gaussLobes[a * NUM_GAUSSIANS + g] = vec4(texelFloat(uv, next),
                texelFloat(uv, next + 1), texelFloat(uv, next + 2), texelFloat(uv, next + 3));
            next += 4;
        }
    }
#endif
    vd.t = normalize(cross(vec3(0.0, 1.0, 0.0), n));
    vd.b = cross(n, vd.t);
    vd.V = toSystem(vd.t, vd.b, n, wo);
#if EXPLICIT_SHADOW
    vd.shadowOrigin = vec2(ivec2(mod(uv, 1.0) * textureSize)) / textureSize;
#endif
}

#if WARD_MODEL
float dotNLWeightedSpecularNormalization(viewdata vd, vec3 H, float dotNL)
{
#if MODEL == IsotropicWardBalanced10 || MODEL == AnisotropicWardBalanced10
    float hz2 = H.z * H.z;
    return dotNL * dot(H, H) / (hz2 * hz2) / M_PI;
#elif MODEL == IsotropicWardVRay || MODEL == AnisotropicWardVRay
    return 0.25 / max(dotNL, max(1e-6, vd.V.z)) / M_PI;
#elif MODEL == IsotropicWardDuer06 || MODEL == AnisotropicWardDuer06
    return 0.25 / max(0.1, vd.V.z) / M_PI;
#else
    return 0.25 * sqrt(dotNL / max(0.1, vd.V.z)) / M_PI;
#endif
}
#endif

#if COOK_TORRANCE
float cookTorranceFresnel(float vh, float parameter)
{
#if MODEL == IsotropicCookTorrance
    float eta = parameter;
    if (vh < 0.008)
        return 1.0;
    float w = 1.0 - (1.0 - vh * vh) / (eta * eta);
    if (w < 0.0)
        return 1.0;
    float ct = sqrt(w);
    float s = (ct - eta * vh) / (ct + eta * vh);
    float p = (vh - eta * ct) / (vh + eta * ct);
    return 0.5 * (s * s + p * p);
#else
    return clamp(parameter + (1.0 - parameter) * pow(1.0 - vh, 5.0), 0.0, 1.0);
#endif
}
#endif

float dotNLWeightedSpecularTerm(viewdata vd, vec3 L, float dotNL)
{
    vec3 V = vd.V;
#if WARD_MODEL
    vec3 H = L + V;
    if (H.z <= 0.0)
        return 0.0;
#if ANISOTROPIC_WARD
    vec2 p = H.xy / H.z;
    float e = exp(-dot(p, vd.lobeInverse * p));
    if (e == 0.0)
        return 0.0;
    return dotNLWeightedSpecularNormalization(vd, H, dotNL) * vd.lobeNorm * e;
#else
    float a = 1.0 / (vd.lobe * vd.lobe);
    float e = exp((1.0 - dot(H, H) / (H.z * H.z)) * a);
    if (e == 0.0)
        return 0.0;
    return dotNLWeightedSpecularNormalization(vd, H, dotNL) * a * e;
#endif
#elif PHONG_MODEL
    vec3 R = vec3(-L.x, -L.y, L.z);
    float r = dot(R, V);
    if (r <= 0.0)
        return 0.0;
#if MODEL == Phong75
    return pow(r, vd.lobe) / M_PI;
#elif MODEL == PhongNormalized
    float e = exp2(vd.lobe);
    return pow(r, e) * (e + 1.0) / (2.0 * M_PI);
#else
    float e = exp2(vd.lobe);
    return pow(r, e) * dotNL * (e + 2.0) / (2.0 * M_PI);
#endif
#elif COOK_TORRANCE
    vec3 H = normalize(L + V);
    float nh = max(0.0, H.z);
    float nv = max(0.0, V.z);
    float vh = max(0.0, dot(V, H));
    if (nh <= 0.0 || nv <= 0.0 || vh <= 0.0)
        return 0.0;
    float m2 = vd.lobe.x * vd.lobe.x;
    float nh2 = nh * nh;
    float D = exp((nh2 - 1.0) / (m2 * nh2)) / (m2 * nh2 * nh2);
    float G = clamp(2.0 * nh * min(dotNL, nv) / vh, 0.0, 1.0);
    return D * cookTorranceFresnel(vh, vd.lobe.y) * G / (M_PI * nv);
#else
    // Blinn-Phong models.
    vec3 sum = L + V;
    if (sum.z <= 0.0)
        return 0.0;
    vec3 H = sum * inverselength(sum);
    float k = H.z;
#if MODEL == BlinnPhong77
    return pow(k, vd.lobe) / M_PI;
#elif MODEL == BlinnPhongNormalized
    float e = exp2(vd.lobe);
    return pow(k, e) * (e + 2.0) / (8.0 * M_PI);
#elif MODEL == BlinnPhongNormalizedVRay
    float e = exp2(vd.lobe);
    return pow(k, e) / max(1e-6, dot(V, H)) * (e + 1.0) / (8.0 * M_PI);
#elif MODEL == BlinnPhongCosineLobeLike
    float e = exp2(vd.lobe);
    return pow(k, e) * dotNL * (e + 6.0) / (8.0 * M_PI);
#elif MODEL == BlinnPhongNormalizedAS
    float e = exp2(vd.lobe);
    return pow(k, e) / (max(1e-6, dot(V, H)) * max(max(1e-6, V.z), dotNL)) * (e + 1.0)
        / (8.0 * M_PI);
#elif MODEL == AnisotropicBlinnPhongNormalizedAS
    vec2 e = exp2(vd.lobe);
    float exponent = H.z < 1.0 ? (e.x * H.x * H.x + e.y * H.y * H.y) / (1.0 - H.z * H.z) : 0.0;
    return pow(k, exponent) / (max(1e-6, dot(V, H)) * max(max(1e-6, V.z), dotNL))
        * sqrt((e.x + 1.0) * (e.y + 1.0)) / (8.0 * M_PI);
#else
#error unknown model
#endif
#endif
}

vec3 shadow(viewdata vd, vec3 l)
{
#if SHADOWMODEL == SM_PTM
    float f = min(dot(vd.ptm1, vec3(l.x * l.x, l.y * l.y, l.x * l.y))
            + dot(vd.ptm2, vec3(l.x, l.y, 1.0)),
        0.0);
    return max(vd.diffuse * (1.0 - l.z), vec3(SMDiffuseClamp)) * f;
#elif SHADOWMODEL == SM_CosLobes
    float f = 0.0;
    for (int i = 0; i < 2; ++i) {
        vec4 lobe = i == 0 ? vd.cosLobe1 : vd.cosLobe2;
        vec3 axis = vec3(lobe.x, lobe.y, sqrt(max(0.0, 1.0 - lobe.x * lobe.x - lobe.y * lobe.y)));
        f += lobe.w * pow(max(0.0, dot(l, axis)), lobe.z);
    }
    return max(vd.diffuse * l.z, vec3(SMDiffuseClamp)) * f;
#elif EXPLICIT_SHADOW
    vec2 xy = clamp(PMap(l) * 5.0, 0.5, 4.5);
    vec4 f = texture(shadowTex, vd.shadowOrigin + xy / textureSize / 5.0);
#if SHADOWMODEL == SM_Explicit_5x5_Diffuse
    return max(vd.diffuse * (1.0 - l.z), vec3(SMDiffuseClamp)) * f.r;
#else
    return max(vd.diffuse * (1.0 - l.z), vec3(SMDiffuseClamp)) * f.rgb;
#endif
#else
    // Codes without a shadow model add nothing, as on the processor.
    return vec3(0.0);
#endif
}

vec3 btf(viewdata vd, vec3 light, vec2 uv)
{
    vec3 L = toSystem(vd.t, vd.b, vd.n, light);
    float dotNL = max(0.0, L.z);
#ifdef USE_PREFILTERED_ENVMAPS
    vec3 value = vec3(0.0);
#else
    vec3 value = vd.diffuse * dotNL / M_PI + vd.specular * dotNLWeightedSpecularTerm(vd, L, dotNL);
#endif
#if SHADOWMODEL != SM_None
    value += shadow(vd, light);
#endif
    return value;
}

#ifdef USE_PREFILTERED_ENVMAPS
vec3 btf_prefiltered(viewdata vd, vec2 uv, vec3 n, vec3 t, vec3 b, vec3 v)
{
    vec3 sum = multMaterialLight(vd.diffuse / M_PI, texture(env_diffuse, n).rgb);
    float theta = clamp(acos(clamp(vd.V.z, 0.0, 1.0)), vd.gaussThetas[0],
        vd.gaussThetas[NUM_GAUSSIAN_ANGLES - 1]);
    vec3 normal = fromSystem(t, b, n, vd.n);
    vec3 reflected = reflect(-v, normal);
    vec3 x;
    vec3 y;
    alignedLocalSys(reflected, normal, x, y);
    int k = 0;
    while (k < NUM_GAUSSIAN_ANGLES - 2 && vd.gaussThetas[k + 1] < theta)
        ++k;
    float span = vd.gaussThetas[k + 1] - vd.gaussThetas[k];
    float w = span > 0.0 ? (theta - vd.gaussThetas[k]) / span : 0.0;
    for (int g = 0; g < NUM_GAUSSIANS; ++g) {
        vec4 lobe = mix(vd.gaussLobes[k * NUM_GAUSSIANS + g],
            vd.gaussLobes[(k + 1) * NUM_GAUSSIANS + g], w);
        vec3 direction = fromSystem(x, y, reflected,
            vec3(lobe.x, lobe.y, sqrt(max(0.0, 1.0 - lobe.x * lobe.x - lobe.y * lobe.y))));
        float lod = lobe.z > 0.0 ? max(0.0, log2(lobe.z / LOD_0_SIGMA)) : 0.0;
        sum += multMaterialLight(lobe.w * vd.specular, textureLod(env_gauss, direction, lod).rgb);
    }
    return sum;
}
#endif
