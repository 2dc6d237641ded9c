/*
 * Builds the GLSL functions that tell how much light reaches a point past the shadow casters, one
 * builder for each light type. Uniform arrays are sized by the number of maps, and the generated
 * functions average eight samples into a value between 0 and 1. The text relies on names it does
 * not declare, such as poissonDisk8, ONB and fromSystem, so their declarations must precede it in
 * the shader.
 */
#include <miravel/mview/ShadowShaderCode.h>

#include <locale>
#include <sstream>

namespace MIRAVEL::mview {
namespace {

// All functions and stubs share this parameter list, so lighting code can call any of them with
// the same arguments.
constexpr const char* kParameters = "(int iShadowIndex, vec3 v3PosLight, vec3 vPosWorld, vec3 "
                                    "vNormalWorld, float fDotNL, float fLightSize)";

// GLSL has no arrays of size zero. With no maps, this function takes the place of the real one and
// reports full light.
std::string stub(const char* name)
{
    return std::string("float ") + name + kParameters + " { return 1.0; }\n";
}

std::ostringstream classicStream()
{
    std::ostringstream code;
    // A global locale with digit grouping could print 1200 as 1,200, which is no valid array size
    // in GLSL.
    code.imbue(std::locale::classic());
    return code;
}

} // namespace

std::string directionalShadowShaderCode(std::size_t mapCount)
{
    if (mapCount == 0)
        return stub(kDirectionalShadowFunction);
    // The bias grows as light grazes the surface: fDotNL of 1 gives the minimum 0.002, 0.5 gives
    // about 0.035, and 0.4 reaches the cap of 0.04. For a map 1024 wide, q is 128, so a disk
    // offset of 1 moves the lookup by 1/128, or 8 texels. The matrix must map straight to the 0..1
    // range, since p is used as it comes.
    std::ostringstream code = classicStream();
    code << "uniform sampler2DShadow shadowMapsDir[" << mapCount << "];\n"
         << "uniform mat4 m44MVPsShadowDir[" << mapCount << "];\n"
         << "float " << kDirectionalShadowFunction << kParameters << " {\n"
         << "  float fBias = clamp(0.02 * tan(acos(fDotNL)), 0.002, 0.04);\n"
         << "  const float PCFExtent = 8.0;\n"
         << "  float q = float(textureSize(shadowMapsDir[iShadowIndex], 0).x) / PCFExtent;\n"
         << "  vec3 p = (m44MVPsShadowDir[iShadowIndex] * vec4(vPosWorld, 1.0)).xyz;\n"
         << "  float fSum = 0.0;\n"
         << "  for (int i = 0; i < 8; ++i)\n"
         << "    fSum += texture(shadowMapsDir[iShadowIndex], p + vec3(poissonDisk8[i] / q, "
            "-fBias));\n"
         << "  return min(1.0, fSum / 8.0);\n"
         << "}\n";
    return code.str();
}

std::string pointShadowShaderCode(std::size_t mapCount)
{
    if (mapCount == 0)
        return stub(kPointShadowFunction);
    // The cube map is read as plain depth, so the shader compares by hand. The largest axis
    // distance zl is the depth along the face hit, and zr converts it to the stored scale: with
    // near 1 and far 3, zl of 1 gives 0, 2 gives 0.75 and 3 gives 1, before the bias is
    // subtracted. A stored depth of exactly 1 means nothing was drawn there and counts as lit.
    std::ostringstream code = classicStream();
    code << "uniform samplerCube shadowMapsPt[" << mapCount << "];\n"
         << "uniform vec2 v2ShadowPtNearFar[" << mapCount << "];\n"
         << "float " << kPointShadowFunction << kParameters << " {\n"
         << "  vec3 v = v3PosLight - vPosWorld;\n"
         << "  vec3 ld = normalize(v);\n"
         << "  if (iShadowIndex < 0)\n"
         << "    return 1.0;\n"
         << "  float zl = max(abs(v.x), max(abs(v.y), abs(v.z)));\n"
         << "  vec2 nf = v2ShadowPtNearFar[iShadowIndex];\n"
         << "  float zr = ((nf.y + nf.x) / (nf.y - nf.x) - (2.0 * nf.y * nf.x) / (nf.y - nf.x) "
            "/ zl) * 0.5 + 0.5 - clamp(0.02 * tan(acos(fDotNL)), 0.002, 0.04);\n"
         << "  const float PCFExtent = 8.0;\n"
         << "  vec3 x;\n"
         << "  vec3 y;\n"
         << "  ONB(ld, x, y);\n"
         << "  float fWidth = float(textureSize(shadowMapsPt[iShadowIndex], 0).x);\n"
         << "  x = x / fWidth * PCFExtent;\n"
         << "  y = y / fWidth * PCFExtent;\n"
         << "  float fSum = 0.0;\n"
         << "  for (int i = 0; i < 8; ++i) {\n"
         // Face k of the map holds the depths seen from the light along GL's
         // face direction k: the lookup goes from the light to the point.
         << "    float fDepth = texture(shadowMapsPt[iShadowIndex], fromSystem(x, y, -ld, "
            "vec3(poissonDisk8[i], 1.0))).r;\n"
         << "    if (fDepth == 1.0 || fDepth >= zr)\n"
         << "      fSum += 1.0 / 8.0;\n"
         << "  }\n"
         << "  return fSum;\n"
         << "}\n";
    return code.str();
}

std::string spotShadowShaderCode(std::size_t mapCount)
{
    if (mapCount == 0)
        return stub(kSpotShadowFunction);
    // Samples spread over the surface around the point with radius wp, which grows with the
    // light's size: distance 10, near value 2 and light size 0.6 give db = 6 and wp = 4 * 0.6 / 6
    // = 0.4. Each sample is projected separately and divided by q.w, as the spot light's
    // projection is perspective.
    std::ostringstream code = classicStream();
    code << "uniform sampler2DShadow shadowMapsSp[" << mapCount << "];\n"
         << "uniform mat4 m44MVPsShadowSp[" << mapCount << "];\n"
         << "uniform vec3 v3NearFarWNearShadowSp[" << mapCount << "];\n"
         << "float " << kSpotShadowFunction << kParameters << " {\n"
         << "  if (iShadowIndex < 0)\n"
         << "    return 1.0;\n"
         << "  const vec3 v3FixedBias = vec3(0.0, 0.0, -0.001);\n"
         << "  float dr = length(v3PosLight - vPosWorld);\n"
         << "  float db = (dr + v3NearFarWNearShadowSp[iShadowIndex].x) * 0.5;\n"
         << "  float wp = abs(dr - db) * fLightSize / db;\n"
         << "  vec3 x;\n"
         << "  vec3 y;\n"
         << "  ONB(vNormalWorld, x, y);\n"
         << "  float fSum = 0.0;\n"
         << "  for (int i = 0; i < 8; ++i) {\n"
         << "    vec4 q = m44MVPsShadowSp[iShadowIndex] * vec4(vPosWorld + fromSystem(x, y, "
            "vNormalWorld, vec3(poissonDisk8[i] * wp, f_shadow_map_bias)), 1.0);\n"
         << "    fSum += texture(shadowMapsSp[iShadowIndex], q.xyz / q.w + v3FixedBias);\n"
         << "  }\n"
         << "  return min(1.0, fSum / 8.0);\n"
         << "}\n";
    return code.str();
}

} // namespace MIRAVEL::mview
