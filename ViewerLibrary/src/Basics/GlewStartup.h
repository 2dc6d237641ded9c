#pragma once

#include <string>

// Kept apart from the widget code: GLEW's header and Qt's OpenGL headers
// exclude each other.
namespace Libraries::ViewerLibrary::View::Basics {

struct GlewStartup {
    /// Empty when GLEW started; else GLEW's error text.
    std::string error;
    bool hasOpenGL40 = false;
};

/// Starts GLEW for the current context (a core context needs its
/// experimental probing) and clears the GL error its probe leaves behind.
GlewStartup startGlew();

} // namespace Libraries::ViewerLibrary::View::Basics
