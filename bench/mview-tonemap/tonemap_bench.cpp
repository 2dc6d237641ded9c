// The tone-mapping pass (default gamma mode, resolving 4 samples) against a
// pass-through program that copies sample 0 of the same stage, both drawn
// through the same ScreenAlignedQuad into a 1920 x 1080 float target.
// Prints the two times per frame and their ratio (target: at most 3).
// Usage: DISPLAY=:N mview-tonemap-bench [frames [mode]]

#include "HeadlessGL.h"

#include <BenchTiming.h>

#include <miravel/mview/Framebuffer.h>
#include <miravel/mview/GLSLShader.h>
#include <miravel/mview/GLSLShaderProgram.h>
#include <miravel/mview/ScreenAlignedQuad.h>
#include <miravel/mview/ToneMapPass.h>

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>

using namespace MIRAVEL::mview;

namespace {

// Both framebuffers and the viewport take this size, so each quad that fills the target shades
// 1920 * 1080 = 2,073,600 pixels.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// kResolveFragment has this 4 written into its loop and its divisor, so a change here has to be
// made there as well.
constexpr int kSamples = 4;

// No matrix is applied: the quad's vertices are taken as clip-space positions. The two input names
// must match those given to setAttributeNames in main.
const char* const kPassThroughVertex = "#version 330\nin vec3 in_vertex;\nin vec3 in_texCoord;\n"
                                       "out vec2 texCoord;\nvoid main() { gl_Position = "
                                       "vec4(in_vertex, 1.0); texCoord = in_texCoord.xy; }\n";
// Scaling texCoord by the texture size and truncating gives the texel under the pixel: at 0.5 /
// 1920 the product is 0.5, which truncates to texel 0. One fetch per pixel keeps this the cheap
// side of the ratio.
const char* const kPassThroughFragment
    = "#version 330\nin vec2 texCoord;\nout vec4 FragColor;\nuniform sampler2DMS image;\n"
      "void main() { FragColor = texelFetch(image, ivec2(texCoord * vec2(textureSize(image))), "
      "0); }\n";
// For comparison: the sample average alone, which the tone mapping needs too.
const char* const kResolveFragment
    = "#version 330\nin vec2 texCoord;\nout vec4 FragColor;\nuniform sampler2DMS image;\n"
      "void main() { ivec2 p = ivec2(texCoord * vec2(textureSize(image))); vec4 sum = vec4(0.0); "
      "for (int i = 0; i < 4; ++i) sum += texelFetch(image, p, i); FragColor = sum / 4.0; }\n";

} // namespace

int main(int argc, char** argv)
{
    // The printed times are divided by this count, so it has to be at least 1.
    const int frames = argc > 1 ? std::atoi(argv[1]) : 20;
    ToneMappingParameters parameters;
    if (argc > 2)
        parameters.mode = std::atoi(argv[2]);
    test::HeadlessGL* gl = test::HeadlessGL::instance();
    // Leaves before any GL object is made, with exit code 1 and the reason on stderr.
    if (!gl) {
        std::fprintf(stderr, "no GL context: %s\n", test::HeadlessGL::skipReason().c_str());
        return 1;
    }
    gl->makeCurrent();

    Framebuffer stage;
    stage.create({ kWidth, kHeight }, GL_RGBA32F, false, true, kSamples, { 0 });
    // The blue value of 2.0 lies above 1 and survives because the stage has a float format. Every
    // pixel holds the same colour.
    stage.clearColorBuffer(0, 0.3f, 0.6f, 2.0f, 1.0f);
    Framebuffer target;
    target.create({ kWidth, kHeight }, GL_RGBA32F, false, false, 0, { 0 });

    ToneMapPass pass;
    pass.setParameters(parameters);
    GLSLShader vertex(GL_VERTEX_SHADER);
    GLSLShader fragment(GL_FRAGMENT_SHADER);
    vertex.setSource(kPassThroughVertex);
    fragment.setSource(kPassThroughFragment);
    GLSLShaderProgram passThrough;
    passThrough.setVertexShader(&vertex);
    passThrough.setFragmentShader(&fragment);
    passThrough.setAttributeNames({ "in_vertex", "in_texCoord" });
    GLSLShader resolveFragment(GL_FRAGMENT_SHADER);
    resolveFragment.setSource(kResolveFragment);
    GLSLShaderProgram resolve;
    resolve.setVertexShader(&vertex);
    resolve.setFragmentShader(&resolveFragment);
    resolve.setAttributeNames({ "in_vertex", "in_texCoord" });
    ScreenAlignedQuad quad;

    // Bound once for all timed runs, so the three programs draw into the same target.
    target.bind(GL_FRAMEBUFFER);
    glViewport(0, 0, kWidth, kHeight);
    const auto toneMap = [&] {
        for (int i = 0; i < frames; ++i) {
            pass.render(stage.getColorTexture(0), kSamples, identityMatrix3f(), true);
            quad.drawGL();
            pass.finish();
        }
        // GL only queues the draws; waiting here puts the GPU's work inside the measured time.
        glFinish();
    };
    // Both comparison programs run through this one loop and share the vertex shader, so their
    // times differ by the fragment shader alone.
    const auto drawWith = [&](GLSLShaderProgram& program) {
        for (int i = 0; i < frames; ++i) {
            program.use();
            program.setTexture(
                "image", GL_TEXTURE_2D_MULTISAMPLE, GL_TEXTURE0, stage.getColorTexture(0), 0);
            quad.drawGL();
            program.unbind();
        }
        glFinish();
    };
    const auto copy = [&] { drawWith(passThrough); };
    const auto average = [&] { drawWith(resolve); };
    // One of each first: programs link and tables build outside the timing.
    toneMap();
    copy();
    average();
    const auto [toneMapSeconds, copySeconds] = ov::bench::bestOfAlternating(5, toneMap, copy);
    // Timed by itself after the alternating runs; its printed ratio uses copySeconds from those
    // earlier runs.
    const double averageSeconds = ov::bench::bestSeconds(5, average);
    target.unbind();

    std::printf("%d x %d, %d samples, %d frames per run, mode %d\n", kWidth, kHeight, kSamples,
        frames, parameters.mode);
    // One timed run draws all frames: 0.040 s for 20 frames prints as 2.000 ms.
    std::printf("tone mapping:  %9.3f ms per frame\n", 1e3 * toneMapSeconds / frames);
    std::printf("pass-through:  %9.3f ms per frame\n", 1e3 * copySeconds / frames);
    std::printf("ratio:         %9.2f (target <= 3)\n", toneMapSeconds / copySeconds);
    std::printf("sample average alone: %9.3f ms per frame (ratio %.2f)\n",
        1e3 * averageSeconds / frames, averageSeconds / copySeconds);
    // Done while the context is still current, which GL deletions need.
    pass.releaseGL();
    return 0;
}
