/*
 * Prepares a scene for OpenGL rendering on a worker thread, so that the thread asking for it is
 * not blocked. requestPreparation stores the scene and settings and wakes run, which calls
 * prepare, hands the OpenGL context back and reports the outcome by signal. m_dataMutex guards the
 * request's data, while m_waitMutex guards the pending flag the thread sleeps on. The widget's
 * context must have been moved to this thread before a request is made, since prepare makes it
 * current here.
 */
#include <ViewerLibrary/View/Rendering/PreparationThread.h>

#include <Libraries/Basics/TextConversion.h>
#include <Libraries/Control/Progress/ProgressHandler.h>

#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneHelpers.h>

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLWidget>

#include <exception>

namespace Libraries::ViewerLibrary::View::Rendering {

PreparationThread::PreparationThread(QOpenGLWidget* widget)
    : m_widget(widget)
    , m_progressHandler(std::make_unique<Control::Progress::ProgressHandler>())
{
    // The signals are emitted on the worker thread. Qt can queue them to receivers in other
    // threads only if their argument types are registered.
    qRegisterMetaType<PreparationType>("PreparationType");
    qRegisterMetaType<PreparationStatusPtr>("PreparationStatusPtr");
    qRegisterMetaType<std::wstring>("std::wstring");
    // Lets a running preparation notice stop(), which otherwise would have to wait for it to
    // finish.
    m_progressHandler->setCancelCallback([this] { return m_stopRequested.load(); });
}

// Joins the thread while the mutexes and the progress handler it uses still exist.
PreparationThread::~PreparationThread()
{
    stop();
}

// There is one slot and no queue: a request that has not been picked up yet is replaced by a newer
// one. A request made during a preparation is served after it.
void PreparationThread::requestPreparation(PreparationType type,
    std::shared_ptr<MIRAVEL::mview::Scene> scene, const MIRAVEL::mview::RenderSettings& settings)
{
    {
        const std::lock_guard lock(m_dataMutex);
        m_requestedType.exchange(type);
        m_requestedScene = std::move(scene);
        m_requestedSettings = settings;
    }
    {
        // The flag is set after the data is stored, so the woken thread finds the new request
        // complete.
        const std::lock_guard lock(m_waitMutex);
        m_requestPending = true;
    }
    m_wakeUp.notify_all();
}

// Blocks until run has returned, so it must not be called from the worker thread itself.
void PreparationThread::stop()
{
    m_stopRequested.exchange(true);
    {
        // Taken so that the wake-up cannot fall between the thread's test of
        // its predicate and its wait.
        const std::lock_guard lock(m_waitMutex);
    }
    m_wakeUp.notify_all();
    wait();
}

void PreparationThread::run()
{
    for (;;) {
        {
            std::unique_lock lock(m_waitMutex);
            m_wakeUp.wait(lock, [this] { return m_requestPending || m_stopRequested.load(); });
            // A request made before stop holds the context: it is served (the
            // scene's phases see the cancel query) so the context comes back.
            if (!m_requestPending)
                return;
            // Cleared before the work starts, so that a request arriving in the meantime sets it
            // again and is not lost.
            m_requestPending = false;
        }
        try {
            prepare();
            // The context goes back before completion is reported, on each of the paths below too,
            // so a receiver of the signal can use it at once.
            releaseContext();
            complete(true, std::wstring(), false);
        } catch (const MIRAVEL::mview::PreparedWithErrors& error) {
            releaseContext();
            complete(false, Libraries::Basics::utf8ToWString(error.what()), true);
        } catch (const std::exception& error) {
            releaseContext();
            complete(false, Libraries::Basics::utf8ToWString(error.what()), false);
        } catch (...) {
            releaseContext();
            complete(false, L"Unknown exception", false);
        }
    }
}

// Emits Finished on success and on failure, so each Started gets its counterpart; the exception
// then goes on to run, which reports it. Without a scene nothing is prepared and the request
// counts as successful.
void PreparationThread::prepare()
{
    emitStatus(PreparationStatus::Started);
    try {
        m_widget->makeCurrent();
        std::shared_ptr<MIRAVEL::mview::Scene> scene;
        MIRAVEL::mview::RenderSettings settings;
        {
            // Copies the request under the lock and works on the copy. A new request can then be
            // stored during the long OpenGL work, and the shared pointer keeps this scene alive
            // until it is done.
            const std::lock_guard lock(m_dataMutex);
            scene = m_requestedScene;
            settings = m_requestedSettings;
        }
        if (scene) {
            scene->prePrepareGL(settings, m_progressHandler.get(), true);
            scene->prepareGL(settings, m_progressHandler.get(), true, false);
        }
    } catch (...) {
        emitStatus(PreparationStatus::Finished);
        throw;
    }
    emitStatus(PreparationStatus::Finished);
}

void PreparationThread::emitStatus(int state)
{
    // A new object for each emission, so a queued receiver still sees the state it was sent with.
    auto status = std::make_shared<PreparationStatus>();
    status->state = state;
    Q_EMIT preparationStatusChanged(status);
}

void PreparationThread::releaseContext()
{
    // A context must not be current when it changes threads, and only the thread it belongs to can
    // give it away. So both steps have to happen here and not in the receiver.
    m_widget->doneCurrent();
    if (QOpenGLContext* context = m_widget->context())
        context->moveToThread(QCoreApplication::instance()->thread());
}

void PreparationThread::complete(bool success, const std::wstring& text, bool warning)
{
    Q_EMIT preparationCompleted(
        static_cast<PreparationType>(m_requestedType.load()), success, text, warning);
}

} // namespace Libraries::ViewerLibrary::View::Rendering
