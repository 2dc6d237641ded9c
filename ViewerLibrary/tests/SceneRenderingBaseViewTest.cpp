// The scene rendering base view shown on the test display: its frames
// without a scene and with a scene the renderer refuses, preparations
// through the view (lock, context hand-off, outcomes on the error screen),
// the render settings that follow the options, the debug axes, the
// readback, and releasing the GL resources during a slow preparation.
#include "ViewerTestTools.h"

#include <ViewerLibrary/View/Basics/ExtendedCamera.h>
#include <ViewerLibrary/View/Basics/Transform4x4.h>
#include <ViewerLibrary/View/Rendering/PreparationThread.h>
#include <ViewerLibrary/View/Rendering/SceneRenderingBaseView.h>
#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingBaseViewModel.h>

#include <ViewerLibrary/Control/ScenesControl.h>

#include <miravel/mview/MultisampleSupport.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneHelpers.h>
#include <miravel/mview/TriangleMeshObject.h>
#include <miravel/utils/Progress.h>

#include <QApplication>
#include <QOpenGLContext>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>

using namespace Libraries::ViewerLibrary::View;
using namespace Libraries::ViewerLibrary::View::Rendering;
using Libraries::Scenes::Descriptor::SceneDataDescriptor;
using Libraries::ViewerLibrary::ViewModel::Rendering::SceneRenderingBaseViewModel;

namespace {

class TestView : public SceneRenderingBaseView {
public:
    using SceneRenderingBaseView::SceneRenderingBaseView;
    Matrix4x4f sceneFrameMatrix() const override { return identity4x4(); }
};

/// A scene whose preparation phases do what the test asks.
class ScriptedScene : public MIRAVEL::mview::Scene {
public:
    std::function<void(MIRAVEL::utils::ProgressListener*)> behaviour;
    std::atomic<int> preparations { 0 };

    /// Preparations run, holding the view's context, until `release` is
    /// set or they are cancelled.
    void holdUntil(const std::atomic<bool>& release)
    {
        behaviour = [&release](MIRAVEL::utils::ProgressListener* progress) {
            while (!release && !progress->wasCanceled())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
    }

    void prePrepareGL(
        const MIRAVEL::mview::RenderSettings&, MIRAVEL::utils::ProgressListener*, bool) override
    {
    }
    void prepareGL(const MIRAVEL::mview::RenderSettings&,
        MIRAVEL::utils::ProgressListener* progress, bool, bool) override
    {
        // As a preparation does: the requested sample count, as far as the
        // context supports it, becomes the one the frames use.
        m_effectiveMultisamples
            = MIRAVEL::mview::getSupportedNumMultisamples(getRequestedMultisamples());
        ++preparations;
        if (behaviour)
            behaviour(progress);
    }
};

class SceneRenderingBaseViewTest : public ::testing::Test {
protected:
    void show()
    {
        m_view = std::make_unique<TestView>(&m_viewModel);
        m_view->resize(320, 240);
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        ASSERT_TRUE(m_view->context() && m_view->context()->isValid());
    }

    /// The view as a child of a window, so that the view alone can hide.
    void showInWindow()
    {
        m_window.resize(400, 300);
        m_view = std::make_unique<TestView>(&m_viewModel, &m_window);
        m_view->resize(320, 240);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        ASSERT_TRUE(m_view->context() && m_view->context()->isValid());
    }

    void SetUp() override { m_threadWarnings = threadAffinityWarnings(); }

    void TearDown() override
    {
        if (m_view)
            m_view->releaseGLResources();
        m_view.reset();
        EXPECT_EQ(threadAffinityWarnings(), m_threadWarnings)
            << "the context was used on a thread it had been handed away from";
    }

    std::shared_ptr<ScriptedScene> installScene()
    {
        auto scene = std::make_shared<ScriptedScene>();
        install(scene);
        return scene;
    }

