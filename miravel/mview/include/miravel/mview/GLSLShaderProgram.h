#pragma once

#include <map>
#include <string>
#include <vector>

namespace MIRAVEL::mview {

class GLSLShader;

/// A linked GL program of up to five stages. The stages are not owned: the
/// program points at shaders that its owner keeps, compiles them at link
/// time and never deletes them. Uniform locations are cached per name until
/// the next link or release. Runs on the thread whose context is current;
/// throws std::runtime_error.
class GLSLShaderProgram {
public:
    /// One active attribute or uniform as GL reports it after a link.
    struct ActiveVariable {
        std::string name;
        int size = 0;
        unsigned int type = 0;
        bool isArray = false;

        /// Arrays: a size above 1 or a name ending in "[0]", which is removed.
        void normalizeArrayName();
    };

    GLSLShaderProgram() = default;
    virtual ~GLSLShaderProgram();
    GLSLShaderProgram(const GLSLShaderProgram&) = delete;
    GLSLShaderProgram& operator=(const GLSLShaderProgram&) = delete;

    /// Each setter stores the stage and releases the program, so that the
    /// next `use` recompiles and relinks.
    void setVertexShader(GLSLShader* shader);
    void setFragmentShader(GLSLShader* shader);
    void setTessControlShader(GLSLShader* shader);
    void setTessEvaluationShader(GLSLShader* shader);
    void setGeometryShader(GLSLShader* shader);

    /// Name i is bound to attribute location i before every link.
    std::vector<std::string>& attributeNames() { return m_attributeNames; }
    void setAttributeNames(std::vector<std::string> names) { m_attributeNames = std::move(names); }

    /// Deletes the GL program; the location cache is emptied.
    void release();
    /// Compiles every present stage and links; `log` receives the link log.
    /// Throws "ShaderProgram: Requires at least a vertex shader!" without a
    /// vertex stage, the compile texts of GLSLShader, and "Cannot link shader
    /// program: <log>".
    void link(std::string& log);
    /// Links first when there is no GL program, then makes it current.
    void use();
    /// Makes program 0 current.
    void unbind();

    unsigned int getId() const { return m_id; }
    GLSLShader* getVertexShader() const { return m_vertex; }
    GLSLShader* getFragmentShader() const { return m_fragment; }
    GLSLShader* getTessControlShader() const { return m_tessControl; }
    GLSLShader* getTessEvaluationShader() const { return m_tessEvaluation; }
    GLSLShader* getGeometryShader() const { return m_geometry; }
    const std::vector<ActiveVariable>& getActiveUniforms() const { return m_activeUniforms; }
    const std::vector<ActiveVariable>& getActiveAttributes() const { return m_activeAttributes; }

    /// The location of an active uniform, -1 for others; cached per name.
    int getUniformLocation(const std::string& name);

    // Setters: nothing happens for a negative location; no GL error check.
    void setUniform1i(int location, int value);
    void setUniform1f(int location, float value);
    void setUniform2i(int location, const int* values);
    void setUniform2f(int location, const float* values);
    void setUniform3f(int location, const float* values);
    void setUniform4f(int location, const float* values);
    void setUniformMatrix3f(int location, const float* values, bool transpose);
    void setUniformMatrix4f(int location, const float* values, bool transpose);
    void setUniform1fArray(int location, const std::vector<float>& values);
    void setUniform2fArray(int location, const float* values, int count);
    void setUniform3fArray(int location, const float* values, int count);
    void setUniformMatrix4fArray(int location, const float* values, int count, bool transpose);

    /// Binds `texture` to `unit` (GL_TEXTURE0 + n) on `target` with the
    /// sampler object `sampler` (0: the texture's own parameters) and points
    /// the sampler uniform `name` at it.
    void setTexture(const std::string& name, unsigned int target, unsigned int unit,
        unsigned int texture, unsigned int sampler);
    /// `count` textures on consecutive units from `firstUnit`; nothing when
    /// the count is 0 or the uniform is not active. Leaves the last unit
    /// active.
    void setTextures(const std::string& name, unsigned int target, unsigned int firstUnit,
        const unsigned int* textures, const unsigned int* samplers, int count);

private:
    unsigned int m_id = 0;
    GLSLShader* m_vertex = nullptr;
    GLSLShader* m_fragment = nullptr;
    GLSLShader* m_tessControl = nullptr;
    GLSLShader* m_tessEvaluation = nullptr;
    GLSLShader* m_geometry = nullptr;
    std::vector<std::string> m_attributeNames;
    std::vector<ActiveVariable> m_activeAttributes;
    std::vector<ActiveVariable> m_activeUniforms;
    std::map<std::string, int> m_uniformLocations;
};

/// "<type>[<size>] <name>" for arrays, "<type> <name>" otherwise.
std::string describeActiveVariable(const GLSLShaderProgram::ActiveVariable& variable);

} // namespace MIRAVEL::mview
