#pragma once

#include <gtest/gtest.h>

#include <ov/image/Image.h>

#include <filesystem>
#include <memory>
#include <string>

class QOpenGLContext;
class QOffscreenSurface;

namespace MIRAVEL::mview::test {

/// The one headless OpenGL 4.5 core context of a test program: a
/// `QOffscreenSurface` with a `QOpenGLContext` on the X display named by
/// DISPLAY (Xvfb with Mesa llvmpipe in CI), entry points from GLEW. The
/// single `QApplication` of the test program lives inside it. Made on first
/// use on the calling thread, released at exit. Without DISPLAY nothing is
/// made and `skipReason` says why.
class HeadlessGL {
public:
    /// The shared context, made on first use; null when there is no display
    /// or no 4.5 core context could be made (see skipReason).
    static HeadlessGL* instance();
    /// Why `instance` is null; empty when it is not.
    static std::string skipReason();

    /// Makes the context current on the calling thread (the thread that made
    /// it, or one it was moved to) and clears any pending GL error.
    void makeCurrent();
    void doneCurrent();

    /// A second context on a surface of its own that shares buffers,
    /// textures and programs with this one (not vertex arrays or
    /// framebuffers), made on first use and kept, like this one, until the
    /// process ends; null when it cannot be made. Not made current. It is
    /// never destroyed because Mesa's software driver ties the compiled
    /// forms of a shared program to the context that compiled them: a
    /// program still held by the other context then frees them later
    /// through the destroyed context, which crashes or deadlocks in the
    /// driver at some later draw.
    HeadlessGL* sharingContext() const;

    QOpenGLContext* context() const { return m_context.get(); }
    QOffscreenSurface* surface() const { return m_surface.get(); }

    HeadlessGL(const HeadlessGL&) = delete;
    HeadlessGL& operator=(const HeadlessGL&) = delete;
    ~HeadlessGL();

private:
    HeadlessGL() = default;
    static std::unique_ptr<HeadlessGL> create(std::string& failure, QOpenGLContext* share);

    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLContext> m_context;
};

/// Base of every GL test: skips the test, with the reason, when no display
/// is given; otherwise makes the shared context current before the test and
/// checks afterwards that the test left no GL error pending.
class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

/// Folder of the pictures GL tests write (inside the build folder), made on
/// first use.
std::filesystem::path pictureFolder();

/// Writes `actual` and `expected` as "<name>.exr" and "<name>-reference.exr"
/// into pictureFolder() and compares them element by element: an assertion
/// failure names the first element that differs by more than `tolerance` and
/// the count of such elements.
::testing::AssertionResult picturesMatch(const std::string& name, const ov::Image<float>& actual,
    const ov::Image<float>& expected, float tolerance);

/// Writes `picture` as "<name>.exr" into pictureFolder(), for a look.
void writePicture(const std::string& name, const ov::Image<float>& picture);

/// The colour attachment 0 of the bound read framebuffer, `width` x
/// `height` RGBA floats, rows bottom-up as GL gives them.
ov::Image<float> readFramebuffer(int width, int height);

} // namespace MIRAVEL::mview::test
