#pragma once

#include <GL/glew.h>

#include <map>
#include <string>

namespace MIRAVEL::mview::test {

/// Counts calls of chosen GL entry points while it lives, by putting
/// counting functions in place of GLEW's entry-point pointers (which every
/// call of the code under test goes through) and restoring them at the end.
/// Covers the name generators (glGen*, glCreateShader, glCreateProgram),
/// compiling and linking, and the framebuffer and program bindings. One at a
/// time, on the GL thread.
class GLCallCounter {
public:
    GLCallCounter();
    ~GLCallCounter();
    GLCallCounter(const GLCallCounter&) = delete;
    GLCallCounter& operator=(const GLCallCounter&) = delete;

    /// Calls of one entry point ("glGenTextures", "glLinkProgram", ...).
    int count(const std::string& name) const;
    /// Calls of every glGen* function, glCreateShader and glCreateProgram.
    int nameGenerations() const;
    /// Every counted call.
    int total() const;
};

} // namespace MIRAVEL::mview::test
