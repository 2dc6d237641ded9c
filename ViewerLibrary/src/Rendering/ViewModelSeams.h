#pragma once

// The one scene view-model call the 3D views need that the view-model does
// not offer yet: once it does, this becomes a one-line forward (or goes
// away). GUI thread.

namespace Libraries::ViewerLibrary::ViewModel::Rendering {
class SceneRenderingBaseViewModel;
}

namespace Libraries::ViewerLibrary::View::Rendering::seams {

/// Emits the view-model's tessellationEnabled with whether a material of
/// the scene's objects draws tessellated patches; nothing without a scene.
void updateTessellationEnabled(ViewModel::Rendering::SceneRenderingBaseViewModel& viewModel);

} // namespace Libraries::ViewerLibrary::View::Rendering::seams