    /// Through the scene control's result signal, as a loaded scene comes.
    void install(const std::shared_ptr<MIRAVEL::mview::Scene>& scene)
    {
        auto data = std::make_shared<SceneDataDescriptor>();
        data->setScene(scene);
        m_scenesControl.sceneDataLoaded()(data,
            std::make_shared<Libraries::Scenes::Descriptor::SceneObjectDescriptorList>(),
            std::make_shared<
                std::vector<Libraries::Materials::Descriptor::MaterialDescriptorPtr>>());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return m_viewModel.getSceneWithoutContext() == scene; }, 10000));
    }

    bool waitUntilUnlocked()
    {
        // A preparation waiting for a composed frame has not locked the scene yet.
        return QTest::qWaitFor(
            [this] { return !m_viewModel.isSceneLocked() && !m_view->isPreparationPending(); },
            60000);
    }

    /// A scene prepared once in the shown window, whose next preparations
    /// hold the view's context until `release` is set.
    std::shared_ptr<ScriptedScene> preparedSceneHeldUntil(const std::atomic<bool>& release)
    {
        showInWindow();
        auto scene = installScene();
        m_view->startPreparation(SceneLoaded);
        EXPECT_TRUE(waitUntilUnlocked());
        scene->holdUntil(release);
        return scene;
    }

    Libraries::ViewerLibrary::Control::ScenesControl m_scenesControl;
    /// The view never asks for scene work: no request sink.
    SceneRenderingBaseViewModel m_viewModel { &m_scenesControl, nullptr, {} };
    /// Before the view: a child view is gone before its window.
    QWidget m_window;
    std::unique_ptr<TestView> m_view;
    int m_threadWarnings = 0;
};

bool isUniform(const QImage& image, const QColor& colour, int tolerance)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) > tolerance
                || std::abs(c.green() - colour.green()) > tolerance
                || std::abs(c.blue() - colour.blue()) > tolerance)
                return false;
        }
    return true;
}

} // namespace

TEST_F(SceneRenderingBaseViewTest, WithoutSceneDataTheFrameIsPlainGrey)
{
    show();
    const QImage frame = m_view->grabFramebuffer();
    EXPECT_TRUE(isUniform(frame, QColor(53, 53, 53), 1))
        << frame.pixelColor(0, 0).name().toStdString();
    EXPECT_FALSE(m_view->isErrorShown());
    // The 8-bit readback is that frame; the float one has nothing yet.
    const auto shown = m_view->grabFramebuffer8Bit();
    ASSERT_EQ(shown->getWidth(), 320u);
    EXPECT_EQ(shown->getData()[0], 53);
    EXPECT_EQ(m_view->readFramebufferFloat()->getWidth(), 0u);
}

TEST_F(SceneRenderingBaseViewTest, SceneWithoutMultisamplingGivesTheFatalRedScreenOnce)
{
    show();
    QSignalSpy fatal(m_view.get(), &Basics::ExtendedQGLViewer::fatalError);
    // Installed without a preparation: its effective multisample count
    // stays -1.
    const auto scene = installScene();
    ASSERT_EQ(scene->getEffectiveMultisamples(), -1);
    const QImage frame = m_view->grabFramebuffer();
    ASSERT_EQ(fatal.count(), 1);
    EXPECT_EQ(fatal.at(0).at(0).toString(), QStringLiteral("An internal rendering error occured."));
    EXPECT_EQ(frame.pixelColor(300, 200), QColor(128, 0, 0));
    EXPECT_TRUE(matchesReference(QStringLiteral("base-view-multisampling"), frame, 24, 0.002));
    // Later errors change nothing, nor does a new preparation.
    m_view->reportError(QStringLiteral("later"), false, true);
    m_view->startPreparation(SettingsChanged);
    ASSERT_TRUE(waitUntilUnlocked());
    (void)m_view->grabFramebuffer();
    EXPECT_EQ(fatal.count(), 1);
    EXPECT_EQ(m_view->errorText(), QStringLiteral("An internal rendering error occured."));
}

