#pragma once

#include <ViewerLibrary/View/Rendering/PreparationTypes.h>

#include <miravel/mview/RenderSettings.h>

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

class QOpenGLWidget;

namespace MIRAVEL::mview {
class Scene;
}

namespace Libraries::Control::Progress {
class ProgressHandler;
}

namespace Libraries::ViewerLibrary::View::Rendering {

/// Prepares a view's renderer scene (its two preparation phases) away from
/// the GUI thread, in the view's own OpenGL context: the view locks the
/// scene, releases the context and moves it here before it requests; the
/// thread makes it current, prepares, releases it, moves it back to the
/// application's thread and then reports completion, whatever the outcome.
///
/// A request is kept as pending until the thread takes it, so one that
/// arrives while the thread is busy or not yet waiting is never lost, and
/// a spurious wake-up starts nothing. `stop` cancels a running preparation
/// through the progress handler's cancel query and returns only after the
/// thread has ended and handed the context back.
class PreparationThread : public QThread {
    Q_OBJECT

public:
    /// `widget`: the view whose context is used; not owned.
    explicit PreparationThread(QOpenGLWidget* widget);
    /// Stops the thread first when it still runs.
    ~PreparationThread() override;

    /// GUI thread, with the scene locked and the widget's context moved to
    /// this thread. `scene` may be null: nothing is prepared.
    void requestPreparation(PreparationType type, std::shared_ptr<MIRAVEL::mview::Scene> scene,
        const MIRAVEL::mview::RenderSettings& settings);
    /// GUI thread. A request already made is still completed (cancelled
    /// early by the scene's phases) so the context comes back. Harmless
    /// when the thread has ended.
    void stop();

    bool isStopRequested() const { return m_stopRequested.load(); }

Q_SIGNALS:
    void preparationCompleted(
        Libraries::ViewerLibrary::View::Rendering::PreparationType preparationType, bool success,
        std::wstring errorMessage = std::wstring(), bool warning = false);
    void preparationStatusChanged(
        Libraries::ViewerLibrary::View::Rendering::PreparationStatusPtr preparationStatus);

protected:
    void run() override;

private:
    void prepare();
    void emitStatus(int state);
    /// doneCurrent and the context back to the application's thread.
    void releaseContext();
    void complete(bool success, const std::wstring& text, bool warning);

    QOpenGLWidget* m_widget;
    std::shared_ptr<MIRAVEL::mview::Scene> m_requestedScene;
    MIRAVEL::mview::RenderSettings m_requestedSettings;
    std::atomic<int> m_requestedType { SceneLoaded };
    std::condition_variable m_wakeUp;
    std::mutex m_waitMutex;
    /// Guarded by m_waitMutex.
    bool m_requestPending = false;
    std::mutex m_dataMutex;
    std::atomic<bool> m_stopRequested { false };
    std::unique_ptr<Libraries::Control::Progress::ProgressHandler> m_progressHandler;
};

} // namespace Libraries::ViewerLibrary::View::Rendering
