#pragma once

#include <miravel/mview/GLSLShader.h>
#include <miravel/mview/GLSLShaderProgram.h>

#include <array>
#include <string>

namespace MIRAVEL::mview {

/// A named GLSL program of fixed stage texts (vertex 0, fragment 1,
/// geometry 2, tessellation control 3, tessellation evaluation 4) with the
/// attributes "in_vertex", "in_normal", "in_tangent", "in_texCoord" at
/// locations 0 to 3. It links at its first `use`.
class SimpleShaderProgram {
public:
    explicit SimpleShaderProgram(std::string name);
    SimpleShaderProgram(const SimpleShaderProgram&) = delete;
    SimpleShaderProgram& operator=(const SimpleShaderProgram&) = delete;

    /// Replaces the source of one stage (0 to 4).
    void setSource(int stage, std::string text);
    void use();
    void unbind();

    const std::string& getName() const { return m_name; }
    GLSLShaderProgram& program() { return m_program; }

private:
    std::string m_name;
    GLSLShaderProgram m_program;
    std::array<GLSLShader, 5> m_stages;
};

} // namespace MIRAVEL::mview
