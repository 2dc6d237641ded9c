/*
 * Draws a scene in a QGLViewer widget and shares its one OpenGL context with a preparation thread.
 * A change in the view model updates the render settings and calls startPreparation(), which locks
 * the scene, moves the context to the thread and hands over the request; onPreparationCompleted()
 * unlocks the scene and repaints. While the scene is locked, painting, resizing and drawing return
 * early, because the context is then not available here. A request that comes before the window
 * can show a frame is noted and started again after the next one. The rest fits the camera to the
 * scene, reads back pictures and draws helper lines.
 */
#include <ViewerLibrary/View/Basics/CameraConversion.h>
#include <ViewerLibrary/View/Basics/ExtendedCamera.h>
#include <ViewerLibrary/View/Basics/LineRenderer.h>
#include <ViewerLibrary/View/Basics/Transform4x4.h>
#include <ViewerLibrary/View/Rendering/FrameReadback.h>
#include <ViewerLibrary/View/Rendering/PointLightColor.h>
#include <ViewerLibrary/View/Rendering/PreparationThread.h>
#include <ViewerLibrary/View/Rendering/SceneAxesFigures.h>
#include <ViewerLibrary/View/Rendering/SceneRenderingBaseView.h>
#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingBaseViewModel.h>

#include "ObjectPose.h"
#include "ViewModelSeams.h"

#include <Libraries/Basics/MiravelLogger.h>

#include <lumf/resource/TrichromaticSpace.h>
#include <miravel/mview/Camera.h>
#include <miravel/mview/GLError.h>
#include <miravel/mview/GLRenderBase.h>
#include <miravel/mview/Light.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneObject.h>
#include <miravel/utils/Logger.h>

#include <ov/color/RGBConversion.h>

#include <QGLViewer/manipulatedCameraFrame.h>

#include <QColor>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QResizeEvent>
#include <QShortcut>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace Libraries::ViewerLibrary::View::Rendering {

namespace {

// Transposes the matrix, so that it multiplies a row vector from the right: m(0, 1) lands at row
// 1, column 0, which is index 3.
MIRAVEL::mview::Matrix3f forRowVectors(const Matrix3x3f& m)
{
    MIRAVEL::mview::Matrix3f rows {};
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            rows[3 * r + c] = m(c, r);
    return rows;
}

/// The scene's rotation and offset as one transform, row by row.
Matrix4x4f sceneTransform4x4(const MIRAVEL::mview::Scene& scene)
{
    const Matrix3x3f rotation = sceneRotation(scene);
    const Vector3f offset = sceneOffset(scene);
    // Starting from the identity leaves the last row at 0, 0, 0, 1; the offset goes to indices 3,
    // 7 and 11, the last column.
    Matrix4x4f m = identity4x4();
    for (std::size_t r = 0; r < 3; ++r) {
        for (std::size_t c = 0; c < 3; ++c)
            m[4 * r + c] = rotation(r, c);
        m[4 * r + 3] = offset[r];
    }
    return m;
}

/// The largest magnitude the box reaches along any axis.
float extentOf(const std::array<float, 3>& minimum, const std::array<float, 3>& maximum)
{
    // The largest maximum and the smallest minimum are enough, as long as minimum does not exceed
    // maximum. For minimum (-5, -1, 0) and maximum (2, 3, 1) they are 3 and -5, so the result is
    // 5.
    return std::max(std::abs(*std::max_element(maximum.begin(), maximum.end())),
        std::abs(*std::min_element(minimum.begin(), minimum.end())));
}

const char* profileName(QSurfaceFormat::OpenGLContextProfile profile)
{
    // Without a default label the compiler can warn about an enumerator that has no case; the
    // return after the switch covers such a value at run time.
    switch (profile) {
    case QSurfaceFormat::NoProfile:
        return "No Profile";
    case QSurfaceFormat::CoreProfile:
        return "Core Profile";
    case QSurfaceFormat::CompatibilityProfile:
        return "Compatibility Profile";
    }
    return "Unknown Profile";
}

} // namespace

