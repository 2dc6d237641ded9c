/*
 * Builds a real edit view-model over a real scene control, hands it a scene and material batches
 * through the control's signals, and records what it reports back. A derived fixture calls SetUp,
 * then install once per scene, then deliverMaterials with requests from materialRequest. The test
 * keeps its own pointer to the installed scene, so it can compare the renderer's side with the
 * view-model's lists. Each materialsAdded signal ends up as one entry of m_added, which nothing
 * here clears.
 */
#pragma once

// The edit view-model with an installed scene, for the tests of its lists:
// the scene and the results arrive through the scene control's signals,
// emitted from a test thread as the control thread would.
#include "SceneViewModelTestRig.h"

#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingEditViewModel.h>

#include <ViewerLibrary/Control/ScenesControl.h>

#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>
#include <Libraries/Scenes/Descriptor/SceneObjectDescriptor.h>

#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneObject.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace ViewModelTesting {

class EditViewModelFixture : public ::testing::Test {
protected:
    using MaterialDescriptorPtr = Libraries::Materials::Descriptor::MaterialDescriptorPtr;
    using MaterialList = std::vector<MaterialDescriptorPtr>;
    using ObjectDescriptorPtr = Libraries::Scenes::Descriptor::SceneObjectDescriptorPtr;
    using ObjectList = Libraries::Scenes::Descriptor::SceneObjectDescriptorList;
    using SceneRequest = Libraries::ViewerLibrary::Control::Data::SceneRequest;
    using ViewModel = Libraries::ViewerLibrary::ViewModel::Rendering::SceneRenderingEditViewModel;

    void SetUp() override
    {
        Libraries::ViewerLibrary::Control::Data::SceneConfiguration configuration;
        configuration.settingsGroup = QStringLiteral("EditLists");
        m_viewModel = std::make_unique<ViewModel>(&m_control, &m_requests, configuration);
        // The view-model is also the context object, so the slot runs on its thread and the
        // connection ends with it.
        QObject::connect(m_viewModel.get(), &ViewModel::materialsAdded, m_viewModel.get(),
            [this](const Libraries::Materials::Descriptor::MaterialDescriptorListPtr& materials,
                bool assigned, bool clearPrevious) {
                // Copies the list, so a later change to the shared one cannot alter the record;
                // the descriptors themselves stay shared.
                m_added.push_back({ *materials, assigned, clearPrevious });
            });
    }
    void TearDown() override
    {
        // The view-model goes before its settings group is removed, so anything it might write
        // while being destroyed is removed too.
        m_viewModel.reset();
        QSettings().remove(QStringLiteral("EditLists"));
    }

    /// Installs a scene holding the objects and the descriptors' renderer
    /// materials, as the scene loader hands them over.
    void install(const ObjectList& objects, const MaterialList& materials)
    {
        m_scene = std::make_shared<MIRAVEL::mview::Scene>();
        for (const auto& object : objects)
            m_scene->addObject(object->sceneObject);
        // Only single material descriptors bring a renderer material along; a slot fails the cast
        // and adds nothing to the scene here.
        for (const auto& material : materials)
            if (const auto* single
                = dynamic_cast<const Libraries::Materials::Descriptor::SingleMaterialDescriptor*>(
                    material.get()))
                m_scene->addMaterial(single->getMaterialData());
        // The spy must exist before the emission, or the signal could be missed and the wait below
        // would run out.
        QSignalSpy loaded(m_viewModel.get(), &ViewModel::sceneLoaded);
        EmittingThread([&] {
            m_control.sceneDataLoaded()(sceneData(m_scene), std::make_shared<ObjectList>(objects),
                std::make_shared<MaterialList>(materials));
        });
        // A failed ASSERT leaves only this helper; the calling test carries on after it.
        ASSERT_TRUE(processEventsUntil([&] { return loaded.count() == 1; }));
    }

    /// One batch of a material request, through the control thread's signal.
    void deliverMaterials(
        const MaterialList& batch, int index, const std::shared_ptr<SceneRequest>& request)
    {
        // The index is the position of the batch's first entry within the whole request, null
        // entries included: after a batch of three at 0 the next starts at 3.
        EmittingThread([&] {
            m_control.materialDataLoaded()(std::make_shared<MaterialList>(batch), index, request);
        });
        // Unlike install, this waits for no signal, so a batch that adds nothing can be delivered
        // too.
        QCoreApplication::processEvents();
    }

    // Each call makes a new request, so batches that belong together must share one pointer. The
    // target is not owned and has to outlive the request.
    std::shared_ptr<SceneRequest> materialRequest(std::optional<int> targetIndex = std::nullopt,
        MIRAVEL::mview::SceneObject* target = nullptr, bool assign = false)
    {
        auto request = std::make_shared<SceneRequest>(
            SceneRequest::Materials, Libraries::ViewerLibrary::Control::Data::PathListPtr());
        request->targetIndex = targetIndex;
        request->targetObject = target;
        request->assignToObject = assign;
        return request;
    }

    /// The renderer materials of the scene's collection, in order.
    std::vector<MIRAVEL::mview::Material*> sceneMaterials() const
    {
        std::vector<MIRAVEL::mview::Material*> materials;
        for (const auto& material : m_scene->getMaterials().getMaterials())
            materials.push_back(material.get());
        return materials;
    }

    // The arguments of one materialsAdded signal.
    struct Added {
        MaterialList materials;
        bool assignedToObject = false;
        bool clearPreviousSelection = false;
    };

    // The view-model keeps the addresses of these two, so they are declared before it and
    // destroyed after it.
    Libraries::ViewerLibrary::Control::ScenesControl m_control;
    RecordedRequests m_requests;
    std::unique_ptr<ViewModel> m_viewModel;
    std::shared_ptr<MIRAVEL::mview::Scene> m_scene;
    std::vector<Added> m_added;
};

/// The renderer material a loaded descriptor holds; null for the others.
inline MIRAVEL::mview::Material* materialOf(
    const Libraries::Materials::Descriptor::MaterialDescriptorPtr& descriptor)
{
    // A null descriptor passes through the cast as null. The result is a bare pointer for
    // comparing identities and does not keep the material alive.
    const auto* single
        = dynamic_cast<const Libraries::Materials::Descriptor::SingleMaterialDescriptor*>(
            descriptor.get());
    return single ? single->getMaterialData().get() : nullptr;
}

} // namespace ViewModelTesting
