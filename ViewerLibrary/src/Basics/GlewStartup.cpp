/*
 * Starts GLEW and reports either its error text or whether OpenGL 4.0 is available.
 */
#include "GlewStartup.h"

#include <GL/glew.h>

namespace Libraries::ViewerLibrary::View::Basics {

GlewStartup startGlew()
{
    GlewStartup result;
    glewExperimental = GL_TRUE;
    const GLenum status = glewInit();
    // Runs before the status check, so the error flags are drained on failure too.
    while (glGetError() != GL_NO_ERROR) { }
    if (status != GLEW_OK) {
        result.error = reinterpret_cast<const char*>(glewGetErrorString(status));
        return result;
    }
    result.hasOpenGL40 = GLEW_VERSION_4_0;
    return result;
}

} // namespace Libraries::ViewerLibrary::View::Basics