SceneRenderingBaseView::SceneRenderingBaseView(
    ViewModel::Rendering::SceneRenderingBaseViewModel* viewModel, QWidget* parent)
    : ExtendedQGLViewer(parent)
    , m_viewModel(viewModel)
    , m_preparationThread(std::make_unique<PreparationThread>(this))
    , m_renderSettings(std::make_unique<MIRAVEL::mview::RenderSettings>())
    , m_lineRenderer(std::make_unique<Basics::LineRenderer>())
    , m_renderBase(std::make_unique<MIRAVEL::mview::GLRenderBase>())
{
    // The old camera is deleted only after setCamera() has installed the new one, so the viewer at
    // no point refers to a deleted camera.
    qglviewer::Camera* defaultCamera = camera();
    m_camera = new Basics::ExtendedCamera();
    setCamera(m_camera);
    delete defaultCamera;

    m_axesShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X), this);
    m_axesShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(m_axesShortcut, &QShortcut::activated, this, &SceneRenderingBaseView::onShowAxes);

    updateRenderSettings();
    updateRenderSettings();
    // The widget has no context yet, so the preparations asked for here can at most be noted; they
    // start after a frame has been composed.
    startPreparation(SettingsChanged);
    // Set by hand so that the first updatePointLight() also applies the illuminant, although no
    // change was signalled.
    m_illuminantChanged = true;
    startPreparation(EnvironmentChanged);
    onAntiAliasingChanged();
    onTessellationQualityChanged();

    // Qt must know the type by name to copy the argument when the signal is delivered from another
    // thread through the event queue.
    qRegisterMetaType<std::wstring>("std::wstring");
    connect(m_preparationThread.get(), &PreparationThread::preparationCompleted, this,
        [this](PreparationType type, bool success, std::wstring message, bool warning) {
            onPreparationCompleted(type, success, std::move(message), warning);
        });
    connect(m_preparationThread.get(), &PreparationThread::preparationStatusChanged, this,
        &SceneRenderingBaseView::preparationStatusChanged);
    m_preparationThread->start(QThread::InheritPriority);
    connect(this, &QOpenGLWidget::aboutToCompose, this, [this] {
        m_frameNotComposed = false;
        // A view shown again composes its last frame without drawing one.
        startPendingPreparationLater();
    });

    connect(&m_delayTimer, &QTimer::timeout, this, &SceneRenderingBaseView::onDelayTimerTimeout);

    using ViewModel::Rendering::SceneRenderingBaseViewModel;
    // The direct connections run the slots inside the emitting call. For contextRequested this
    // matters most: the context is already current when the emit returns.
    connect(m_viewModel, &SceneRenderingBaseViewModel::contextRequested, this,
        &SceneRenderingBaseView::onContextRequested, Qt::DirectConnection);
    connect(m_viewModel, &SceneRenderingBaseViewModel::toneMappingSettingsChanged, this,
        &SceneRenderingBaseView::onToneMappingSettingsChanged, Qt::DirectConnection);
    connect(m_viewModel, &SceneRenderingBaseViewModel::sceneAboutToBeSaved, this,
        &SceneRenderingBaseView::onSceneAboutToBeSaved, Qt::DirectConnection);
    connect(m_viewModel, &SceneRenderingBaseViewModel::pointLightModeChanged, this,
        &SceneRenderingBaseView::onPointLightModeChanged, Qt::DirectConnection);
    connect(m_viewModel, &SceneRenderingBaseViewModel::pseudoSpectralRenderingChanged, this,
        &SceneRenderingBaseView::onPseudoSpectralRenderingChanged, Qt::DirectConnection);
    connect(m_viewModel, &SceneRenderingBaseViewModel::cieIlluminantChanged, this,
        &SceneRenderingBaseView::onCIEIlluminantChanged, Qt::DirectConnection);
    connect(m_viewModel, &SceneRenderingBaseViewModel::antiAliasingChanged, this,
        &SceneRenderingBaseView::onAntiAliasingChanged, Qt::DirectConnection);
    connect(m_viewModel, &SceneRenderingBaseViewModel::tessellationQualityChanged, this,
        &SceneRenderingBaseView::onTessellationQualityChanged, Qt::DirectConnection);
    connect(m_viewModel, &SceneRenderingBaseViewModel::sceneLockStateChanged, this,
        &SceneRenderingBaseView::onSceneLockStateChanged, Qt::DirectConnection);

    MIRAVEL_LOG(base::logging::getMiravelLogger(), base::logging::Severity::info)
        << L"Rendering widget created with " << profileName(format().profile());
}

SceneRenderingBaseView::~SceneRenderingBaseView()
{
    // Derived parts are gone by now, so this runs only the version of this class. If a derived
    // destructor has released already, it returns at once.
    releaseGLResources();
}

