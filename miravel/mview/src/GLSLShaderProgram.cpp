/*
 * Builds a GL program from up to five shader stages and feeds it uniforms and textures. The stage
 * setters only store a pointer and drop the linked program; the next use() sees m_id at 0 and
 * calls link(), which compiles the stages, links them, records the active variables and writes a
 * report. Uniform locations are looked up by name and cached until the program is released or
 * linked again. The uniform setters write to whichever program is current in GL, so use() has to
 * come before them.
 */
#include <miravel/mview/GLError.h>
#include <miravel/mview/GLInfo.h>
#include <miravel/mview/GLSLShader.h>
#include <miravel/mview/GLSLShaderProgram.h>

#include <GL/glew.h>

#include <locale>
#include <sstream>
#include <stdexcept>

namespace MIRAVEL::mview {

namespace {

const std::string kSuffix = "[0]";

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size()
        && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

using ActiveQuery = void (*)(GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, GLchar*);

void readActiveVariables(GLuint program, GLint count,
    std::vector<GLSLShaderProgram::ActiveVariable>& variables, bool uniforms)
{
    // A zero or negative count gives an empty list, and the loop below then does not run.
    variables.assign(static_cast<std::size_t>(count > 0 ? count : 0), {});
    for (GLint i = 0; i < count; ++i) {
        // Holds 127 characters and the terminator; GL cuts longer names to fit. The length it
        // reports leaves out the terminator, so it can be used directly as the string length.
        GLchar name[128] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        if (uniforms)
            glGetActiveUniform(
                program, static_cast<GLuint>(i), sizeof name, &length, &size, &type, name);
        else
            glGetActiveAttrib(
                program, static_cast<GLuint>(i), sizeof name, &length, &size, &type, name);
        GLSLShaderProgram::ActiveVariable& variable = variables[static_cast<std::size_t>(i)];
        variable.name.assign(name, static_cast<std::size_t>(length));
        variable.size = size;
        variable.type = type;
        variable.normalizeArrayName();
    }
}

// The number printed before each variable is its index in GL's active list, not its location.
void printVariables(std::ostream& out, const char* title,
    const std::vector<GLSLShaderProgram::ActiveVariable>& variables)
{
    out << title << variables.size() << std::endl;
    for (std::size_t i = 0; i < variables.size(); ++i)
        out << "    " << i << ": " << describeActiveVariable(variables[i]) << std::endl;
}

} // namespace

// Strips the "[0]" that GL appends to array names, so that arrays are listed under their plain
// name. "lights[0]" with size 4 becomes "lights" with isArray set. The suffix alone is enough to
// mark an array, which keeps an array of one element distinct from a scalar, as both have size 1.
void GLSLShaderProgram::ActiveVariable::normalizeArrayName()
{
    const bool suffixed = endsWith(name, kSuffix);
    isArray = size > 1 || suffixed;
    if (suffixed)
        name.erase(name.size() - kSuffix.size());
}

GLSLShaderProgram::~GLSLShaderProgram()
{
    release();
}

// The shader is neither compiled nor deleted here and must stay alive for as long as link() may
// run. Releasing the program makes the next use() link with the new stage; the other stage setters
// work the same way.
void GLSLShaderProgram::setVertexShader(GLSLShader* shader)
{
    m_vertex = shader;
    release();
}

void GLSLShaderProgram::setFragmentShader(GLSLShader* shader)
{
    m_fragment = shader;
    release();
}

void GLSLShaderProgram::setTessControlShader(GLSLShader* shader)
{
    m_tessControl = shader;
    release();
}

void GLSLShaderProgram::setTessEvaluationShader(GLSLShader* shader)
{
    m_tessEvaluation = shader;
    release();
}

void GLSLShaderProgram::setGeometryShader(GLSLShader* shader)
{
    m_geometry = shader;
    release();
}

void GLSLShaderProgram::release()
{
    if (m_id != 0)
        glDeleteProgram(m_id);
    m_id = 0;
    // Locations belong to one linked program, so cached values must not outlive it.
    m_uniformLocations.clear();
}

// Compiles every set stage anew, even one compiled before, then links. log is overwritten only
// once the report is complete; if a stage fails to compile, its exception passes through and log
// keeps its old content.
void GLSLShaderProgram::link(std::string& log)
{
    // Checked before release(), so a missing vertex shader leaves an existing program in place.
    if (!m_vertex)
        throw std::runtime_error("ShaderProgram: Requires at least a vertex shader!");
    release();

    std::string vertexLog, fragmentLog, geometryLog, tessControlLog, tessEvaluationLog;
    // All stages compile before glCreateProgram(), so a compile error leaves m_id at 0 and no
    // empty program behind.
    m_vertex->compile(vertexLog);
    if (m_fragment)
        m_fragment->compile(fragmentLog);
    if (m_geometry)
        m_geometry->compile(geometryLog);
    if (m_tessControl)
        m_tessControl->compile(tessControlLog);
    if (m_tessEvaluation)
        m_tessEvaluation->compile(tessEvaluationLog);

    clearGLError("GLSLShaderProgram::link");
    m_id = glCreateProgram();
    checkGLError("Create shader program");
    glAttachShader(m_id, m_vertex->getId());
    checkGLError("Attach vertex shader to shader program");
    if (m_fragment) {
        glAttachShader(m_id, m_fragment->getId());
        checkGLError("Attach fragment shader to shader program");
    }
    if (m_geometry) {
        glAttachShader(m_id, m_geometry->getId());
        checkGLError("Attach geometry shader to shader program");
    }
    if (m_tessControl) {
        glAttachShader(m_id, m_tessControl->getId());
        checkGLError("Attach tessellation control shader to shader program");
    }
    if (m_tessEvaluation) {
        glAttachShader(m_id, m_tessEvaluation->getId());
        checkGLError("Attach tessellation evaluation shader to shader program");
    }
    // The function pointer is null where the driver lacks the call. The hint only takes effect at
    // the next link, so it has to be set here.
    if (glProgramParameteri)
        glProgramParameteri(m_id, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    // The position in m_attributeNames becomes the attribute location: the third name gets
    // location 2. Bindings are read at link time and would have no effect on this program if made
    // after glLinkProgram().
    for (std::size_t i = 0; i < m_attributeNames.size(); ++i)
        glBindAttribLocation(m_id, static_cast<GLuint>(i), m_attributeNames[i].c_str());

    clearGLError("GLSLShaderProgram::link");
    glLinkProgram(m_id);
    checkGLError("Cannot link shader program");

    GLint status = GL_FALSE, logLength = 0, uniformCount = 0, binaryLength = 0, attributeCount = 0;
    glGetProgramiv(m_id, GL_LINK_STATUS, &status);
    glGetProgramiv(m_id, GL_INFO_LOG_LENGTH, &logLength);
    glGetProgramiv(m_id, GL_ACTIVE_UNIFORMS, &uniformCount);
    glGetProgramiv(m_id, GL_PROGRAM_BINARY_LENGTH, &binaryLength);
    glGetProgramiv(m_id, GL_ACTIVE_ATTRIBUTES, &attributeCount);
    readActiveVariables(m_id, attributeCount, m_activeAttributes, false);
    readActiveVariables(m_id, uniformCount, m_activeUniforms, true);

    std::string linkerInfo;
    if (logLength > 0) {
        std::vector<GLchar> info(static_cast<std::size_t>(logLength) + 1, '\0');
        glGetProgramInfoLog(m_id, logLength, nullptr, info.data());
        linkerInfo = info.data();
    }

    std::ostringstream out;
    // The classic locale keeps digits ungrouped: a length of 12345 is not written as "12,345"
    // under a user locale.
    out.imbue(std::locale::classic());
    out << "Link status: " << status << std::endl;
    out << "  Binary length: " << binaryLength << std::endl;
    out << "  Vertex shader compile info:\n";
    printPrefixedLines(out, vertexLog, "    ");
    // Optional stages only; the vertex stage is required and has been printed already. Entries
    // with a null shader are skipped, so the report has no empty headings.
    const struct {
        const GLSLShader* shader;
        const char* title;
        const std::string* log;
    } stages[] = {
        { m_fragment, "  Fragment shader compile info:\n", &fragmentLog },
        { m_geometry, "  Geometry shader compile info:\n", &geometryLog },
        { m_tessEvaluation, "  Tessellation evaluation shader compile info:\n",
            &tessEvaluationLog },
        { m_tessControl, "  Tessellation control shader compile info:\n", &tessControlLog },
    };
    for (const auto& stage : stages) {
        if (!stage.shader)
            continue;
        out << stage.title;
        printPrefixedLines(out, *stage.log, "    ");
    }
    printVariables(out, "  Active uniforms: ", m_activeUniforms);
    printVariables(out, "  Active attributes: ", m_activeAttributes);
    if (!linkerInfo.empty()) {
        out << "  Linker info:\n";
        printPrefixedLines(out, linkerInfo, "    ");
    }
    log = out.str();
    m_uniformLocations.clear();
    // Thrown last, so the caller has the full report in log as well as in the exception text.
    if (status != GL_TRUE)
        throw std::runtime_error("Cannot link shader program: " + log);
}

// Links on first use and after any change of stage. The report of a successful link is dropped
// here; call link() directly to keep it.
void GLSLShaderProgram::use()
{
    if (m_id == 0) {
        std::string log;
        link(log);
    }
    clearGLError("GLSLShaderProgram::use");
    glUseProgram(m_id);
    checkGLError("glUseProgram:");
}

void GLSLShaderProgram::unbind()
{
    glUseProgram(0);
}

int GLSLShaderProgram::getUniformLocation(const std::string& name)
{
    const auto found = m_uniformLocations.find(name);
    if (found != m_uniformLocations.end())
        return found->second;
    const int location = glGetUniformLocation(m_id, name.c_str());
    // A result of -1 is cached too, so a name the linker removed costs one GL query rather than
    // one per frame.
    m_uniformLocations.emplace(name, location);
    return location;
}

void GLSLShaderProgram::setUniform1i(int location, int value)
{
    // A location of -1 means the uniform is not active, and the call is skipped. The other setters
    // follow the same rule, so callers can pass the result of getUniformLocation() unchecked.
    if (location >= 0)
        glUniform1i(location, value);
}

void GLSLShaderProgram::setUniform1f(int location, float value)
{
    if (location >= 0)
        glUniform1f(location, value);
}

void GLSLShaderProgram::setUniform2i(int location, const int* values)
{
    if (location >= 0)
        glUniform2iv(location, 1, values);
}

void GLSLShaderProgram::setUniform2f(int location, const float* values)
{
    if (location >= 0)
        glUniform2fv(location, 1, values);
}

void GLSLShaderProgram::setUniform3f(int location, const float* values)
{
    if (location >= 0)
        glUniform3fv(location, 1, values);
}

void GLSLShaderProgram::setUniform4f(int location, const float* values)
{
    if (location >= 0)
        glUniform4fv(location, 1, values);
}

// Pass transpose as true when values are stored row by row, since GL reads matrices column by
// column. Nine floats are read.
void GLSLShaderProgram::setUniformMatrix3f(int location, const float* values, bool transpose)
{
    if (location >= 0)
        glUniformMatrix3fv(location, 1, transpose ? GL_TRUE : GL_FALSE, values);
}

void GLSLShaderProgram::setUniformMatrix4f(int location, const float* values, bool transpose)
{
    if (location >= 0)
        glUniformMatrix4fv(location, 1, transpose ? GL_TRUE : GL_FALSE, values);
}

void GLSLShaderProgram::setUniform1fArray(int location, const std::vector<float>& values)
{
    if (location >= 0 && !values.empty())
        glUniform1fv(location, static_cast<GLsizei>(values.size()), values.data());
}

// count is the number of vectors, not of floats: a count of 3 reads 6 floats here, 9 in
// setUniform3fArray() and 48 in setUniformMatrix4fArray().
void GLSLShaderProgram::setUniform2fArray(int location, const float* values, int count)
{
    if (location >= 0 && count != 0)
        glUniform2fv(location, count, values);
}

void GLSLShaderProgram::setUniform3fArray(int location, const float* values, int count)
{
    if (location >= 0 && count != 0)
        glUniform3fv(location, count, values);
}

void GLSLShaderProgram::setUniformMatrix4fArray(
    int location, const float* values, int count, bool transpose)
{
    if (location >= 0 && count != 0)
        glUniformMatrix4fv(location, count, transpose ? GL_TRUE : GL_FALSE, values);
}

void GLSLShaderProgram::setTexture(const std::string& name, unsigned int target, unsigned int unit,
    unsigned int texture, unsigned int sampler)
{
    setTextures(name, target, unit, &texture, &sampler, 1);
}

// Binds count textures and samplers to consecutive units and points the sampler uniform at them.
// firstUnit is a GL_TEXTUREi value, not a plain index, and both arrays need count entries. The
// program must be in use for the uniform to reach it.
void GLSLShaderProgram::setTextures(const std::string& name, unsigned int target,
    unsigned int firstUnit, const unsigned int* textures, const unsigned int* samplers, int count)
{
    if (count <= 0)
        return;
    const int location = getUniformLocation(name);
    // If the shader does not use the name, no texture is bound and the active unit stays as it
    // was.
    if (location < 0)
        return;
    std::vector<GLint> units(static_cast<std::size_t>(count));
    clearGLError("GLSLShaderProgram::setTextures");
    for (int i = 0; i < count; ++i) {
        const GLenum unit = firstUnit + static_cast<GLenum>(i);
        glActiveTexture(unit);
        checkGLError("Set active texture unit");
        glBindTexture(target, textures[i]);
        checkGLError("Bind texture");
        // glActiveTexture() takes the enum, but samplers and uniforms take a zero-based index.
        // With firstUnit GL_TEXTURE2 and count 3, the uniform receives 2, 3, 4, and GL_TEXTURE4 is
        // left as the active unit.
        glBindSampler(unit - GL_TEXTURE0, samplers[i]);
        checkGLError("Bind sampler");
        units[static_cast<std::size_t>(i)] = static_cast<GLint>(unit - GL_TEXTURE0);
    }
    glUniform1iv(location, count, units.data());
    checkGLError("Set texture uniform");
}

// An array "lights" of size 4 reads as its type name followed by "[4] lights"; other variables get
// no brackets.
std::string describeActiveVariable(const GLSLShaderProgram::ActiveVariable& variable)
{
    std::string text = glslTypeName(variable.type);
    if (variable.isArray)
        text += "[" + std::to_string(variable.size) + "]";
    return text + " " + variable.name;
}

} // namespace MIRAVEL::mview
