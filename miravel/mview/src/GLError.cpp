/*
 * Turns the GL error flag into exceptions and readable names. GL keeps an error until it is read,
 * so clearGLError() before a group of calls keeps checkGLError() from blaming them for an older
 * one.
 */
#include <miravel/mview/GLError.h>

#include <GL/glew.h>

#include <cstdio>
#include <stdexcept>

namespace MIRAVEL::mview {

// Returns the error it removed, or 0 when none was pending; one call takes one flag.
unsigned int clearGLError(const char*)
{
    return glGetError();
}

unsigned int checkGLError(const std::string& context)
{
    const GLenum code = glGetError();
    if (code == GL_NO_ERROR)
        return 0;
    // snprintf formats integers the same way in every locale.
    char number[16];
    // GL_INVALID_OPERATION gives 0x0502; a full 32-bit code needs 11 characters with the
    // terminator, so 16 are enough.
    std::snprintf(number, sizeof number, "0x%04x", code);
    throw std::runtime_error(context + ": OpenGL error " + number + ": " + glErrorName(code));
}

const char* glErrorName(unsigned int code)
{
    switch (code) {
    case GL_INVALID_ENUM:
        return "invalid enum";
    case GL_INVALID_VALUE:
        return "invalid value";
    case GL_INVALID_OPERATION:
        return "invalid operation";
    case GL_STACK_OVERFLOW:
        return "stack overflow";
    case GL_STACK_UNDERFLOW:
        return "stack underflow";
    case GL_OUT_OF_MEMORY:
        return "out of memory";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        return "invalid framebuffer operation";
    case GL_CONTEXT_LOST:
        return "GL context lost";
    case 0x8031: // GL_TABLE_TOO_LARGE of the imaging subset
        return "table too large";
    default:
        return "unknown error";
    }
}

} // namespace MIRAVEL::mview
