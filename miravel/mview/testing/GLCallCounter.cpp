/*
 * Counts OpenGL calls by two routes that meet in one map keyed by function name. For functions
 * reached through GLEW pointers, the constructor saves each pointer and puts a counting function
 * in its place, which forwards to the saved one until the destructor puts it back. glGenTextures
 * has no such pointer, so a permanent replacement at the end counts only while a counter is
 * active. The counter must be created after glewInit, which fills the pointers that are saved
 * here.
 */
#include "GLCallCounter.h"

#include <dlfcn.h>

#include <stdexcept>

namespace MIRAVEL::mview::test {

namespace {

// Shared by the counting functions, which are plain function pointers and cannot carry a counter
// object with them. An entry appears at the first call of its function.
std::map<std::string, int> g_counts;
// True while a counter lives; it guards against a second counter and switches the counting in
// glGenTextures on and off.
bool g_active = false;

// One saved pointer and one counting function per entry point.
#define MVIEW_COUNTED(name, pointer, type, params, args)                                           \
    type saved_##name = nullptr;                                                                   \
    auto counting_##name params                                                                    \
    {                                                                                              \
        ++g_counts[#name];                                                                         \
        return saved_##name args;                                                                  \
    }

// The parameter list carries its return type after an arrow because it becomes the tail of a
// lambda. The lambda captures nothing, as it must to convert to a function pointer; the saved
// pointer it calls is a namespace variable.
MVIEW_COUNTED(glGenFramebuffers, __glewGenFramebuffers, PFNGLGENFRAMEBUFFERSPROC,
    (GLsizei n, GLuint* names)->void, (n, names))
MVIEW_COUNTED(glGenRenderbuffers, __glewGenRenderbuffers, PFNGLGENRENDERBUFFERSPROC,
    (GLsizei n, GLuint* names)->void, (n, names))
MVIEW_COUNTED(glGenBuffers, __glewGenBuffers, PFNGLGENBUFFERSPROC, (GLsizei n, GLuint* names)->void,
    (n, names))
MVIEW_COUNTED(glGenVertexArrays, __glewGenVertexArrays, PFNGLGENVERTEXARRAYSPROC,
    (GLsizei n, GLuint* names)->void, (n, names))
MVIEW_COUNTED(glGenSamplers, __glewGenSamplers, PFNGLGENSAMPLERSPROC,
    (GLsizei n, GLuint* names)->void, (n, names))
MVIEW_COUNTED(
    glCreateShader, __glewCreateShader, PFNGLCREATESHADERPROC, (GLenum stage)->GLuint, (stage))
MVIEW_COUNTED(glCreateProgram, __glewCreateProgram, PFNGLCREATEPROGRAMPROC, ()->GLuint, ())
MVIEW_COUNTED(
    glCompileShader, __glewCompileShader, PFNGLCOMPILESHADERPROC, (GLuint shader)->void, (shader))
MVIEW_COUNTED(
    glLinkProgram, __glewLinkProgram, PFNGLLINKPROGRAMPROC, (GLuint program)->void, (program))
MVIEW_COUNTED(glBindFramebuffer, __glewBindFramebuffer, PFNGLBINDFRAMEBUFFERPROC,
    (GLenum target, GLuint name)->void, (target, name))
MVIEW_COUNTED(
    glUseProgram, __glewUseProgram, PFNGLUSEPROGRAMPROC, (GLuint program)->void, (program))
MVIEW_COUNTED(glBlendFuncSeparatei, __glewBlendFuncSeparatei, PFNGLBLENDFUNCSEPARATEIPROC,
    (GLuint buffer, GLenum a, GLenum b, GLenum c, GLenum d)->void, (buffer, a, b, c, d))
MVIEW_COUNTED(glDrawBuffers, __glewDrawBuffers, PFNGLDRAWBUFFERSPROC,
    (GLsizei n, const GLenum* buffers)->void, (n, buffers))
#undef MVIEW_COUNTED

template <typename Pointer, typename Function>
void swapIn(Pointer& glew, Pointer& saved, Function counting)
{
    // Save before overwriting: the counting function calls through the saved pointer.
    saved = glew;
    glew = counting;
}

// The names summed by nameGenerations. They must match the keys used for counting, since a
// misspelt name would silently add 0.
const char* const kGenerators[] = { "glGenTextures", "glGenFramebuffers", "glGenRenderbuffers",
    "glGenBuffers", "glGenVertexArrays", "glGenSamplers", "glCreateShader", "glCreateProgram" };

} // namespace

// The unary plus turns the lambda into a plain function pointer, the kind of value a GLEW pointer
// can hold.
#define MVIEW_SWAP(name, pointer) swapIn(pointer, saved_##name, +counting_##name)
#define MVIEW_RESTORE(name, pointer) pointer = saved_##name

GLCallCounter::GLCallCounter()
{
    // A second counter would save the counting functions as if they were the library's, and each
    // would then call itself without end. Throwing before any change leaves the first counter
    // working, and no destructor runs for the rejected one.
    if (g_active)
        throw std::logic_error("one GLCallCounter at a time");
    g_active = true;
    // Counts start from zero for each counter; the destructor leaves the old ones in the map.
    g_counts.clear();
    MVIEW_SWAP(glGenFramebuffers, __glewGenFramebuffers);
    MVIEW_SWAP(glGenRenderbuffers, __glewGenRenderbuffers);
    MVIEW_SWAP(glGenBuffers, __glewGenBuffers);
    MVIEW_SWAP(glGenVertexArrays, __glewGenVertexArrays);
    MVIEW_SWAP(glGenSamplers, __glewGenSamplers);
    MVIEW_SWAP(glCreateShader, __glewCreateShader);
    MVIEW_SWAP(glCreateProgram, __glewCreateProgram);
    MVIEW_SWAP(glCompileShader, __glewCompileShader);
    MVIEW_SWAP(glLinkProgram, __glewLinkProgram);
    MVIEW_SWAP(glBindFramebuffer, __glewBindFramebuffer);
    MVIEW_SWAP(glUseProgram, __glewUseProgram);
    MVIEW_SWAP(glBlendFuncSeparatei, __glewBlendFuncSeparatei);
    MVIEW_SWAP(glDrawBuffers, __glewDrawBuffers);
}

GLCallCounter::~GLCallCounter()
{
    MVIEW_RESTORE(glGenFramebuffers, __glewGenFramebuffers);
    MVIEW_RESTORE(glGenRenderbuffers, __glewGenRenderbuffers);
    MVIEW_RESTORE(glGenBuffers, __glewGenBuffers);
    MVIEW_RESTORE(glGenVertexArrays, __glewGenVertexArrays);
    MVIEW_RESTORE(glGenSamplers, __glewGenSamplers);
    MVIEW_RESTORE(glCreateShader, __glewCreateShader);
    MVIEW_RESTORE(glCreateProgram, __glewCreateProgram);
    MVIEW_RESTORE(glCompileShader, __glewCompileShader);
    MVIEW_RESTORE(glLinkProgram, __glewLinkProgram);
    MVIEW_RESTORE(glBindFramebuffer, __glewBindFramebuffer);
    MVIEW_RESTORE(glUseProgram, __glewUseProgram);
    MVIEW_RESTORE(glBlendFuncSeparatei, __glewBlendFuncSeparatei);
    MVIEW_RESTORE(glDrawBuffers, __glewDrawBuffers);
    g_active = false;
}

int GLCallCounter::count(const std::string& name) const
{
    // A lookup with find adds no entry, so a function that was not called gives 0 and leaves the
    // map as it was.
    const auto found = g_counts.find(name);
    return found == g_counts.end() ? 0 : found->second;
}

int GLCallCounter::nameGenerations() const
{
    int sum = 0;
    for (const char* name : kGenerators)
        sum += count(name);
    return sum;
}

int GLCallCounter::total() const
{
    int sum = 0;
    for (const auto& entry : g_counts)
        sum += entry.second;
    return sum;
}

} // namespace MIRAVEL::mview::test

// glGenTextures is an OpenGL 1.1 function that GLEW does not route through a
// pointer: this definition in the test program takes the place of the GL
// library's for every caller linked into it, and forwards to the library.
extern "C" void glGenTextures(GLsizei n, GLuint* names)
{
    using Function = void (*)(GLsizei, GLuint*);
    // RTLD_NEXT asks for the next definition after this one in the search order; an ordinary
    // lookup could return this function itself and recurse. The static keeps the result, so the
    // search happens once.
    static const Function library = reinterpret_cast<Function>(dlsym(RTLD_NEXT, "glGenTextures"));
    // This definition stays in place for the whole run, so calls outside a counter's life are
    // forwarded without being counted.
    if (MIRAVEL::mview::test::g_active)
        ++MIRAVEL::mview::test::g_counts["glGenTextures"];
    library(n, names);
}
