// The GL part of the readback benchmark, in the headless GL context.
#include "HeadlessGL.h"

#include <BenchTiming.h>

#include <ViewerLibrary/View/Rendering/FrameReadback.h>

#include <GL/glew.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Needs a current GL context for its whole run, since it creates, reads and deletes its GL objects
// itself.
void compareReadbacks()
{
    GLuint texture = 0;
    GLuint framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The null pointer only reserves storage; the clear below gives the pixels defined values.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, kWidth, kHeight, 0, GL_RGBA, GL_FLOAT, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // Three floats per pixel, 1920 * 1080 * 3 = 6,220,800, allocated once so that the timed reads
    // reuse the memory.
    std::vector<float> plain(static_cast<std::size_t>(kWidth) * kHeight * 3);
    const auto readback = [&] {
        (void)Libraries::ViewerLibrary::View::Rendering::readFramebufferRGB32F(
            framebuffer, kWidth, kHeight, 0);
    };
    const auto readPixels = [&] {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        // Rows are written without padding, which the size of `plain` counts on.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Reading into client memory returns only once the pixels have arrived, so the time
        // includes the wait for the GPU.
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_FLOAT, plain.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    };
    // One untimed run of each side keeps the pending clear and first-use costs out of the timings.
    readback();
    readPixels();
    const auto [work, reference] = ov::bench::bestOfAlternating(10, readback, readPixels);
    std::printf("GL part (for the record)\n");
    std::printf("  blit to RGB32F and read:  %9.3f ms\n", 1e3 * work);
    std::printf("  glReadPixels of floats:   %9.3f ms\n", 1e3 * reference);
    // Above 1 the blit path is the slower one.
    std::printf("  ratio:                    %9.2f\n", work / reference);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
}

} // namespace

// On false, `main` exits with 1 before measuring frame rates.
bool glPart()
{
    MIRAVEL::mview::test::HeadlessGL* gl = MIRAVEL::mview::test::HeadlessGL::instance();
    if (!gl) {
        std::fprintf(
            stderr, "no GL context: %s\n", MIRAVEL::mview::test::HeadlessGL::skipReason().c_str());
        return false;
    }
    gl->makeCurrent();
    compareReadbacks();
    // Released only after the comparison has deleted its texture and framebuffer, which needs the
    // context.
    gl->doneCurrent();
    return true;
}
