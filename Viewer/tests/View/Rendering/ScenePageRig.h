#pragma once

// The application's scene page as the main view makes it: the rendering
// view over the real rendering view-model and scene control, with a
// materials view-model beside it, shown with the lit test scene of spheres.

#include <Viewer/Control/Materials/MaterialsControl.h>
#include <Viewer/View/Rendering/RenderingView.h>
#include <Viewer/View/Rendering/SceneRenderingView.h>
#include <Viewer/View/Rendering/SceneToolBar.h>
#include <Viewer/ViewModel/Materials/MaterialsViewModel.h>
#include <Viewer/ViewModel/Rendering/RenderingViewModel.h>

#include <ViewerLibrary/Control/ScenesControl.h>

#include "../../../../ViewerLibrary/tests/ViewerTestScene.h"

#include <gtest/gtest.h>

#include <memory>

class ScenePageTest : public ::testing::Test {
protected:
    ScenePageTest();
    ~ScenePageTest() override;

    /// Shows the page, hands it the test scene and waits until the scene is
    /// prepared and unlocked.
    ::testing::AssertionResult showWithScene();
    /// Waits until the scene is unlocked and needs no preparation.
    ::testing::AssertionResult waitUntilPrepared();

    Vistrel::Viewer::View::Rendering::SceneToolBar& toolBar() const
    {
        return *m_page->sceneToolBar();
    }
    Vistrel::Viewer::View::Rendering::SceneRenderingView& view() const
    {
        return *m_page->renderingSceneView();
    }

    Libraries::ViewerLibrary::Control::ScenesControl m_scenesControl;
    Vistrel::Viewer::Control::Materials::MaterialsControl m_materialsControl;
    Vistrel::Viewer::ViewModel::Rendering::RenderingViewModel m_viewModel { &m_scenesControl };
    Vistrel::Viewer::ViewModel::Materials::MaterialsViewModel m_materialsViewModel {
        &m_materialsControl
    };
    std::unique_ptr<Vistrel::Viewer::View::Rendering::RenderingView> m_page;
    ViewerTestScene m_scene;
};
