#pragma once

// A real edit view-model (over a real scene control) that holds a loaded
// scene of two 2 x 2 x 2 boxes, "Left" at the origin and "Right" at x = 2,
// for the tests of the settings side panel's pages and lists.

#include "../ViewModel/SceneViewModelTestRig.h"

#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingEditViewModel.h>

#include <ViewerLibrary/Control/ScenesControl.h>

#include <Libraries/Scenes/Descriptor/SceneObjectDescriptor.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>

#include <memory>
#include <vector>

class TwoBoxSceneTest : public ::testing::Test {
protected:
    /// Loads the two boxes into a new view-model whose settings live in
    /// `settingsGroup`; "Left" comes from "/objects/left.obj".
    void loadTwoBoxes(const QString& settingsGroup)
    {
        using namespace ViewModelTesting;
        m_settingsGroup = settingsGroup;
        Libraries::ViewerLibrary::Control::Data::SceneConfiguration configuration;
        configuration.settingsGroup = settingsGroup;
        m_viewModel = std::make_unique<
            Libraries::ViewerLibrary::ViewModel::Rendering::SceneRenderingEditViewModel>(
            &m_control, &m_requests, configuration);
        auto scene = std::make_shared<MIRAVEL::mview::Scene>();
        auto objects = std::make_shared<Libraries::Scenes::Descriptor::SceneObjectDescriptorList>();
        for (const float x : { 0.0f, 2.0f }) {
            auto descriptor
                = std::make_shared<Libraries::Scenes::Descriptor::SceneObjectDescriptor>();
            descriptor->name = x == 0.0f ? L"Left" : L"Right";
            if (x == 0.0f)
                descriptor->filePath = "/objects/left.obj";
            descriptor->sceneObject = box(x, 0.0f, 0.0f);
            scene->addObject(descriptor->sceneObject);
            objects->push_back(descriptor);
        }
        m_descriptors = *objects;
        QSignalSpy loaded(m_viewModel.get(),
            &Libraries::ViewerLibrary::ViewModel::Rendering::SceneRenderingBaseViewModel::
                sceneLoaded);
        EmittingThread([&] {
            m_control.sceneDataLoaded()(sceneData(scene), objects,
                std::make_shared<
                    std::vector<Libraries::Materials::Descriptor::MaterialDescriptorPtr>>());
        });
        ASSERT_TRUE(processEventsUntil([&] { return loaded.count() == 1; }));
    }
    void TearDown() override
    {
        m_viewModel.reset();
        if (!m_settingsGroup.isEmpty())
            QSettings().remove(m_settingsGroup);
    }

    /// Selects the boxes of `indexes` in the view-model's lists.
    void select(std::vector<std::size_t> indexes)
    {
        Libraries::Scenes::Descriptor::SceneObjectDescriptorList chosen;
        for (const std::size_t index : indexes)
            chosen.push_back(m_descriptors[index]);
        m_viewModel->selectObjects(chosen);
    }

    Libraries::ViewerLibrary::Control::ScenesControl m_control;
    ViewModelTesting::RecordedRequests m_requests;
    std::unique_ptr<Libraries::ViewerLibrary::ViewModel::Rendering::SceneRenderingEditViewModel>
        m_viewModel;
    Libraries::Scenes::Descriptor::SceneObjectDescriptorList m_descriptors;

private:
    QString m_settingsGroup;
};
