/*
 * Holds five shader stages and links them into one program: the vertex and fragment stages take
 * part from construction, the other three from the first time setSource gives them text.
 */
#include <miravel/mview/SimpleShaderProgram.h>

#include <GL/glew.h>

namespace MIRAVEL::mview {

SimpleShaderProgram::SimpleShaderProgram(std::string name)
    : m_name(std::move(name))
    , m_stages { GLSLShader(GL_VERTEX_SHADER), GLSLShader(GL_FRAGMENT_SHADER),
        GLSLShader(GL_GEOMETRY_SHADER), GLSLShader(GL_TESS_CONTROL_SHADER),
        GLSLShader(GL_TESS_EVALUATION_SHADER) }
{
    m_program.setVertexShader(&m_stages[0]);
    m_program.setFragmentShader(&m_stages[1]);
    m_program.setAttributeNames({ "in_vertex", "in_normal", "in_tangent", "in_texCoord" });
}

void SimpleShaderProgram::setSource(int stage, std::string text)
{
    if (stage < 0 || stage >= static_cast<int>(m_stages.size()))
        return;
    m_stages[static_cast<std::size_t>(stage)].setSource(std::move(text));
    // The next use compiles the new text.
    m_program.release();
    // Stages 0 and 1 are already attached by the constructor. An optional stage joins when its
    // text is set, and setting an empty text later does not take it out again.
    if (stage == 2)
        m_program.setGeometryShader(&m_stages[2]);
    else if (stage == 3)
        m_program.setTessControlShader(&m_stages[3]);
    else if (stage == 4)
        m_program.setTessEvaluationShader(&m_stages[4]);
}

void SimpleShaderProgram::use()
{
    m_program.use();
}

void SimpleShaderProgram::unbind()
{
    m_program.unbind();
}

} // namespace MIRAVEL::mview
