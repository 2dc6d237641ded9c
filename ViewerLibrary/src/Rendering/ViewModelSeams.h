#pragma once

// The scene view-model's selection and material-drop calls that the 3D
// views need and the view-model does not offer yet, in one place: once the
// view-model has them, each function here becomes a one-line forward (or
// goes away). GUI thread.

#include <Libraries/Scenes/Descriptor/SceneObjectDescriptor.h>

#include <memory>
#include <vector>

namespace MIRAVEL::mview {
class SceneObject;
}
namespace Libraries::Materials::Descriptor {
class MaterialDescriptor;
using MaterialDescriptorPtr = std::shared_ptr<MaterialDescriptor>;
using MaterialDescriptorListPtr = std::shared_ptr<std::vector<MaterialDescriptorPtr>>;
} // namespace Libraries::Materials::Descriptor
namespace Libraries::ViewerLibrary::ViewModel::Rendering {
class SceneRenderingBaseViewModel;
class SceneRenderingEditViewModel;
} // namespace Libraries::ViewerLibrary::ViewModel::Rendering

namespace Libraries::ViewerLibrary::View::Rendering::seams {

using BaseViewModel = ViewModel::Rendering::SceneRenderingBaseViewModel;

/// The first descriptor of the scene's objects that holds `object`; null
/// when none does or `object` is null.
Libraries::Scenes::Descriptor::SceneObjectDescriptorPtr findObjectDescriptor(
    const BaseViewModel& viewModel, const MIRAVEL::mview::SceneObject* object);
/// False for a protected object in protection mode.
bool isObjectListable(
    const BaseViewModel& viewModel, const Libraries::Scenes::Descriptor::SceneObjectDescriptor& d);
/// Changes the renderer scene's selection and emits objectsSelectionChanged;
/// nothing without a scene.
void selectObject(BaseViewModel& viewModel,
    const std::shared_ptr<MIRAVEL::mview::SceneObject>& object, bool select, bool clearFirst);
void clearSelection(BaseViewModel& viewModel);

/// Applies the object list's selection to the renderer scene after a
/// preparation; the view-model keeps no object list yet, so nothing to do.
void syncSelectionAfterPreparation(BaseViewModel& viewModel);
/// Emits tessellationEnabled with whether a material of the scene's objects
/// draws tessellated patches; nothing without a scene.
void updateTessellationEnabled(BaseViewModel& viewModel);

/// True for a descriptor the scene holds already, or of a material file
/// (origin 1) or held in memory (origin 6).
bool canDropMaterial(const BaseViewModel& viewModel,
    const Libraries::Materials::Descriptor::MaterialDescriptorPtr& descriptor);
/// Loads the dropped materials' files with `object` as their target.
void dropMaterialsOnObject(ViewModel::Rendering::SceneRenderingEditViewModel& viewModel,
    const Libraries::Materials::Descriptor::MaterialDescriptorListPtr& materials,
    MIRAVEL::mview::SceneObject* object);

} // namespace Libraries::ViewerLibrary::View::Rendering::seams