void SceneRenderingBaseView::releaseGLResources()
{
    // Makes repeated calls harmless, since derived classes release in their own destructors before
    // this one runs.
    if (m_glReleased)
        return;
    m_glReleased = true;
    // Returns only once the thread has ended and handed the context back.
    m_preparationThread->stop();
    // Checked after the thread has stopped, because only then is the context back and can be made
    // current here.
    if (!context() || !context()->isValid())
        return;
    makeCurrent();
    m_renderBase->releaseGL();
    m_renderBase->releaseFBOs();
    m_lineRenderer->geometry().unprepareGL();
    m_lineRenderer->program().release();
    doneCurrent();
}

void SceneRenderingBaseView::init()
{
    ExtendedQGLViewer::init();
    updateRenderSettings();
    // A count chosen before the context told its maximum.
    const auto scene = m_viewModel->getSceneWithoutContext();
    // Lowers the count but never raises it: 16 requested with a maximum of 8 becomes 8, while 4
    // stays 4.
    if (scene && scene->getRequestedMultisamples() > maximumMultisamples())
        scene->setNumMultisamples(maximumMultisamples());
}

void SceneRenderingBaseView::paintEvent(QPaintEvent* event)
{
    // Drawing while locked would make the context current here although the preparation thread
    // holds it. With m_composeOnly set, the repaint() in startPreparation() gets as far as the
    // composition without drawing a new frame.
    if (m_viewModel->isSceneLocked() || m_composeOnly)
        return;
    QOpenGLWidget::paintEvent(event);
    startPendingPreparationLater();
}

void SceneRenderingBaseView::startPendingPreparationLater()
{
    if (!m_preparationPending)
        return;
    // Cleared before queueing, because both paintEvent() and the composition call this method; the
    // second call then finds nothing to do. The queued startPreparation() may set it again if the
    // window is still not ready.
    m_preparationPending = false;
    m_preparationQueued = true;
    // After this frame has been composed: the context is current here.
    QMetaObject::invokeMethod(
        this,
        [this, type = m_pendingType] {
            m_preparationQueued = false;
            startPreparation(type);
        },
        Qt::QueuedConnection);
}

void SceneRenderingBaseView::paintGL()
{
    // Every frame comes here, also a grab's, which Qt draws without
    // composing. Qt makes the context current on the GUI thread at the
    // first composition after the frame, never during it.
    m_drawing = true;
    ExtendedQGLViewer::paintGL();
    // Until here a startPreparation() called from the drawing code only notes its request, so the
    // context cannot move away in the middle of a frame.
    m_drawing = false;
    // Keeps startPreparation() from moving the context until aboutToCompose clears the flag.
    m_frameNotComposed = true;
}

void SceneRenderingBaseView::resizeEvent(QResizeEvent* event)
{
    // The resize rebuilds framebuffers and so needs the context. One skipped during a lock is made
    // up for by onPreparationCompleted().
    if (!m_viewModel->isSceneLocked())
        QOpenGLWidget::resizeEvent(event);
}

void SceneRenderingBaseView::preDraw()
{
    if (m_viewModel->isSceneLocked())
        return;
    const QSize size = deviceSize();
    camera()->setScreenWidthAndHeight(size.width(), size.height());
    // With an error shown, draw() skips drawFrame(), so nothing else would clear the previous
    // picture.
    if (isErrorShown())
        context()->functions()->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Q_EMIT drawNeeded();
}

void SceneRenderingBaseView::draw()
{
    if (m_viewModel->isSceneLocked())
        return;
    if (isErrorShown()) {
        drawErrorScreen();
        return;
    }
    try {
        camera()->computeModelViewMatrix();
        camera()->computeProjectionMatrix();
        // One snapshot of the camera serves both the frame and the axes, so the lines fall exactly
        // on the scene.
        const MIRAVEL::mview::Camera frameCamera = currentRendererCamera();
        drawFrame(frameCamera);
        if (m_showAxes && m_viewModel->hasScene())
            drawSceneAxes(frameCamera);
        drawEditOverlay();
        MIRAVEL_LOG(MIRAVEL::utils::getGlobalLogger(), base::logging::Severity::warning)
            << L"SceneRenderingBaseView::drawEditControlsCorner() not available yet in OpenGL "
               L"core profile!";
    } catch (const std::exception& error) {
        // An exception that left this method would skip the reset of m_drawing in paintGL(), and
        // every later preparation would be put off. It is turned into the error screen instead.
        reportError(QString::fromUtf8(error.what()), false, true);
        drawErrorScreen();
    }
}

