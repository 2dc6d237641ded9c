/*
 * Draws a mesh's silhouette as flat-coloured strips made in a geometry shader. The shader receives
 * each triangle with its three neighbours and emits a strip along an edge where the two sides face
 * different ways on screen. It therefore works only with draw calls that supply adjacency, made
 * after activate has set the width and colour.
 */
#include <miravel/mview/GLError.h>
#include <miravel/mview/SilhouetteAdjacencyMaterial.h>

#include <ov/base/Error.h>

#include <stdexcept>

namespace MIRAVEL::mview {

SilhouetteAdjacencyMaterial::SilhouetteAdjacencyMaterial()
{
    setName(L"__SilhouetteAdjacency__");
}

std::shared_ptr<Material> SilhouetteAdjacencyMaterial::clone() const
{
    return std::make_shared<SilhouetteAdjacencyMaterial>();
}

// This material exists only as shader code, so evaluating it on the CPU always throws.
void SilhouetteAdjacencyMaterial::evaluate(float*, float*, const std::array<float, 3>&,
    const std::array<float, 3>&, const std::array<float, 2>&, int) const
{
    throw ov::ErrorOf<std::runtime_error>("CPU decoding not implemented for SilhouetteMaterial!");
}

void SilhouetteAdjacencyMaterial::prepareGL(const RenderSettings& settings, Scene& scene)
{
    GLSLMaterial::prepareGL(settings, scene);
    checkGLError("SilhouetteAdjacencyMaterial::prepareGL()");
}

void SilhouetteAdjacencyMaterial::activate(
    const SceneObject* object, Scene& scene, const Camera& camera, int& textureUnit)
{
    // The base class goes first, as the uniforms below need its program in use. Without a vertex
    // shader source they are skipped.
    GLSLMaterial::activate(object, scene, camera, textureUnit);
    if (getVertexStage().getSource().empty())
        return;
    GLSLShaderProgram& program = getMainProgram();
    program.setUniform1f(
        program.getUniformLocation("f_silhouette_half_width"), silhouetteHalfWidth);
    program.setUniform4f(program.getUniformLocation("v_silhouette_color"), silhouetteColor.data());
}

// FragColor is not declared here, so the text placed around this source has to declare it.
std::string SilhouetteAdjacencyMaterial::getFragmentShaderSource(const RenderSettings&, Scene*)
{
    return "uniform vec4 v_silhouette_color;\nvoid main() { FragColor = v_silhouette_color; }\n";
}

std::string SilhouetteAdjacencyMaterial::getGeometryShaderSource(const RenderSettings&, Scene*)
{
    // Vertices 0, 2 and 4 form the triangle; 1, 3 and 5 are the far corners of its neighbours.
    // isFront takes the sign of the doubled area: (0,0), (1,0), (0,1) gives 1, a front face. The w
    // tests skip edges with a corner behind the eye, where the division would mirror it. Three
    // edges of four vertices make the limit of 12. A half width of 2 shifts each side by 2 *
    // 0.0055 * 0.3 = 0.0033 in device coordinates.
    return R"(
layout(triangles_adjacency) in;
layout(triangle_strip, max_vertices = 12) out;
uniform float f_silhouette_half_width;

bool isFront(vec2 a, vec2 b, vec2 c)
{
    return (a.x * b.y - b.x * a.y) + (b.x * c.y - c.x * b.y) + (c.x * a.y - a.x * c.y) > 0.0;
}

void emitEdge(vec2 p0, vec2 p1)
{
    vec2 v = normalize(p1 - p0);
    vec2 n = vec2(-v.y, v.x) * f_silhouette_half_width * 0.0055 * 0.3;
    gl_Position = vec4(p0 - n, 0.0, 1.0);
    EmitVertex();
    gl_Position = vec4(p0 + n, 0.0, 1.0);
    EmitVertex();
    gl_Position = vec4(p1 - n, 0.0, 1.0);
    EmitVertex();
    gl_Position = vec4(p1 + n, 0.0, 1.0);
    EmitVertex();
    EndPrimitive();
}

void main()
{
    vec2 s[6];
    float w[6];
    for (int i = 0; i < 6; ++i) {
        vec4 h = gl_in[i].gl_Position;
        s[i] = (h / h.w).xy;
        w[i] = h.w;
    }
    bool base = isFront(s[0], s[2], s[4]);
    if (w[0] > 0.0 && w[1] > 0.0 && w[2] > 0.0 && isFront(s[0], s[1], s[2]) != base)
        emitEdge(s[0], s[2]);
    if (w[2] > 0.0 && w[3] > 0.0 && w[4] > 0.0 && isFront(s[2], s[3], s[4]) != base)
        emitEdge(s[2], s[4]);
    if (w[0] > 0.0 && w[4] > 0.0 && w[5] > 0.0 && isFront(s[0], s[4], s[5]) != base)
        emitEdge(s[4], s[0]);
}
)";
}

} // namespace MIRAVEL::mview