TEST_F(SceneRenderingBaseViewTest, SceneHeldBeforeTheViewIsPreparedOnceItShows)
{
    // The view asks for preparations while it has no context and no
    // window yet, and picks a sample count before it knows the context's
    // maximum.
    const auto scene = installScene();
    m_view = std::make_unique<TestView>(&m_viewModel);
    EXPECT_FALSE(m_viewModel.isSceneLocked());
    m_view->resize(320, 240);
    m_view->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene->preparations.load() > 0; }, 60000));
    ASSERT_TRUE(waitUntilUnlocked());
    EXPECT_EQ(scene->getRequestedMultisamples(), m_view->maximumMultisamples());
    const QImage frame = m_view->grabFramebuffer();
    EXPECT_FALSE(m_view->isErrorShown()) << m_view->errorText().toStdString();
}

TEST_F(SceneRenderingBaseViewTest, PreparationLocksHandsOverTheContextAndSetsTheSamples)
{
    show();
    const auto scene = installScene();
    std::atomic<bool> contextAway { false };
    QOpenGLContext* context = m_view->context();
    scene->behaviour = [&](auto*) { contextAway = context->thread() != qApp->thread(); };
    QSignalSpy status(m_view.get(), &SceneRenderingBaseView::preparationStatusChanged);
    m_view->startPreparation(SceneLoaded);
    EXPECT_TRUE(m_viewModel.isSceneLocked());
    // Nothing more is started while locked.
    m_view->startPreparation(SettingsChanged);
    ASSERT_TRUE(waitUntilUnlocked());
    EXPECT_TRUE(contextAway);
    EXPECT_EQ(scene->preparations.load(), 1);
    EXPECT_EQ(m_view->context()->thread(), qApp->thread());
    EXPECT_EQ(scene->getRequestedMultisamples(), m_view->maximumMultisamples());
    EXPECT_LE(m_view->maximumMultisamples(), 8);
    QTRY_COMPARE(status.count(), 2);

    m_viewModel.setAntiAliasing(false);
    ASSERT_TRUE(waitUntilUnlocked());
    EXPECT_EQ(scene->getRequestedMultisamples(), 0);
    EXPECT_EQ(scene->preparations.load(), 2);
}

