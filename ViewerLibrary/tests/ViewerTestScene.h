#pragma once

// A small lit scene of spheres for the navigation, edit and page tests,
// handed to a view-model the way a loaded scene comes: through the scene
// control's result signal.

#include <Libraries/Scenes/Descriptor/SceneObjectDescriptor.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace MIRAVEL::mview {
class Scene;
class TriangleMeshObject;
} // namespace MIRAVEL::mview
namespace Libraries::ViewerLibrary::Control {
class ScenesControl;
}
namespace Libraries::ViewerLibrary::ViewModel::Rendering {
class SceneRenderingBaseViewModel;
}

struct ViewerTestScene {
    std::shared_ptr<MIRAVEL::mview::Scene> scene;
    /// In scene order: red left (-2, 0, 0), green right (2, 0, 0), blue top
    /// (0, 2, 0), all of radius 0.8; then a protected grey one at (0, -2, 0).
    /// The blue one's mesh lies 0.5 off its own origin along x.
    std::vector<std::shared_ptr<MIRAVEL::mview::TriangleMeshObject>> objects;
    Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr descriptors;
};

/// The view-model adds its white point light as light 0 when it takes the
/// scene.
ViewerTestScene makeViewerTestScene();

/// A sphere of radius 0.8 at `position` (its mesh about its own origin)
/// with a grey diffuse material, ready for picking.
std::shared_ptr<MIRAVEL::mview::TriangleMeshObject> makeTestSphere(
    const std::array<float, 3>& position);

/// Emits the scene control's sceneDataLoaded and waits until the view-model
/// holds the scene.
::testing::AssertionResult installViewerTestScene(
    Libraries::ViewerLibrary::Control::ScenesControl& control,
    Libraries::ViewerLibrary::ViewModel::Rendering::SceneRenderingBaseViewModel& viewModel,
    const ViewerTestScene& testScene);
