#pragma once

#include <ViewerLibrary/View/Basics/MatrixHelpers.h>

#include <memory>

namespace MIRAVEL::mview {
class Scene;
class SceneObject;
struct CameraRay;
} // namespace MIRAVEL::mview

namespace Libraries::ViewerLibrary::View::Rendering {

/// The object a ray meets first and where; no object when it meets none.
struct ScenePick {
    std::shared_ptr<MIRAVEL::mview::SceneObject> object;
    Vector3f point { 0.0f, 0.0f, 0.0f };
};

/// The nearest visible object along `ray` (scene coordinates, unit
/// direction) within `maxDistance`, under the scene's mutex. The views
/// pass 1e10.
ScenePick pickObject(
    const MIRAVEL::mview::Scene& scene, const MIRAVEL::mview::CameraRay& ray, float maxDistance);

} // namespace Libraries::ViewerLibrary::View::Rendering
