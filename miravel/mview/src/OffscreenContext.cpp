/*
 * Wraps a Qt OpenGL context and the invisible surface it draws to. create() gives back an object
 * whose context is already current, or null with a reason; the destructor undoes both parts.
 */
#include "OffscreenContext.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>

namespace MIRAVEL::mview {

std::unique_ptr<OffscreenContext> OffscreenContext::create(std::string& failure)
{
    // Qt needs a running GUI application before an offscreen surface can be made.
    if (!QGuiApplication::instance()) {
        failure = "Window Creation Error.";
        return nullptr;
    }
    QSurfaceFormat format;
    format.setVersion(4, 0);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setDepthBufferSize(16);
    // The constructor is private, which std::make_unique could not reach. Each early return below
    // destroys the half-built object, so the destructor must cope with a missing context.
    std::unique_ptr<OffscreenContext> context(new OffscreenContext);
    context->m_surface = std::make_unique<QOffscreenSurface>();
    context->m_surface->setFormat(format);
    context->m_surface->create();
    if (!context->m_surface->isValid()) {
        failure = "Window Creation Error.";
        return nullptr;
    }
    context->m_context = std::make_unique<QOpenGLContext>();
    context->m_context->setFormat(format);
    if (!context->m_context->create()) {
        failure = "Can't Create A GL Rendering Context.";
        return nullptr;
    }
    if (!context->makeCurrent()) {
        failure = "Failed to make GL context current";
        return nullptr;
    }
    return context;
}

OffscreenContext::~OffscreenContext()
{
    // Released only if it is the current one, so another context current on this thread stays
    // untouched.
    if (m_context && QOpenGLContext::currentContext() == m_context.get())
        m_context->doneCurrent();
    // The context goes before the surface it may have been made current on.
    m_context.reset();
    m_surface.reset();
}

bool OffscreenContext::makeCurrent()
{
    return m_context->makeCurrent(m_surface.get());
}

void OffscreenContext::doneCurrent()
{
    m_context->doneCurrent();
}

bool OffscreenContext::threadHasCurrentContext()
{
    return QOpenGLContext::currentContext() != nullptr;
}

const void* OffscreenContext::currentContextIdentity()
{
    return QOpenGLContext::currentContext();
}

} // namespace MIRAVEL::mview
