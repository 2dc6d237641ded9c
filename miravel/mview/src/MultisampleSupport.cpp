/*
 * Caps a requested multisample count by the limit of the current OpenGL context; -1 stands for a
 * missing context and 0 for an Intel driver, whatever was requested.
 */
#include <miravel/mview/GLError.h>
#include <miravel/mview/MultisampleSupport.h>

#include <miravel/utils/Logger.h>

#include <GL/glew.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace MIRAVEL::mview {
namespace {

bool startsWithoutCase(const char* text, const char* prefix)
{
    // A text that ends before the prefix does not match; an empty prefix matches every text.
    for (; *prefix != '\0'; ++text, ++prefix)
        if (*text == '\0'
            || std::tolower(static_cast<unsigned char>(*text))
                != std::tolower(static_cast<unsigned char>(*prefix)))
            return false;
    return true;
}

} // namespace

int getSupportedNumMultisamples(int requested, const GLVendorQuery& vendor)
{
    // A given query replaces glGetString(), which returns null when no context is current.
    const char* name = vendor ? vendor() : reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    if (name == nullptr) {
        MIRAVEL_LOG(MIRAVEL::utils::getGlobalLogger(), base::logging::Severity::error)
            << L"getSupportedNumMultisamples() called without OpenGL context";
        return -1;
    }
    if (startsWithoutCase(name, "Intel"))
        return 0;
    clearGLError("getSupportedNumMultisamples");
    GLint maximum = 0;
    glGetIntegerv(GL_MAX_FRAMEBUFFER_SAMPLES, &maximum);
    checkGLError("Get GL_MAX_FRAMEBUFFER_SAMPLES");
    // A request of 16 under a limit of 8 gives 7, a request of 4 stays 4.
    return std::min(requested, maximum - 1);
}

} // namespace MIRAVEL::mview
