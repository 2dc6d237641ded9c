// Generating the SH evaluation function of 5 bands (symbolic rotation
// products and printing) against compiling and linking a program of the
// prelude and that function on the GL driver. Prints both times and their
// ratio (target: at most 0.10).
// Usage: DISPLAY=:N mview-sh-text-bench [bands]

#include "HeadlessGL.h"

#include <BenchTiming.h>

#include <miravel/mview/GLSLShader.h>
#include <miravel/mview/GLSLShaderProgram.h>
#include <miravel/mview/GeneratorSources.h>
#include <miravel/mview/SymbolicMatrix.h>

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace MIRAVEL::mview;

int main(int argc, char** argv)
{
    const int bands = argc > 1 ? std::atoi(argv[1]) : 5;
    // Mesa keeps compiled shaders on disk and in memory: every timed link
    // must compile for real.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    test::HeadlessGL* gl = test::HeadlessGL::instance();
    if (!gl) {
        std::fprintf(stderr, "no GL context: %s\n", test::HeadlessGL::skipReason().c_str());
        return 1;
    }
    gl->makeCurrent();

    std::string function;
    const auto generate
        = [&] { function = generateSHEvaluationFunction(bands, "evaluateSHLighting", "vec3"); };
    generate(); // the first run of a band count also integrates its rotations
    const int n = bands * bands;
    GLSLShader vertex(GL_VERTEX_SHADER);
    vertex.setSource("#version 400\nin vec3 in_vertex;\nout vec3 texCoord;\n"
                     "centroid out vec3 v_tangent_world;\ncentroid out vec3 v_pos_world;\n"
                     "centroid out vec3 v_normal_world;\nvoid main() { texCoord = in_vertex; "
                     "v_tangent_world = vec3(1, 0, 0); v_pos_world = in_vertex; v_normal_world "
                     "= vec3(0, 0, 1); gl_Position = vec4(in_vertex, 1.0); }\n");
    GLSLShader fragment(GL_FRAGMENT_SHADER);
    fragment.setSource(std::string("#version 400\n") + kCommonFragmentPrelude + function
        + "uniform vec3 brdf[" + std::to_string(n) + "];\nuniform vec3 light[" + std::to_string(n)
        + "];\nvoid main() { FragColor = vec4(evaluateSHLighting(brdf, light, "
          "v_tangent_world, cross(v_normal_world, v_tangent_world), v_normal_world), 1.0); }\n");
    GLSLShaderProgram program;
    program.setVertexShader(&vertex);
    program.setFragmentShader(&fragment);
    const std::string fragmentSource = fragment.getSource();
    int run = 0;
    const auto compileAndLink = [&] {
        // A new comment each run: no cache can know the source.
        fragment.setSource(fragmentSource + "// run " + std::to_string(++run) + "\n");
        std::string log;
        program.link(log);
        glFinish();
    };
    compileAndLink();

    const auto [generateSeconds, linkSeconds]
        = ov::bench::bestOfAlternating(5, generate, compileAndLink);
    std::printf("%d bands, %zu characters of function text\n", bands, function.size());
    std::printf("text generation:    %9.3f ms\n", 1e3 * generateSeconds);
    std::printf("compile and link:   %9.3f ms\n", 1e3 * linkSeconds);
    std::printf("ratio:              %9.3f (target <= 0.10)\n", generateSeconds / linkSeconds);
    program.release();
    return 0;
}
