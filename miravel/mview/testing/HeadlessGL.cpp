/*
 * Creates and keeps the OpenGL contexts the tests run on, without a visible window. The first call
 * of instance starts the Qt application if there is none, builds the main context through create
 * and records the reason if that fails; later calls return the same result without trying again. A
 * second context that shares objects with the first is built the same way on request. Both live in
 * one process-wide state that is never freed.
 */
#include "HeadlessGL.h"
#include "HeadlessGLDetail.h"

#include <QApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <cstdlib>
#include <mutex>
#include <sstream>

namespace MIRAVEL::mview::test {

namespace {

// Each flag guards one creation. They are separate because sharingContext is called on a context
// whose own creation, under the first flag, has already finished.
struct Shared {
    std::once_flag once;
    std::unique_ptr<QApplication> application;
    std::unique_ptr<HeadlessGL> gl;
    std::string failure;
    std::once_flag sharingOnce;
    std::unique_ptr<HeadlessGL> sharing;
};

// Lives until the process ends, reachable, never destroyed: Qt's own
// statics are gone before those of the test program, and a context
// released earlier unloads the GL driver with the allocations it keeps
// for the process, which the leak check then cannot attribute.
Shared& shared()
{
    static Shared* const state = new Shared;
    return *state;
}

// QApplication keeps references to both for its whole life.
int g_argc = 1;
// A writable array, because argv holds pointers to non-const char.
char g_programName[] = "miravel-mview-tests";
char* g_argv[] = { g_programName, nullptr };

} // namespace

HeadlessGL* HeadlessGL::instance()
{
    Shared& state = shared();
    std::call_once(state.once, [&state] {
        const char* display = std::getenv("DISPLAY");
        // An empty DISPLAY counts as unset.
        if (!display || !*display) {
            state.failure = "no X display: DISPLAY is not set (ctest gives the GL tests "
                            "OV_TEST_DISPLAY; run the test program with DISPLAY=:N)";
            return;
        }
        if (!QCoreApplication::instance()) {
            // The context is made from the xcb platform: Xvfb and llvmpipe.
            qputenv("QT_QPA_PLATFORM", "xcb");
            state.application = std::make_unique<QApplication>(g_argc, g_argv);
        }
        state.gl = create(state.failure, nullptr);
    });
    return state.gl.get();
}

std::string HeadlessGL::skipReason()
{
    // Runs the creation first, so the reason is filled in even if nobody has asked for the context
    // yet.
    instance();
    return shared().failure;
}

HeadlessGL* HeadlessGL::sharingContext() const
{
    Shared& state = shared();
    std::call_once(state.sharingOnce, [&state, this] {
        std::string failure;
        state.sharing = create(failure, m_context.get());
        // create leaves the new context current on this thread. It is released here and the
        // calling context is made current again, even when the creation failed.
        if (state.sharing)
            state.sharing->doneCurrent();
        m_context->makeCurrent(m_surface.get());
    });
    return state.sharing.get();
}

std::unique_ptr<HeadlessGL> HeadlessGL::create(std::string& failure, QOpenGLContext* share)
{
    QSurfaceFormat format;
    format.setVersion(4, 5);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);

    std::unique_ptr<HeadlessGL> gl(new HeadlessGL);
    gl->m_surface = std::make_unique<QOffscreenSurface>();
    gl->m_surface->setFormat(format);
    gl->m_surface->create();
    gl->m_context = std::make_unique<QOpenGLContext>();
    gl->m_context->setFormat(format);
    if (share)
        gl->m_context->setShareContext(share);
    // The order matters: the surface must be valid and the context created before it can be made
    // current.
    if (!gl->m_surface->isValid() || !gl->m_context->create()
        || !gl->m_context->makeCurrent(gl->m_surface.get())) {
        failure = "no OpenGL context on the display";
        return nullptr;
    }
    const QSurfaceFormat made = gl->m_context->format();
    // The format is only a request, so what was really created is checked. Versions compare major
    // first: 4.6 passes, 4.1 and 3.3 do not.
    if (made.version() < qMakePair(4, 5) || made.profile() != QSurfaceFormat::CoreProfile) {
        std::ostringstream text;
        text << "the display gives OpenGL " << made.majorVersion() << "." << made.minorVersion()
             << ", not 4.5 core";
        failure = text.str();
        return nullptr;
    }
    if (share && !gl->m_context->areSharing(gl->m_context.get(), share)) {
        failure = "the second OpenGL context does not share objects";
        return nullptr;
    }
    // GLEW keeps its entry points in global pointers, so they are loaded once, for the main
    // context; the sharing one uses the same pointers.
    if (!share && !detail::initialiseGlew(failure))
        return nullptr;
    return gl;
}

HeadlessGL::~HeadlessGL()
{
    // Also runs when create gives up halfway. The context is released and destroyed before the
    // surface it was current on.
    if (m_context)
        m_context->doneCurrent();
    m_context.reset();
    m_surface.reset();
}

void HeadlessGL::makeCurrent()
{
    m_context->makeCurrent(m_surface.get());
    // An error left over from earlier calls would otherwise be blamed on the next test.
    detail::clearGLErrors();
}

void HeadlessGL::doneCurrent()
{
    m_context->doneCurrent();
}

} // namespace MIRAVEL::mview::test
