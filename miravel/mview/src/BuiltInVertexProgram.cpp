/*
 * Holds the GLSL text of a vertex stage that takes vertices to world space and passes position,
 * tangent, normal and texture coordinate on. The macros VERTEX, TANGENT, TEXCOORD and NORMAL hide
 * the output names that differ with the next stage, so main is written once. With USE_TESS it
 * leaves gl_Position unwritten and outputs a height from the displacement texture.
 */
#include "BuiltInVertexProgram.h"

namespace MIRAVEL::mview {

const char* const kBuiltInVertexProgram = R"GLSL(
in vec3 in_vertex;
in vec3 in_normal;
in vec3 in_tangent;
in vec2 in_texCoord;
#if defined(USE_TESS)
out vec3 vso_pos_world;
out vec3 vso_tangent_world;
out vec3 vso_texcoord;
out vec3 vso_normal_world;
out float vso_height;
uniform sampler2D displacementTex;
#define VERTEX vso_pos_world
#define TANGENT vso_tangent_world
#define TEXCOORD vso_texcoord
#define NORMAL vso_normal_world
#elif defined(USE_GEOM)
out vec3 gs_pos_world;
out vec3 gs_tangent_world;
out vec3 gs_texcoord;
out vec3 gs_normal_world;
#define VERTEX gs_pos_world
#define TANGENT gs_tangent_world
#define TEXCOORD gs_texcoord
#define NORMAL gs_normal_world
#else
centroid out vec3 v_pos_world;
centroid out vec3 v_tangent_world;
out vec3 texCoord;
centroid out vec3 v_normal_world;
#define VERTEX v_pos_world
#define TANGENT v_tangent_world
#define TEXCOORD texCoord
#define NORMAL v_normal_world
#endif
uniform mat4 m44_obj_transform;
uniform mat4 m44_mvp;
uniform mat3 m33_tex;
uniform mat3 m33_tangent;
#ifdef USE_VERTEX_DISPLACEMENT
uniform sampler2D displacementTex;
uniform float f_to_world_mm;
#endif

vec3 safeNormalize(vec3 v)
{
    float len = length(v);
    return len < 1.0e-8 ? vec3(1.0, 0.0, 0.0) : v / len;
}
vec3 orthoVec(vec3 n)
{
    return abs(n.x) < 0.5 ? normalize(vec3(0.0, -n.z, n.y)) : normalize(vec3(n.z, 0.0, -n.x));
}
void ONB(vec3 n, out vec3 x, out vec3 y)
{
    x = orthoVec(n);
    y = cross(n, x);
}
vec3 toSystem(vec3 x, vec3 y, vec3 z, vec3 v)
{
    return vec3(dot(v, x), dot(v, y), dot(v, z));
}
vec3 fromSystem(vec3 x, vec3 y, vec3 z, vec3 v)
{
    return v.x * x + v.y * y + v.z * z;
}

void main()
{
    mat3 rotation = mat3(m44_obj_transform);
    vec3 n = normalize(in_normal);
    vec3 nx;
    vec3 ny;
    ONB(n, nx, ny);
    vec3 tangent = fromSystem(nx, ny, n, m33_tangent * toSystem(nx, ny, n, in_tangent));
    TEXCOORD = m33_tex * vec3(in_texCoord, 1.0);
    TANGENT = safeNormalize(rotation * tangent);
    NORMAL = normalize(rotation * in_normal);
    vec3 position = in_vertex;
#ifdef USE_TESS
    vso_height = textureLod(displacementTex, TEXCOORD.xy, 0.0).r;
#endif
#ifdef USE_VERTEX_DISPLACEMENT
    float height = texture(displacementTex, TEXCOORD.xy).r;
    position = in_vertex + height * n;
#endif
    vec4 world = m44_obj_transform * vec4(position, 1.0);
    VERTEX = world.xyz / world.w;
#ifndef USE_TESS
    gl_Position = m44_mvp * world;
#endif
}
)GLSL";

} // namespace MIRAVEL::mview