void SceneRenderingBaseView::drawFrame(const MIRAVEL::mview::Camera& frameCamera)
{
    MIRAVEL::mview::checkGLError("Before SceneRenderingBaseView::drawFrame()");
    const auto sceneData = m_viewModel->getSceneData();
    // A scene that came before the view had a context waits for its first
    // preparation, which starts after this frame: until then it has no
    // sample count, which is no error.
    const bool awaitsFirstPreparation = sceneData && sceneData->getScene()
        && sceneData->getScene()->getEffectiveMultisamples() < 0 && isPreparationPending();
    if (!sceneData || awaitsFirstPreparation) {
        QOpenGLFunctions* gl = context()->functions();
        // Nothing to show is not an error: the view becomes plain grey, 53 / 255 in each channel.
        gl->glClearColor(0.20784314f, 0.20784314f, 0.20784314f, 0.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    if (!sceneData->getScene() || !m_renderSettings) {
        reportError(tr("Scene or render settings not set correctly."), true, false);
        drawErrorScreen();
        return;
    }
    const std::shared_ptr<MIRAVEL::mview::Scene> scene = sceneData->getScene();
    // The parameters are computed again only after a change. The flag is cleared last, so if the
    // computation throws, the next frame tries again.
    if (m_toneMappingChanged) {
        const QSize size = deviceSize();
        m_renderBase->getToneMapPass().setParameters(
            m_viewModel->getToneMappingParameters(scene.get(), *m_renderSettings, size));
        m_toneMappingChanged = false;
    }
    // QOpenGLWidget draws into a framebuffer of its own, so the renderer is given that one as its
    // target rather than framebuffer 0.
    const int result = m_renderBase->drawGL(
        *m_renderSettings, scene.get(), frameCamera, static_cast<int>(defaultFramebufferObject()));
    if (result == MIRAVEL::mview::GLRenderBase::Drawn)
        return;
    QString text;
    switch (result) {
    case MIRAVEL::mview::GLRenderBase::NoScene:
        text = tr("The scene is empty or invalid. You might want to try to load a different "
                  "scene.");
        break;
    case MIRAVEL::mview::GLRenderBase::MultisamplingNotConfigured:
        text = tr("An internal rendering error occured.");
        break;
    default:
        text = tr("An unknown rendering error occured.");
        break;
    }
    reportError(text, true, false);
    drawErrorScreen();
}

// Either hands scene and context to the preparation thread or notes the type for the next frame.
// The steps at the end depend on their order: lock, release the context, move it, request. A call
// while the scene is locked or absent has no effect.
void SceneRenderingBaseView::startPreparation(PreparationType type)
{
    if (m_viewModel->isSceneLocked() || !m_viewModel->hasScene())
        return;
    // The handle is null until the top-level window has its native window, and the window is not
    // exposed while hidden, so no composition would follow.
    const QWindow* handle = window()->windowHandle();
    if (!context() || !context()->isValid() || !handle || !handle->isExposed()) {
        // The next frame starts it, once the window shows and composes it.
        m_preparationPending = true;
        // One type is kept: a later request replaces the one noted before it.
        m_pendingType = type;
        return;
    }
    const std::shared_ptr<MIRAVEL::mview::Scene> scene = m_viewModel->getSceneWithoutContext();
    // Done before the lock, while the GUI thread still has the scene to itself.
    updatePointLight(*scene);
    if (isVisible() && !m_drawing) {
        // Qt makes the widget's context current on the GUI thread when it
        // next composes the window after a frame: let that happen now,
        // without drawing, while the context is still here.
        m_composeOnly = true;
        // Runs synchronously: paintEvent() returns because of m_composeOnly, then the composition
        // emits aboutToCompose, which clears the m_frameNotComposed tested below.
        repaint();
        m_composeOnly = false;
    }
    if (m_drawing || m_frameNotComposed) {
        // The window did not compose (the view is hidden, its updates are
        // off, or a frame is being drawn): moving the context now would let
        // a later composition make it current here while the preparation
        // thread holds it. The next frame starts again.
        m_preparationPending = true;
        m_pendingType = type;
        // Asks for the frame whose composition starts the noted request again.
        update();
        return;
    }
    // The lock comes first, so that no paint or resize can use the context from here on.
    m_viewModel->setSceneLocked(true);
    clearErrorScreen();
    // Qt requires that a context is not current when it moves, and only the thread it belongs to
    // may move it away.
    doneCurrent();
    context()->moveToThread(m_preparationThread.get());
    // Only a newly loaded scene gets its sample count here; for a scene already shown
    // onAntiAliasingChanged() sets it.
    if (type == SceneLoaded)
        scene->setNumMultisamples(m_viewModel->getAntiAliasing() ? maximumMultisamples() : 0);
    m_preparationThread->requestPreparation(type, scene, *m_renderSettings);
}

void SceneRenderingBaseView::onPreparationCompleted(
    PreparationType type, bool success, std::wstring errorMessage, bool warning)
{
    // The parameters depend on the scene and the settings, either of which the preparation may
    // have changed, so the next frame computes them again.
    m_toneMappingChanged = true;
    if (!success) {
        if (!warning) {
            reportError(QString::fromStdWString(errorMessage), false, true);
        } else {
            MIRAVEL_LOG(base::logging::getMiravelLogger(), base::logging::Severity::warning)
                << errorMessage;
        }
    }
    // Must come before the rest: resizeEvent() and the repaint below would return early on a
    // locked scene. It is also done after a failure, or the view would stay frozen.
    m_viewModel->setSceneLocked(false);
    // The framebuffers follow any resize that happened while locked.
    QResizeEvent resize(size(), QSize());
    resizeEvent(&resize);
    if (type == ObjectsAdded || type == ObjectsRemoved) {
        // The camera is fitted again only when the set of objects changes, so a change of settings
        // or material keeps the user's view.
        fitSceneInView();
        updateSceneRadius();
    }
    if (type == ObjectsAdded || type == ObjectVisibilityChanged)
        m_viewModel->syncSelectionAfterPreparation();
    seams::updateTessellationEnabled(*m_viewModel);
    if (type == SceneLoaded)
        restoreInitialState();
    update();
    repaint();
}

void SceneRenderingBaseView::updatePointLight(MIRAVEL::mview::Scene& scene)
{
    if (scene.getNumLights() == 0)
        return;
    // The first light is treated as the point light. Its enabled state follows the mode on every
    // preparation, its colour only after a change of illuminant.
    scene.setLightEnabled(0, m_viewModel->getPointLightMode());
    if (!m_illuminantChanged)
        return;
    try {
        // A false result leaves the flag set, so the next preparation tries again.
        if (applyIlluminantToPointLight(scene, m_viewModel->getCIEIlluminant()))
            m_illuminantChanged = false;
    } catch (const std::runtime_error& error) {
        // The light keeps its colour; the next illuminant tries again.
        MIRAVEL_LOG(base::logging::getMiravelLogger(), base::logging::Severity::warning)
            << error.what();
        m_illuminantChanged = false;
    }
}

void SceneRenderingBaseView::updateRenderSettings()
{
    // Point light and environment lighting exclude each other, and spectral calculation is
    // possible only with the point light. Callers run this before startPreparation(), which passes
    // the settings on as they are then.
    MIRAVEL::mview::RenderSettings& settings = *m_renderSettings;
    settings.shadowsEnabled = false;
    settings.reserved0 = 0;
    settings.shLevels = 0;
    if (m_viewModel->getPointLightMode()) {
        settings.environmentLighting = false;
        settings.numEnvironmentLights = 0;
        settings.spectralCalc = m_viewModel->getPseudoSpectralRendering();
    } else {
        settings.environmentLighting = true;
        // The background shows only if no path for environment objects is configured. In point
        // light mode the value stays as it was.
        settings.showEnvironmentBackground
            = m_viewModel->getConfiguration().environmentObjectsPath.empty();
        settings.numEnvironmentLights = 16;
        settings.spectralCalc = false;
    }
    if (settings.spectralCalc) {
        settings.colorMatrix = forRowVectors(lumf::resource::TrichromaticSpace::XYZ().rgbToXyz);
    } else {
        // The white point (1/3, 1/3) is that of equal energy, so RGB (1, 1, 1) maps to equal X, Y
        // and Z.
        const ov::Primaries primaries { ov::Chromaticity { 0.64f, 0.33f },
            ov::Chromaticity { 0.21f, 0.71f }, ov::Chromaticity { 0.15f, 0.06f } };
        settings.colorMatrix = forRowVectors(
            ov::conversion_to_XYZ(primaries, ov::Chromaticity { 1.0f / 3.0f, 1.0f / 3.0f }));
    }
    settings.silhouetteSelection = !isIntelRenderer();
}

void SceneRenderingBaseView::onDelayTimerTimeout()
{
    if (m_viewModel->isSceneLocked())
        setBusy(true);
}

void SceneRenderingBaseView::onSceneLockStateChanged()
{
    const bool locked = m_viewModel->isSceneLocked();
    if (locked) {
        m_delayTimer.setSingleShot(true);
        // Only a lock that lasts longer than 1000 ms shows the view as busy; a shorter one stops
        // the timer first, which spares the user a flicker.
        m_delayTimer.start(1000);
    } else {
        setBusy(false);
        m_delayTimer.stop();
    }
}

void SceneRenderingBaseView::onContextRequested()
{
    makeCurrent();
}

void SceneRenderingBaseView::onToneMappingSettingsChanged()
{
    m_toneMappingChanged = true;
    update();
}

void SceneRenderingBaseView::onSceneAboutToBeSaved()
{
    // The camera goes into the scene data just before saving, where restoreCamera() looks for it
    // later.
    if (const auto sceneData = m_viewModel->getSceneData())
        sceneData->setCamera(currentRendererCamera());
}

void SceneRenderingBaseView::onPointLightModeChanged()
{
    // The settings come first, because startPreparation() hands them to the thread.
    updateRenderSettings();
    startPreparation(SettingsChanged);
}

void SceneRenderingBaseView::onPseudoSpectralRenderingChanged()
{
    updateRenderSettings();
    startPreparation(SettingsChanged);
}

void SceneRenderingBaseView::onCIEIlluminantChanged()
{
    // Set before the call, since startPreparation() reads it through updatePointLight(). If the
    // preparation is put off, the flag waits with it.
    m_illuminantChanged = true;
    startPreparation(EnvironmentChanged);
}

void SceneRenderingBaseView::onAntiAliasingChanged()
{
    // Zero samples means no multisampling. init() caps a count that was set before the context
    // existed.
    const int samples = m_viewModel->getAntiAliasing() ? maximumMultisamples() : 0;
    if (const auto scene = m_viewModel->getSceneWithoutContext())
        scene->setNumMultisamples(samples);
    update();
    startPreparation(SettingsChanged);
}

void SceneRenderingBaseView::onTessellationQualityChanged()
{
    // For 0, 1 and 2 the granularity falls from 30 to 15 to 1, but the contour factor goes 5, 10,
    // 1. Values other than 0 and 2 count as 1.
    switch (m_viewModel->getTessellationQuality()) {
    case 0:
        m_renderSettings->tessGranularity = 30.0f;
        m_renderSettings->tessContourFactor = 5.0f;
        break;
    case 2:
        m_renderSettings->tessGranularity = 1.0f;
        m_renderSettings->tessContourFactor = 1.0f;
        break;
    default:
        m_renderSettings->tessGranularity = 15.0f;
        m_renderSettings->tessContourFactor = 10.0f;
        break;
    }
    updateRenderSettings();
    if (!m_viewModel->isSceneLocked() && m_viewModel->hasScene())
        startPreparation(SettingsChanged);
}

void SceneRenderingBaseView::onShowAxes()
{
    m_showAxes = !m_showAxes;
    update();
}

MIRAVEL::mview::Camera SceneRenderingBaseView::currentRendererCamera() const
{
    MIRAVEL::mview::Camera rendererCamera;
    Basics::toRendererCamera(*camera(), rendererCamera);
    return rendererCamera;
}

void SceneRenderingBaseView::applyRendererCamera(const MIRAVEL::mview::Camera& rendererCamera)
{
    Basics::applyRendererCamera(rendererCamera, *camera());
    // Tells listeners about a field of view that was set by code and not by the user.
    Q_EMIT fieldOfViewChanged(camera()->fieldOfView());
}

void SceneRenderingBaseView::restoreCamera()
{
    const auto sceneData = m_viewModel->getSceneData();
    if (!sceneData) {
        // Without scene data a default-constructed renderer camera is used, and there is nowhere
        // to store it.
        applyRendererCamera(MIRAVEL::mview::Camera());
    } else if (sceneData->getCamera().getViewportWidth() <= 0
        || sceneData->getCamera().getViewportHeight() <= 0) {
        // A stored viewport without width or height marks a camera that was not filled in. The
        // default view replaces it and is stored, so that the scene data matches what is shown.
        const Basics::ExtendedCamera defaultCamera;
        MIRAVEL::mview::Camera defaultView;
        Basics::toRendererCamera(defaultCamera, defaultView);
        applyRendererCamera(defaultView);
        sceneData->setCamera(defaultView);
    } else {
        applyRendererCamera(sceneData->getCamera());
    }
    setPivotPoint({ 0.0f, 0.0f, 0.0f });
}

// Fits in two passes: a rough fit brings the whole box into view, then its projected corners give
// the screen rectangle to zoom to.
void SceneRenderingBaseView::fitSceneInView()
{
    const auto scene = m_viewModel->getSceneWithoutContext();
    if (!scene)
        return;
    const auto [minimum, maximum] = scene->getBoundingBox();
    const qglviewer::Vec low(minimum[0], minimum[1], minimum[2]);
    const qglviewer::Vec high(maximum[0], maximum[1], maximum[2]);
    camera()->fitBoundingBox(low, high);
    // projectedCoordinatesOf() uses the matrices computed last, so without these two calls it
    // would project with the camera from before the fit.
    camera()->computeModelViewMatrix();
    camera()->computeProjectionMatrix();
    // Screen y grows downwards, so top collects the smallest y and bottom the largest. The first
    // corner replaces all four start values.
    double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
    for (int corner = 0; corner < 8; ++corner) {
        // Each bit selects one coordinate: corner 5, binary 101, is (high.x, low.y, high.z).
        const qglviewer::Vec point((corner & 1) ? high.x : low.x, (corner & 2) ? high.y : low.y,
            (corner & 4) ? high.z : low.z);
        const qglviewer::Vec projected = camera()->projectedCoordinatesOf(point);
        left = std::min(left, projected.x);
        right = std::max(right, projected.x);
        top = std::min(top, projected.y);
        bottom = std::max(bottom, projected.y);
    }
    // Adds 15 % on each side: corners from x = 100 to 300 give a margin of 30 and a region from 70
    // to 330.
    const double marginX = 0.15 * (right - left);
    const double marginY = 0.15 * (bottom - top);
    camera()->fitScreenRegion(QRect(QPoint(qRound(left - marginX), qRound(top - marginY)),
        QPoint(qRound(right + marginX), qRound(bottom + marginY))));
}

void SceneRenderingBaseView::centerPivotOnScene()
{
    const auto scene = m_viewModel->getSceneWithoutContext();
    if (!scene)
        return;
    const auto [minimum, maximum] = scene->getBoundingBox();
    setPivotPoint({ (minimum[0] + maximum[0]) / 2, (minimum[1] + maximum[1]) / 2,
        (minimum[2] + maximum[2]) / 2 });
}

void SceneRenderingBaseView::updateSceneRadius()
{
    const auto scene = m_viewModel->getSceneWithoutContext();
    if (!scene)
        return;
    const auto [minimum, maximum] = scene->getBoundingBox();
    const float size
        = std::hypot(maximum[0] - minimum[0], maximum[1] - minimum[1], maximum[2] - minimum[2]);
    // The radius is half the box diagonal but at least 1, so an empty or tiny scene still gives
    // the camera a usable one. A box of 3 by 4 by 12 has diagonal 13 and radius 6.5;
    // setSceneSize() gets the full 13.
    camera()->setSceneRadius(std::max(1.0, static_cast<double>(size) / 2.0));
    m_camera->setSceneSize(size);
}

void SceneRenderingBaseView::setPivotPoint(const Vector3f& point)
{
    camera()->setPivotPoint(qglviewer::Vec(point[0], point[1], point[2]));
}

std::shared_ptr<MIRAVEL::utils::Texture<float>> SceneRenderingBaseView::readFramebufferFloat()
{
    // Framebuffer 0 means that there is no result to read yet. The caller then gets a picture of 0
    // by 0 pixels, not a null pointer.
    const unsigned int source = m_renderBase->getResultFramebuffer();
    if (source == 0 || contextIsWithThePreparation())
        return std::make_shared<MIRAVEL::utils::Texture<float>>(0, 0, 1, 3);
    makeCurrent();
    auto picture = std::make_shared<MIRAVEL::utils::Texture<float>>(readFramebufferRGB32F(
        source, m_renderBase->getWidth(), m_renderBase->getHeight(), defaultFramebufferObject()));
    finishFloatReadback(*picture, renderToLinearSRGB(m_renderSettings->colorMatrix));
    return picture;
}

std::shared_ptr<MIRAVEL::utils::Texture<std::uint8_t>> SceneRenderingBaseView::grabFramebuffer8Bit()
{
    if (contextIsWithThePreparation())
        return std::make_shared<MIRAVEL::utils::Texture<std::uint8_t>>(0, 0, 1, 3);
    // grabFramebuffer() draws a new frame, whereas readFramebufferFloat() reads the result of the
    // last one.
    return imageToTexture8Bit(grabFramebuffer());
}

// A readback makes the context current here; while the preparation thread
// holds it, Qt aborts the program instead. The caller then gets nothing, as
// before the first frame.
bool SceneRenderingBaseView::contextIsWithThePreparation() const
{
    // startPreparation() moves the context to the other thread, so the thread it belongs to tells
    // who holds it.
    return context() && context()->thread() != thread();
}

void SceneRenderingBaseView::drawAxes(float length)
{
    // Colour and transform are those set last, so callers set both first, between beginDrawGL()
    // and endDrawGL().
    m_lineRenderer->geometry().setVertices(axesFigure(length));
    m_lineRenderer->geometry().drawGL();
}

void SceneRenderingBaseView::drawSceneAxes(const MIRAVEL::mview::Camera& frameCamera)
{
    const auto scene = m_viewModel->getSceneWithoutContext();
    if (!scene)
        return;
    MIRAVEL::mview::checkGLError("Before drawSceneAxes()");
    const auto [minimum, maximum] = scene->getBoundingBox();
    const float e = extentOf(minimum, maximum);
    Basics::LineRenderer& lines = *m_lineRenderer;
    lines.beginDrawGL();
    lines.setCamera(frameCamera);

    lines.setColor(QColor(255, 0, 0));
    // The axis lengths differ, so that crosses sharing an origin can be told apart: for e = 10
    // this one is 5 long, the pivot's 4, the scene frame's 8 and the scene transform's 10.
    drawAxes(0.5f * e);
    const qglviewer::Vec pivot = camera()->pivotPoint();
    lines.setColor(QColor(0, 0, 255));
    lines.setTransform(translation4x4(
        { static_cast<float>(pivot.x), static_cast<float>(pivot.y), static_cast<float>(pivot.z) }));
    drawAxes(0.4f * e);
    lines.setColor(QColor(255, 0, 255));
    lines.setTransform(sceneFrameMatrix());
    drawAxes(0.8f * e);
    lines.setColor(QColor(0, 255, 0));
    lines.setTransform(sceneTransform4x4(*scene));
    drawAxes(e);

    // The object transforms come column by column.
    const auto objects = scene->getObjects().getObjects();
    // Objects without geometry have an empty box (minimum above maximum).
    const auto hasGeometry = [](const MIRAVEL::mview::SceneObject& object) {
        const auto& box = object.getBoundingBox();
        // An equal minimum and maximum counts as geometry, so an object that is flat in x is still
        // drawn.
        return box[0][0] <= box[1][0];
    };
    for (const auto& object : objects) {
        if (!hasGeometry(*object))
            continue;
        const auto& box = object->getBoundingBox();
        lines.setColor(QColor(255, 255, 0));
        lines.setTransform(transposed4x4(object->getObjectTransform(*scene)));
        // The extent comes from the object's own box, because the transform set above is applied
        // to the figure as well.
        drawAxes(1.2f * extentOf(box[0], box[1]));
    }
    lines.setColor(QColor(255, 0, 0));
    // Without the reset the scene's box would be drawn with the transform of the last object.
    lines.resetTransform();
    lines.geometry().setVertices(boxFigure(minimum, maximum));
    lines.geometry().drawGL();
    for (const auto& object : objects) {
        if (!hasGeometry(*object))
            continue;
        lines.setColor(QColor(0, 255, 255));
        lines.setTransform(transposed4x4(object->getObjectTransform(*scene)));
        lines.geometry().setVertices(
            boxFigure(object->getBoundingBox()[0], object->getBoundingBox()[1]));
        lines.geometry().drawGL();
    }
    if (m_viewModel->getPointLightMode() && scene->getNumLights() > 0) {
        const auto light = scene->getLightAt(0);
        // Other kinds of light get no line; for a point light it runs from the origin to its
        // position.
        if (dynamic_cast<const MIRAVEL::mview::PointLight*>(light.get())) {
            lines.setColor(QColor(255, 255, 255));
            lines.resetTransform();
            lines.geometry().setVertices(
                { 0.0f, 0.0f, 0.0f, light->position[0], light->position[1], light->position[2] });
            lines.geometry().drawGL();
        }
    }
    lines.endDrawGL();
}

} // namespace Libraries::ViewerLibrary::View::Rendering
