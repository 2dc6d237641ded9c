/*
 * Owns one OpenGL shader object and builds it from source text: compile() replaces any earlier
 * object, and release() or the destructor deletes it.
 */
#include <miravel/mview/GLError.h>
#include <miravel/mview/GLInfo.h>
#include <miravel/mview/GLSLShader.h>

#include <GL/glew.h>

#include <stdexcept>
#include <vector>

namespace MIRAVEL::mview {

GLSLShader::GLSLShader(unsigned int stage)
    : m_stage(stage)
{
}

GLSLShader::~GLSLShader()
{
    release();
}

void GLSLShader::release()
{
    if (m_id != 0 && glIsShader(m_id))
        glDeleteShader(m_id);
    m_id = 0;
}

// Needs a current GL context. The driver's messages are appended to log, warnings of a successful
// compile included, so text already in log also shows up in the exception thrown on failure.
unsigned int GLSLShader::compile(std::string& log)
{
    release();
    if (!glCreateShader)
        throw std::runtime_error("GLSLShader: Required OpenGL extensions not available");

    clearGLError("GLSLShader::compile");
    m_id = glCreateShader(m_stage);
    checkGLError("glCreateShader");
    if (m_id == 0)
        throw std::runtime_error(std::string("Cannot create ") + glslTypeName(m_stage));

    const GLchar* text = m_source.c_str();
    const GLint length = static_cast<GLint>(m_source.size());
    glShaderSource(m_id, 1, &text, &length);
    checkGLError("Setting shader source");
    glCompileShader(m_id);
    checkGLError("Compiling shader");

    GLint status = GL_FALSE;
    GLint logLength = 0;
    glGetShaderiv(m_id, GL_COMPILE_STATUS, &status);
    glGetShaderiv(m_id, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength > 0) {
        std::vector<GLchar> info(static_cast<std::size_t>(logLength) + 1, '\0');
        glGetShaderInfoLog(m_id, logLength, nullptr, info.data());
        log += info.data();
    }
    if (status != GL_TRUE) {
        // Deleting the object before the throw resets m_id to 0, so a failed compile leaves no
        // unusable shader behind.
        release();
        throw std::runtime_error(
            std::string("Cannot compile ") + glslTypeName(m_stage) + ": " + log);
    }
    return m_id;
}

} // namespace MIRAVEL::mview
