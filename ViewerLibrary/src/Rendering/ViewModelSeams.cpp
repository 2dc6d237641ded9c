#include "ViewModelSeams.h"

#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingEditViewModel.h>

#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>

#include <miravel/mview/GLSLMaterial.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneObject.h>

#include <mutex>

#include <algorithm>

namespace Libraries::ViewerLibrary::View::Rendering::seams {

Libraries::Scenes::Descriptor::SceneObjectDescriptorPtr findObjectDescriptor(
    const BaseViewModel& viewModel, const MIRAVEL::mview::SceneObject* object)
{
    if (!object)
        return {};
    for (const auto& descriptor : viewModel.getObjectDescriptors())
        if (descriptor && descriptor->sceneObject.get() == object)
            return descriptor;
    return {};
}

bool isObjectListable(
    const BaseViewModel& viewModel, const Libraries::Scenes::Descriptor::SceneObjectDescriptor& d)
{
    return !(viewModel.getProtectionMode() && d.isProtected);
}

void selectObject(BaseViewModel& viewModel,
    const std::shared_ptr<MIRAVEL::mview::SceneObject>& object, bool select, bool clearFirst)
{
    const auto scene = viewModel.getSceneWithoutContext();
    if (!scene)
        return;
    if (clearFirst)
        scene->clearSelection();
    if (select)
        scene->selectObject(object);
    else
        scene->deselectObject(object);
    Q_EMIT viewModel.objectsSelectionChanged();
}

void clearSelection(BaseViewModel& viewModel)
{
    const auto scene = viewModel.getSceneWithoutContext();
    if (!scene)
        return;
    scene->clearSelection();
    Q_EMIT viewModel.objectsSelectionChanged();
}

void syncSelectionAfterPreparation(BaseViewModel&)
{
}

void updateTessellationEnabled(BaseViewModel& viewModel)
{
    const auto scene = viewModel.getSceneWithoutContext();
    if (!scene)
        return;
    bool tessellated = false;
    {
        const std::lock_guard lock(scene->getMutex());
        for (const auto& object : scene->getObjects().getObjects()) {
            const auto* material = object
                ? dynamic_cast<const MIRAVEL::mview::GLSLMaterial*>(object->material.get())
                : nullptr;
            tessellated = tessellated || (material && material->usesTessellation());
        }
    }
    Q_EMIT viewModel.tessellationEnabled(tessellated);
}

bool canDropMaterial(const BaseViewModel& viewModel,
    const Libraries::Materials::Descriptor::MaterialDescriptorPtr& descriptor)
{
    if (!descriptor)
        return false;
    if (descriptor->hasOriginType(1) || descriptor->hasOriginType(6))
        return true;
    const auto& known = viewModel.getMaterialDescriptors();
    return std::any_of(known.begin(), known.end(), [&](const auto& candidate) {
        return candidate && (candidate == descriptor || candidate->equals(descriptor.get()));
    });
}

void dropMaterialsOnObject(ViewModel::Rendering::SceneRenderingEditViewModel& viewModel,
    const Libraries::Materials::Descriptor::MaterialDescriptorListPtr& materials,
    MIRAVEL::mview::SceneObject* object)
{
    auto files = std::make_shared<std::vector<std::shared_ptr<boost::filesystem::path>>>();
    for (const auto& descriptor : *materials) {
        const auto* origin = descriptor
            ? dynamic_cast<const Libraries::Materials::Descriptor::FileOrigin*>(
                descriptor->getOrigin().get())
            : nullptr;
        if (origin)
            files->push_back(std::make_shared<boost::filesystem::path>(origin->getPath().native()));
    }
    if (!files->empty())
        viewModel.loadFiles(files, std::nullopt, object, true);
}

} // namespace Libraries::ViewerLibrary::View::Rendering::seams
