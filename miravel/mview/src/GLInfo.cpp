/*
 * Produces text for people: names for GLSL type and shader stage codes, log text prefixed line by
 * line, and a summary of the current GL context. The three functions share no state, and only
 * printOpenGLInfo() calls GL, so it alone needs a current context with GLEW initialised.
 */
#include <miravel/mview/GLInfo.h>

#include <GL/glew.h>

#include <ostream>
#include <sstream>

namespace MIRAVEL::mview {

// Types and shader stages can share one switch because their GL codes are all distinct. Integer
// and boolean vectors come out as int2 or bool3, not in GLSL's own ivec2 or bvec3 spelling.
const char* glslTypeName(unsigned int type)
{
    switch (type) {
    case GL_INT:
        return "int";
    case GL_FLOAT:
        return "float";
    case GL_FLOAT_VEC2:
        return "vec2";
    case GL_FLOAT_VEC3:
        return "vec3";
    case GL_FLOAT_VEC4:
        return "vec4";
    case GL_INT_VEC2:
        return "int2";
    case GL_INT_VEC3:
        return "int3";
    case GL_INT_VEC4:
        return "int4";
    case GL_BOOL:
        return "bool";
    case GL_BOOL_VEC2:
        return "bool2";
    case GL_BOOL_VEC3:
        return "bool3";
    case GL_BOOL_VEC4:
        return "bool4";
    case GL_FLOAT_MAT2:
        return "mat2";
    case GL_FLOAT_MAT3:
        return "mat3";
    case GL_FLOAT_MAT4:
        return "mat4";
    case GL_SAMPLER_1D:
        return "sampler1D";
    case GL_SAMPLER_2D:
        return "sampler2D";
    case GL_SAMPLER_3D:
        return "sampler3D";
    case GL_SAMPLER_CUBE:
        return "samplerCube";
    case GL_SAMPLER_2D_SHADOW:
        return "sampler2DShadow";
    case GL_SAMPLER_2D_ARRAY:
        return "sampler2DArray";
    case GL_SAMPLER_CUBE_SHADOW:
        return "samplerCubeShadow";
    case GL_VERTEX_SHADER:
        return "vertex shader";
    case GL_FRAGMENT_SHADER:
        return "fragment shader";
    case GL_GEOMETRY_SHADER:
        return "geometry shader";
    case GL_TESS_CONTROL_SHADER:
        return "tessellation control shader";
    case GL_TESS_EVALUATION_SHADER:
        return "tessellation evaluation shader";
    default:
        return "unknown";
    }
}

// Empty lines are dropped and each kept line ends in a newline, even if the text did not: "a", an
// empty line and "b" with prefix "> " give "> a" and "> b".
void printPrefixedLines(std::ostream& out, const std::string& text, const std::string& prefix)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty())
            out << prefix << line << "\n";
}

void printOpenGLInfo(std::ostream& out, bool listExtensions)
{
    out << "OpenGL infos:\n" << std::endl;
    const struct {
        const char* title;
        GLenum name;
    } strings[] = { { "  Version: ", GL_VERSION }, { "  GPU vendor: ", GL_VENDOR },
        { "  Renderer: ", GL_RENDERER } };
    // glGetString returns null on an error, and streaming a null char pointer is undefined, so
    // such an entry is left out.
    for (const auto& entry : strings)
        if (const GLubyte* value = glGetString(entry.name))
            out << entry.title << reinterpret_cast<const char*>(value) << std::endl;

    GLint extensionCount = 0;
    // glGetStringi is a function pointer that GLEW fills in, null where the context does not offer
    // it.
    if (listExtensions && glGetStringi) {
        glGetIntegerv(GL_NUM_EXTENSIONS, &extensionCount);
        if (extensionCount > 0) {
            out << "  Supported extensions:\n" << std::endl;
            for (GLint i = 0; i < extensionCount; ++i)
                if (const GLubyte* name = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)))
                    out << "    " << reinterpret_cast<const char*>(name) << std::endl;
        }
    }
    // Zero stays in place if a query fails, since GL then leaves the variable untouched.
    GLint size2D = 0, size3D = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size2D);
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &size3D);
    out << "  Max 2D texture size: " << size2D << "x" << size2D << std::endl;
    out << "  Max 3D texture size: " << size3D << "x" << size3D << "x" << size3D << std::endl;
    const GLubyte* glsl = glGetString(GL_SHADING_LANGUAGE_VERSION);
    out << "  GLSL version: " << (glsl ? reinterpret_cast<const char*>(glsl) : "None") << std::endl;
}

} // namespace MIRAVEL::mview
