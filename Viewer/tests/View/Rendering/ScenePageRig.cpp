/*
 * Builds the scene page that the tests drive, brings it to a known state and takes it down. The
 * settings are cleared before the page is made, because its options start from them. showWithScene
 * exposes the page, installs a fresh scene and ends in waitUntilPrepared, which tests also call
 * after later changes.
 */
#include "ScenePageRig.h"

#include <miravel/mview/MaterialClassRegistry.h>
#include <miravel/mview/Scene.h>

#include <QSettings>
#include <QTest>

ScenePageTest::ScenePageTest()
{
    MIRAVEL::mview::registerMaterialClasses();
    QSettings().clear();
    m_viewModel.setPointLightMode(true);
    m_viewModel.setPseudoSpectralRendering(false);
    m_page = std::make_unique<Vistrel::Viewer::View::Rendering::RenderingView>(
        &m_viewModel, &m_materialsViewModel);
    m_page->resize(900, 480);
}

ScenePageTest::~ScenePageTest()
{
    // GL resources go first, while the page still exists, and the controls stop only after the
    // page is gone.
    m_page->releaseGLResources();
    m_page.reset();
    m_scenesControl.stop();
    m_materialsControl.stop();
}

::testing::AssertionResult ScenePageTest::showWithScene()
{
    m_page->show();
    if (!QTest::qWaitForWindowExposed(m_page.get()))
        return ::testing::AssertionFailure() << "the page was never exposed";
    m_scene = makeViewerTestScene();
    if (auto result = installViewerTestScene(m_scenesControl, m_viewModel, m_scene); !result)
        return result;
    return waitUntilPrepared();
}

::testing::AssertionResult ScenePageTest::waitUntilPrepared()
{
    if (!QTest::qWaitFor(
            [this] {
                // The scene can still be null early on, so it is tested before it is asked whether
                // it needs preparation.
                const auto scene = m_viewModel.getSceneWithoutContext();
                return scene && !m_viewModel.isSceneLocked() && !scene->needsPreparation();
            },
            60000))
        return ::testing::AssertionFailure() << "the scene was never prepared";
    return ::testing::AssertionSuccess();
}
