#pragma once

#include <ViewerLibrary/View/Basics/ExtendedQGLViewer.h>
#include <ViewerLibrary/View/Basics/MatrixHelpers.h>
#include <ViewerLibrary/View/Rendering/PreparationTypes.h>

#include <miravel/utils/Texture.h>

#include <QTimer>

#include <cstdint>
#include <memory>
#include <string>

class QShortcut;

namespace MIRAVEL::mview {
class Camera;
class GLRenderBase;
class Scene;
struct RenderSettings;
} // namespace MIRAVEL::mview

namespace Libraries::ViewerLibrary::ViewModel::Rendering {
class SceneRenderingBaseViewModel;
}

namespace Libraries::ViewerLibrary::View::Basics {
class ExtendedCamera;
class LineRenderer;
} // namespace Libraries::ViewerLibrary::View::Basics

namespace Libraries::ViewerLibrary::View::Rendering {

class PreparationThread;

/// The 3D view that draws the renderer's scene frame by frame: it maps the
/// renderer's result to the error screen, hands the scene to its
/// preparation thread (scene locked, context moved there) whenever GPU data
/// must be prepared, and keeps the render settings in step with the
/// view-model's options. While the scene is locked it neither paints nor
/// resizes. GUI thread.
class SceneRenderingBaseView : public Basics::ExtendedQGLViewer {
    Q_OBJECT

public:
    SceneRenderingBaseView(
        ViewModel::Rendering::SceneRenderingBaseViewModel* viewModel, QWidget* parent = nullptr);
    /// Releases the GL resources first when that has not happened.
    ~SceneRenderingBaseView() override;

    /// Stops the preparation thread (a running preparation is cancelled and
    /// waited for, so the context is back), then releases the GL objects in
    /// the view's context. Idempotent.
    virtual void releaseGLResources();
    virtual void drawEditOverlay() { }
    /// The matrix of the scene's manipulated frame, row by row.
    virtual Matrix4x4f sceneFrameMatrix() const = 0;

    void startPreparation(PreparationType type);
    void updateRenderSettings();
    void drawFrame(const MIRAVEL::mview::Camera& camera);

    /// The renderer camera of the view's camera.
    MIRAVEL::mview::Camera currentRendererCamera() const;
    /// Emits fieldOfViewChanged.
    void applyRendererCamera(const MIRAVEL::mview::Camera& camera);
    /// The view of the current scene: its stored camera, or the library's
    /// default view (then written back into the scene data) when it stored
    /// none; a default camera without scene data. The pivot becomes the
    /// origin.
    void restoreCamera();
    void fitSceneInView();
    void centerPivotOnScene();
    /// Scene radius max(1, s / 2) and far plane from the scene's size s
    /// (the diagonal of its bounding box).
    void updateSceneRadius();
    void setPivotPoint(const Vector3f& point);

    /// The frame's HDR result as linear sRGB (D65) floats, top row first;
    /// 0 x 0 before the first frame and while a preparation runs. Throws
    /// std::runtime_error naming a failed GL step.
    std::shared_ptr<MIRAVEL::utils::Texture<float>> readFramebufferFloat();
    /// The frame as shown, 8 bits per channel, top row first; 0 x 0 while a
    /// preparation runs.
    std::shared_ptr<MIRAVEL::utils::Texture<std::uint8_t>> grabFramebuffer8Bit();

    /// The debug axes overlay of the frame.
    void drawSceneAxes(const MIRAVEL::mview::Camera& camera);

    const MIRAVEL::mview::RenderSettings& renderSettings() const { return *m_renderSettings; }
    bool isShowingAxes() const { return m_showAxes; }
    /// A preparation was asked for and waits for a frame the window composes
    /// before it starts (the scene is not locked for it yet).
    bool isPreparationPending() const { return m_preparationPending || m_preparationQueued; }
    Basics::ExtendedCamera& extendedCamera() const { return *m_camera; }
    PreparationThread& preparationThread() const { return *m_preparationThread; }

Q_SIGNALS:
    void fieldOfViewChanged(double fieldOfView);
    void preparationStatusChanged(
        Libraries::ViewerLibrary::View::Rendering::PreparationStatusPtr preparationStatus);

public Q_SLOTS:
    virtual void onPreparationCompleted(
        Libraries::ViewerLibrary::View::Rendering::PreparationType preparationType, bool success,
        std::wstring errorMessage, bool warning);
    void onDelayTimerTimeout();
    void onContextRequested();
    void onToneMappingSettingsChanged();
    void onSceneAboutToBeSaved();
    void onPointLightModeChanged();
    void onPseudoSpectralRenderingChanged();
    void onCIEIlluminantChanged();
    void onAntiAliasingChanged();
    void onTessellationQualityChanged();
    void onSceneLockStateChanged();
    void onShowAxes();

protected:
    void init() override;
    void preDraw() override;
    void draw() override;
    void paintEvent(QPaintEvent* event) override;
    void paintGL() override;
    void resizeEvent(QResizeEvent* event) override;

    ViewModel::Rendering::SceneRenderingBaseViewModel* viewModel() const { return m_viewModel; }

private:
    bool contextIsWithThePreparation() const;
    void drawAxes(float length);
    /// Queues the preparation asked for while it could not start.
    void startPendingPreparationLater();
    /// Light 0 on exactly in point-light mode; its colour follows a changed
    /// illuminant.
    void updatePointLight(MIRAVEL::mview::Scene& scene);

    ViewModel::Rendering::SceneRenderingBaseViewModel* m_viewModel;
    std::unique_ptr<PreparationThread> m_preparationThread;
    QTimer m_delayTimer;
    Basics::ExtendedCamera* m_camera = nullptr;
    std::unique_ptr<MIRAVEL::mview::RenderSettings> m_renderSettings;
    bool m_toneMappingChanged = false;
    bool m_illuminantChanged = false;
    bool m_showAxes = false;
    QShortcut* m_axesShortcut = nullptr;
    std::unique_ptr<Basics::LineRenderer> m_lineRenderer;
    std::unique_ptr<MIRAVEL::mview::GLRenderBase> m_renderBase;
    bool m_glReleased = false;
    /// A repaint that only lets the window compose.
    bool m_composeOnly = false;
    /// A frame was drawn and the window has not composed it yet: Qt will
    /// make the context current on the GUI thread when it does, so the
    /// context must not move to the preparation thread before.
    bool m_frameNotComposed = false;
    /// Inside paintGL: the frame being drawn is composed only afterwards.
    bool m_drawing = false;
    /// A preparation asked for before the widget had a context or its
    /// window was exposed.
    bool m_preparationPending = false;
    PreparationType m_pendingType = SceneLoaded;
    /// The pending preparation is queued to start after the current frame.
    bool m_preparationQueued = false;
};

} // namespace Libraries::ViewerLibrary::View::Rendering
