#pragma once

#include <string>

namespace MIRAVEL::mview {

/// One shader stage: its GLSL source and GL shader name (0 = none). Owned
/// as a plain member by a pass, material or generator; programs only point
/// at it. Destroying it deletes its GL shader, so that must happen on a
/// thread whose context knows the name. Throws std::runtime_error.
class GLSLShader {
public:
    /// `stage`: GL_VERTEX_SHADER, GL_FRAGMENT_SHADER, GL_GEOMETRY_SHADER,
    /// GL_TESS_CONTROL_SHADER or GL_TESS_EVALUATION_SHADER.
    explicit GLSLShader(unsigned int stage);
    ~GLSLShader();
    GLSLShader(const GLSLShader&) = delete;
    GLSLShader& operator=(const GLSLShader&) = delete;

    /// Compiles the source into a new GL shader (deleting an older one) and
    /// returns its name; the driver's info log is appended to `log`. Throws
    /// "Cannot compile <stage>: <log>" on failure, leaving no GL shader.
    unsigned int compile(std::string& log);
    /// Deletes the GL shader; the source stays.
    void release();

    unsigned int getStage() const { return m_stage; }
    unsigned int getId() const { return m_id; }
    const std::string& getSource() const { return m_source; }
    void setSource(std::string source) { m_source = std::move(source); }

private:
    std::string m_source;
    unsigned int m_stage;
    unsigned int m_id = 0;
};

} // namespace MIRAVEL::mview
