/*
 * Looks through the scene's objects for a GLSL material that uses tessellation and reports the
 * answer through the view-model's signal. Objects that are null or have another material count as
 * not tessellated.
 */
#include "ViewModelSeams.h"

#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingBaseViewModel.h>

#include <miravel/mview/GLSLMaterial.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneObject.h>

#include <mutex>

namespace Libraries::ViewerLibrary::View::Rendering::seams {

void updateTessellationEnabled(ViewModel::Rendering::SceneRenderingBaseViewModel& viewModel)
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
    // Emitted after the lock's block has ended, so a directly connected slot can lock the scene's
    // mutex itself.
    Q_EMIT viewModel.tessellationEnabled(tessellated);
}

} // namespace Libraries::ViewerLibrary::View::Rendering::seams
