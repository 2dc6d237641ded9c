#pragma once

#include <miravel/mview/Framebuffer.h>
#include <miravel/mview/GLSLShader.h>
#include <miravel/mview/GLSLShaderProgram.h>

#include <GL/glew.h>

#include <string>

namespace MIRAVEL::mview::test {

/// A program that runs `fragmentBody` (GLSL 3.30 after the declarations of
/// "texCoord" and "FragColor") once per pixel through the screen-aligned
/// quad's attributes.
class FullScreenProgram {
public:
    explicit FullScreenProgram(const std::string& fragmentBody)
    {
        m_vertex.setSource("#version 330\nin vec3 in_vertex;\nin vec3 in_texCoord;\n"
                           "out vec2 texCoord;\nvoid main() { gl_Position = vec4(in_vertex, "
                           "1.0); texCoord = in_texCoord.xy; }\n");
        m_fragment.setSource(
            "#version 330\nin vec2 texCoord;\nout vec4 FragColor;\n" + fragmentBody);
        m_program.setVertexShader(&m_vertex);
        m_program.setFragmentShader(&m_fragment);
        m_program.setAttributeNames({ "in_vertex", "in_texCoord" });
    }
    GLSLShaderProgram& program() { return m_program; }

private:
    GLSLShader m_vertex { GL_VERTEX_SHADER };
    GLSLShader m_fragment { GL_FRAGMENT_SHADER };
    GLSLShaderProgram m_program;
};

/// A single-sampled float target of `width` x `height` with one RGBA32F
/// colour attachment.
inline void makeFloatTarget(Framebuffer& target, int width, int height)
{
    target.create({ width, height }, GL_RGBA32F, false, false, 0, { 0 });
}

} // namespace MIRAVEL::mview::test
