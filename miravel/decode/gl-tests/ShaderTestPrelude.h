#pragma once

#include <GL/glew.h>

#include <miravel/mview/GLSLShader.h>
#include <miravel/mview/GLSLShaderProgram.h>

#include <ov/image/Image.h>

#include <string>

// What the renderer will put around a decoder's shader code, for the tests:
// the version line, the caller's switches, the renderer's common prelude and
// light code, then the decoder's code and a main that writes shade_btf().

namespace MIRAVEL::decode::test {

/// A flat surface in the xy plane facing +z, tangent +x, the pixel's
/// texture coordinate as its world position.
extern const char* const kFlatSurfaceVertexStage;

/// A Lambert material model for the common fragment shader: diffuse colour
/// from the uniform "u_test_diffuse", opacity from "u_test_alpha", the coat's
/// internal reflection amount from "u_test_internal_reflection".
extern const char* const kLambertTestModel;

/// The main of a material's fragment stage: FragColor = shade_btf().
extern const char* const kShadeBtfMain;

/// "#version 400 core", `defines`, the renderer's prelude and light code,
/// `decoderCode` and `main`.
std::string fragmentStage(const std::string& defines, const std::string& decoderCode,
    const std::string& main = kShadeBtfMain);

/// "#define NUM_POINT_LIGHTS ..." for the five light kinds.
std::string lightCounts(int point, int spot, int surfel, int quad, int dir);

/// A linked program of the flat surface and `fragmentSource`, in use, with
/// identity colour matrices and a camera at infinity straight above.
class FlatSurfaceProgram {
public:
    explicit FlatSurfaceProgram(const std::string& fragmentSource);
    mview::GLSLShaderProgram& program() { return m_program; }
    int location(const char* name) { return m_program.getUniformLocation(name); }
    /// Draws the surface into a `width` x `height` float target (square
    /// without a height) and reads it.
    ov::Image<float> render(int width, int height = 0);

private:
    mview::GLSLShader m_vertex { GL_VERTEX_SHADER };
    mview::GLSLShader m_fragment { GL_FRAGMENT_SHADER };
    mview::GLSLShaderProgram m_program;
};

} // namespace MIRAVEL::decode::test
