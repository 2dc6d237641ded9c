// One activation of the quad drop-shadow material (its diffuse uniforms and
// the shadow rectangle of 50 other boxes, 400 corners) against setting the
// rectangle's values with plain glUniform calls. The activation's line on
// the standard output goes to /dev/null while timing. Prints the time per
// activation (target: under 50 microseconds) and the ratio.
// Usage: DISPLAY=:N mview-drop-shadow-bench [activations]

#include "HeadlessGL.h"

#include <BenchTiming.h>

#include <miravel/mview/Camera.h>
#include <miravel/mview/Light.h>
#include <miravel/mview/QuadDropShadowMaterial.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <fcntl.h>
#include <unistd.h>

using namespace MIRAVEL::mview;

namespace {

// Times the activation of a shadow material on a floor at z = 0 under a grid of boxes, and
// compares it with bare GL calls on the same program. The scene and light are set up first, then
// the material is prepared, and only then are the program's uniform locations looked up. Both
// workloads end by waiting for GL. Descriptor 1 points to /dev/null during the runs and is
// restored before the results are printed.
std::shared_ptr<TriangleMeshObject> box(float x, float y)
{
    std::vector<float> positions;
    // The bits of the corner number pick the offsets in x, y and z: corner 5 (binary 101) is (x +
    // 1, y, 2).
    for (int corner = 0; corner < 8; ++corner) {
        positions.push_back(x + float(corner & 1));
        positions.push_back(y + float((corner >> 1) & 1));
        positions.push_back(1.0f + float((corner >> 2) & 1));
    }
    // The two triangles cover only the four corners at z = 1; the upper four are in the position
    // list without a triangle.
    return std::make_shared<TriangleMeshObject>(
        positions, std::vector<std::uint32_t> { 0, 1, 2, 1, 3, 2 });
}

} // namespace

int main(int argc, char** argv)
{
    const int activations = argc > 1 ? std::atoi(argv[1]) : 2000;
    test::HeadlessGL* gl = test::HeadlessGL::instance();
    if (!gl) {
        std::fprintf(stderr, "no GL context: %s\n", test::HeadlessGL::skipReason().c_str());
        return 1;
    }
    gl->makeCurrent();

    Scene scene;
    auto material = QuadDropShadowMaterial::create();
    auto floor = std::make_shared<TriangleMeshObject>(
        std::vector<float> { -9, -9, 0, 9, -9, 0, 9, 9, 0, -9, 9, 0 },
        std::vector<std::uint32_t> { 0, 1, 2, 0, 2, 3 });
    floor->material = material;
    scene.addObject(floor);
    // Seven boxes per row, one unit apart: i = 0 starts at (-3, -3) and i = 49 at (-3, 4), all
    // within the floor's range of -9 to 9.
    for (int i = 0; i < 50; ++i)
        scene.addObject(box(float(i % 7) - 3.0f, float(i / 7) - 3.0f));
    auto light = std::make_shared<DirectionalLight>();
    light->direction = { 0.0f, 0.0f, 1.0f };
    scene.addLight(light, true);
    const RenderSettings settings;
    // Has to come before the location lookups below, since only a linked program has uniform
    // locations.
    material->prepareGL(settings, scene);
    Camera camera;
    GLSLShaderProgram& program = material->getMainProgram();

    const auto activate = [&] {
        for (int i = 0; i < activations; ++i) {
            int unit = 0;
            material->activate(floor.get(), scene, camera, unit);
        }
        // GL may queue commands and return early; waiting here brings their execution into the
        // measured time.
        glFinish();
    };
    const QuadDropShadowMaterial::Rectangle rectangle
        = QuadDropShadowMaterial::shadowRectangle(scene);
    // Looked up once outside the timed loop; `plain` relies on this order of indices.
    const int locations[6] = { program.getUniformLocation("v_point"),
        program.getUniformLocation("v_dir_x"), program.getUniformLocation("v_dir_y"),
        program.getUniformLocation("f_max"), program.getUniformLocation("v_border_ratio"),
        program.getUniformLocation("v_albedo_div_pi") };
    const float border[2] = { 0.5f, 0.5f };
    const float albedo[3] = { 0.16f, 0.16f, 0.16f };
    const auto plain = [&] {
        for (int i = 0; i < activations; ++i) {
            // glUniform calls act on the program in use, so it is bound before the values are set.
            glUseProgram(program.getId());
            glUniform3fv(locations[0], 1, rectangle.point.data());
            glUniform3fv(locations[1], 1, rectangle.dirX.data());
            glUniform3fv(locations[2], 1, rectangle.dirY.data());
            glUniform1f(locations[3], 1.0f);
            glUniform2fv(locations[4], 1, border);
            glUniform3fv(locations[5], 1, albedo);
        }
        glFinish();
    };

    // Text still buffered from before the switch would otherwise end up in /dev/null.
    std::cout.flush();
    // Keeps a second descriptor of the real output, from which descriptor 1 is restored after the
    // runs.
    const int standardOutput = ::dup(1);
    const int nowhere = ::open("/dev/null", O_WRONLY);
    ::dup2(nowhere, 1);
    // One untimed run of each side keeps first-use costs out of the measurement.
    activate();
    plain();
    const auto [activateSeconds, plainSeconds] = ov::bench::bestOfAlternating(5, activate, plain);
    // Flushed while descriptor 1 still points to /dev/null; after the switch back, buffered
    // activation lines would appear among the results.
    std::cout.flush();
    ::dup2(standardOutput, 1);
    ::close(nowhere);
    ::close(standardOutput);

    std::printf("50 casters, %d activations per run\n", activations);
    // Each run covers all activations, so the time is divided by their number: 0.05 s over 2000
    // activations is 25 us.
    std::printf("activation:        %9.2f us\n", 1e6 * activateSeconds / activations);
    std::printf("plain glUniform*:  %9.2f us\n", 1e6 * plainSeconds / activations);
    std::printf(
        "ratio:             %9.1f (activation target < 50 us)\n", activateSeconds / plainSeconds);
    material->unprepareGL();
    return 0;
}
