#pragma once

#include <memory>
#include <string>

class QOffscreenSurface;
class QOpenGLContext;

namespace MIRAVEL::mview {

/// An OpenGL context of its own on an offscreen surface of the Qt GUI
/// application, made on the calling thread; it shares objects with no other
/// context. Kept apart from GLEW: Qt's OpenGL headers and GLEW's exclude each
/// other.
class OffscreenContext {
public:
    /// Makes the surface and the context and makes it current; null with
    /// the reason in `failure` ("Window Creation Error." for the surface).
    static std::unique_ptr<OffscreenContext> create(std::string& failure);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    bool makeCurrent();
    void doneCurrent();

    /// Whether a Qt context is current on the calling thread.
    static bool threadHasCurrentContext();
    /// An identity of the context current on the calling thread (null for
    /// none), for objects such as vertex arrays that contexts do not share.
    static const void* currentContextIdentity();

private:
    OffscreenContext() = default;

    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLContext> m_context;
};

} // namespace MIRAVEL::mview
