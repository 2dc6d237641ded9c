/*
 * Tests a ray against each visible object of a scene, holding the scene's mutex throughout, and
 * returns the nearest object hit together with the hit point.
 */
#include <ViewerLibrary/View/Rendering/ScenePicking.h>

#include <miravel/mview/Camera.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneObject.h>
#include <miravel/mview/SurfacePoint.h>

#include <mutex>

namespace Libraries::ViewerLibrary::View::Rendering {

ScenePick pickObject(
    const MIRAVEL::mview::Scene& scene, const MIRAVEL::mview::CameraRay& ray, float maxDistance)
{
    const std::lock_guard lock(scene.getMutex());
    // Returned as it is when nothing is hit within maxDistance.
    ScenePick pick;
    float nearest = maxDistance;
    for (const auto& object : scene.getObjects().getObjects()) {
        if (!object || !object->visible)
            continue;
        MIRAVEL::mview::SurfacePoint hit;
        // Each hit narrows the range, so a later hit is always nearer.
        if (object->intersect(ray, hit, 0.0f, nearest)) {
            // With hits at 8, then 5, the second search ends at 8 and the third at 5, so the order
            // of the objects does not matter.
            nearest = hit.t;
            pick.object = object;
            pick.point = Vector3f { hit.position[0], hit.position[1], hit.position[2] };
        }
    }
    return pick;
}

} // namespace Libraries::ViewerLibrary::View::Rendering