TEST_F(SceneRenderingBaseViewTest, FailedPreparationShowsTheDetailedScreenUntilTheNext)
{
    show();
    const auto scene = installScene();
    m_view->startPreparation(SceneLoaded);
    ASSERT_TRUE(waitUntilUnlocked());
    struct Case {
        const char* name;
        std::function<void(MIRAVEL::utils::ProgressListener*)> behaviour;
        bool errorScreen;
    };
    const Case cases[] = {
        { "prepared with errors",
            [](auto*) {
                throw MIRAVEL::mview::PreparedWithErrors("Some scene objects cannot be rendered");
            },
            false },
        { "failed", [](auto*) { throw std::runtime_error("Cannot link shader program: x"); },
            true },
        { "prepared again", nullptr, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->behaviour = c.behaviour;
        m_view->startPreparation(MaterialsUpdated);
        ASSERT_TRUE(waitUntilUnlocked());
        EXPECT_EQ(m_view->isErrorShown(), c.errorScreen);
        EXPECT_FALSE(m_view->isFatalError());
    }
}

TEST_F(SceneRenderingBaseViewTest, RenderSettingsFollowTheOptions)
{
    show();
    const MIRAVEL::mview::RenderSettings& settings = m_view->renderSettings();
    const auto whiteOf = [&settings] {
        // Row vector (1, 1, 1) times the matrix.
        std::array<float, 3> white {};
        for (std::size_t c = 0; c < 3; ++c)
            white[c] = settings.colorMatrix[c] + settings.colorMatrix[3 + c]
                + settings.colorMatrix[6 + c];
        return white;
    };
    EXPECT_EQ(settings.numEnvironmentLights, 16);
    EXPECT_TRUE(settings.environmentLighting);
    EXPECT_FALSE(settings.shadowsEnabled);
    EXPECT_TRUE(settings.silhouetteSelection) << "llvmpipe is no Intel renderer";
    // The wide-gamut space with the equal-energy white: white is (1, 1, 1).
    for (const float v : whiteOf())
        EXPECT_NEAR(v, 1.0f, 1e-5f);
    // Red (row 0 for row vectors) lies at its primary (0.64, 0.33).
    const float redSum
        = settings.colorMatrix[0] + settings.colorMatrix[1] + settings.colorMatrix[2];
    EXPECT_NEAR(settings.colorMatrix[0] / redSum, 0.64f, 1e-5f);
    EXPECT_NEAR(settings.colorMatrix[1] / redSum, 0.33f, 1e-5f);

    m_viewModel.setPseudoSpectralRendering(true);
    EXPECT_FALSE(settings.spectralCalc) << "only with the point light";
    m_viewModel.setPointLightMode(true);
    EXPECT_EQ(settings.numEnvironmentLights, 0);
    EXPECT_FALSE(settings.environmentLighting);
    EXPECT_TRUE(settings.spectralCalc);
    EXPECT_EQ(settings.colorMatrix, MIRAVEL::mview::identityMatrix3f());
    m_viewModel.setPointLightMode(false);
    EXPECT_EQ(settings.numEnvironmentLights, 16);
    EXPECT_FALSE(settings.spectralCalc);

    const std::tuple<int, float, float> tessellation[]
        = { { 0, 30.0f, 5.0f }, { 2, 1.0f, 1.0f }, { 1, 15.0f, 10.0f }, { 7, 15.0f, 10.0f } };
    for (const auto& [quality, granularity, contour] : tessellation) {
        m_viewModel.setTessellationQuality(quality);
        EXPECT_EQ(settings.tessGranularity, granularity) << quality;
        EXPECT_EQ(settings.tessContourFactor, contour) << quality;
    }
}

TEST_F(SceneRenderingBaseViewTest, ShortcutTogglesTheAxes)
{
    show();
    // Activated inside the application only: the shared test display's
    // focus is left alone.
    QApplication::setActiveWindow(m_view.get());
    m_view->setFocus();
    ASSERT_TRUE(m_view->hasFocus());
    EXPECT_FALSE(m_view->isShowingAxes());
    QTest::keyClick(m_view.get(), Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(m_view->isShowingAxes());
    QTest::keyClick(m_view.get(), Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(m_view->isShowingAxes());
    // Without the focus in the view's window nothing happens.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QTest::keyClick(m_view.get(), Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(m_view->isShowingAxes());
}

TEST_F(SceneRenderingBaseViewTest, SavedSceneKeepsTheCurrentView)
{
    show();
    installScene();
    m_view->camera()->setPosition(qglviewer::Vec(1.0, 2.0, 30.0));
    m_viewModel.sceneAboutToBeSaved();
    const auto data = m_viewModel.getSceneData();
    EXPECT_FLOAT_EQ(data->getCamera().position[2], 30.0f);
    EXPECT_GT(data->getCamera().getViewportWidth(), 0);
}

TEST_F(SceneRenderingBaseViewTest, RestoredCameraComesFromTheSceneOrIsWrittenBack)
{
    show();
    installScene();
    const auto data = m_viewModel.getSceneData();
    QSignalSpy fieldOfView(m_view.get(), &SceneRenderingBaseView::fieldOfViewChanged);
    // Never stored: the library's default view, kept in the scene data.
    m_view->camera()->setPivotPoint(qglviewer::Vec(1.0, 1.0, 1.0));
    m_view->restoreCamera();
    const Basics::ExtendedCamera library;
    EXPECT_GT(data->getCamera().getViewportWidth(), 0);
    EXPECT_NEAR((m_view->camera()->position() - library.position()).norm(), 0.0, 1e-5);
    EXPECT_EQ(m_view->camera()->pivotPoint().norm(), 0.0);
    ASSERT_EQ(fieldOfView.count(), 1);
    EXPECT_NEAR(fieldOfView.at(0).at(0).toDouble(), library.fieldOfView(), 1e-6);
    // Stored: taken over.
    data->getCamera().position = { 0.0f, 0.0f, 12.0f };
    data->getCamera().verticalFov = 0.6f;
    m_view->restoreCamera();
    EXPECT_NEAR(m_view->camera()->position().z, 12.0, 1e-5);
    EXPECT_NEAR(m_view->camera()->fieldOfView(), 0.6, 1e-6);
}

TEST_F(SceneRenderingBaseViewTest, ReleaseDuringASlowPreparationWaitsForTheThread)
{
    show();
    const auto scene = installScene();
    std::atomic<bool> started { false };
    scene->behaviour = [&](MIRAVEL::utils::ProgressListener* progress) {
        started = true;
        while (!progress->wasCanceled())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        throw std::runtime_error("canceled");
    };
    m_view->startPreparation(ObjectsAdded);
    while (!started)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_view->releaseGLResources();
    EXPECT_TRUE(m_view->preparationThread().isFinished());
    EXPECT_EQ(m_view->context()->thread(), qApp->thread());
    // The completion still arrives, and the view goes away cleanly.
    ASSERT_TRUE(waitUntilUnlocked());
    m_view.reset();
}

TEST_F(SceneRenderingBaseViewTest, UncomposedFrameKeepsTheContextHereUntilTheWindowComposes)
{
    // Qt makes the view's context current on the GUI thread when the window
    // next composes after a frame; with the context on the preparation
    // thread the program aborts ("Cannot make QOpenGLContext current in a
    // different thread").
    std::atomic<bool> release { false };
    const auto scene = preparedSceneHeldUntil(release);
    struct Case {
        const char* name;
        /// Draws a frame the window does not compose and asks for a
        /// preparation.
        std::function<void(TestView&, QWidget&)> askUncomposed;
        /// What lets the window compose again.
        std::function<void(TestView&, QWidget&)> restore;
    };
    const auto prepare = [](TestView& view) { view.startPreparation(MaterialsUpdated); };
    const Case cases[] = {
        { "a grab of the hidden view",
            [&prepare](TestView& view, QWidget&) {
                view.hide();
                (void)view.grabFramebuffer();
                prepare(view);
            },
            [](TestView& view, QWidget&) { view.show(); } },
        { "a grab while the window's updates are off",
            [&prepare](TestView& view, QWidget& window) {
                window.setUpdatesEnabled(false);
                (void)view.grabFramebuffer();
                prepare(view);
            },
            [](TestView&, QWidget& window) { window.setUpdatesEnabled(true); } },
        { "asked for while a frame is drawn",
            [&prepare](TestView& view, QWidget&) {
                bool once = true;
                const auto connection = QObject::connect(
                    &view, &QGLViewer::drawNeeded, &view, [&view, &once, &prepare] {
                        if (std::exchange(once, false))
                            prepare(view);
                    });
                view.update();
                EXPECT_TRUE(QTest::qWaitFor([&once] { return !once; }, 10000));
                QObject::disconnect(connection);
            },
            [](TestView&, QWidget&) {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = scene->preparations.load();
        release = false;
        c.askUncomposed(*m_view, m_window);
        c.restore(*m_view, m_window);
        ASSERT_TRUE(QTest::qWaitFor([&] { return scene->preparations.load() > before; }, 60000));
        // The window composes while the preparation thread holds the context.
        m_window.repaint();
        QCoreApplication::processEvents();
        release = true;
        ASSERT_TRUE(waitUntilUnlocked());
        EXPECT_EQ(scene->preparations.load(), before + 1);
        EXPECT_EQ(m_view->context()->thread(), qApp->thread());
        EXPECT_FALSE(m_view->isErrorShown()) << m_view->errorText().toStdString();
    }
}

TEST_F(SceneRenderingBaseViewTest, ScreenshotsWhileAPreparationHoldsTheContextAreEmpty)
{
    // A readback makes the context current on the GUI thread: with the
    // context on the preparation thread, Qt would abort the program.
    std::atomic<bool> release { false };
    const auto scene = preparedSceneHeldUntil(release);
    const int before = scene->preparations.load();
    m_view->startPreparation(MaterialsUpdated);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene->preparations.load() > before; }, 60000));
    EXPECT_EQ(m_view->readFramebufferFloat()->getWidth(), 0u);
    EXPECT_EQ(m_view->grabFramebuffer8Bit()->getWidth(), 0u);
    release = true;
    ASSERT_TRUE(waitUntilUnlocked());
    EXPECT_GT(m_view->readFramebufferFloat()->getWidth(), 0u);
    EXPECT_GT(m_view->grabFramebuffer8Bit()->getWidth(), 0u);
}

namespace {

/// A square of side 2 about the origin in the z = 0 plane.
std::shared_ptr<MIRAVEL::mview::TriangleMeshObject> square()
{
    return std::make_shared<MIRAVEL::mview::TriangleMeshObject>(
        std::vector<float> { -1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0 },
        std::vector<std::uint32_t> { 0, 1, 2, 0, 2, 3 });
}

int countPixels(const QImage& image, const std::function<bool(const QColor&)>& test)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += test(image.pixelColor(x, y));
    return count;
}

} // namespace

TEST_F(SceneRenderingBaseViewTest, PreparedSceneIsDrawnWithItsAxesAndReadBack)
{
    show();
    auto scene = std::make_shared<MIRAVEL::mview::Scene>();
    scene->addObject(square());
    install(scene);
    m_view->startPreparation(SceneLoaded);
    ASSERT_TRUE(waitUntilUnlocked());
    ASSERT_FALSE(m_view->isErrorShown()) << m_view->errorText().toStdString();

    const QImage plain = m_view->grabFramebuffer();
    ASSERT_FALSE(m_view->isErrorShown()) << m_view->errorText().toStdString();
    // Smoothed lines cover their pixels partly, and lines drawn over each
    // other blend: the object's axes lie on the scene's red ones, and its box
    // on the scene's red box, which has the same extent.
    const auto yellow
        = [](const QColor& c) { return c.red() > 80 && c.green() > 80 && c.blue() < 60; };
    const auto cyan = [](const QColor& c) { return c.green() > 80 && c.blue() > 80; };
    EXPECT_EQ(countPixels(plain, yellow), 0);

    m_view->onShowAxes();
    const QImage withAxes = m_view->grabFramebuffer();
    ASSERT_FALSE(m_view->isErrorShown()) << m_view->errorText().toStdString();
    EXPECT_GT(countPixels(withAxes, yellow), 10) << "the object's axes";
    EXPECT_GT(countPixels(withAxes, cyan), 10) << "the object's box";
    EXPECT_TRUE(matchesReference(QStringLiteral("base-view-axes"), withAxes, 24, 0.01));

    // The float frame is the HDR result of the view's size: the unlit
    // scene without the overlay, which is drawn after tone mapping.
    const auto frame = m_view->readFramebufferFloat();
    ASSERT_EQ(frame->getWidth(), static_cast<std::uint64_t>(m_view->deviceSize().width()));
    ASSERT_EQ(frame->getHeight(), static_cast<std::uint64_t>(m_view->deviceSize().height()));
    ASSERT_EQ(frame->getChannels(), 3u);
    EXPECT_TRUE(frame->isUniform(0.0f));
    EXPECT_EQ(frame->getData()[0], 0.0f);
}
