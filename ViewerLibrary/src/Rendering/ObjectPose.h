#pragma once

// The poses of the scene and its objects as the 3D views compute with them.

#include <ViewerLibrary/View/Basics/MatrixHelpers.h>

#include <miravel/mview/Matrix3.h>

#include <array>

namespace MIRAVEL::mview {
class Scene;
class SceneObject;
} // namespace MIRAVEL::mview

namespace Libraries::ViewerLibrary::View::Rendering {

/// The rotation and offset that place the renderer scene's objects in the
/// world.
Matrix3x3f sceneRotation(const MIRAVEL::mview::Scene& scene);
Vector3f sceneOffset(const MIRAVEL::mview::Scene& scene);

Matrix3x3f objectRotation(const MIRAVEL::mview::SceneObject& object);
Vector3f objectPosition(const MIRAVEL::mview::SceneObject& object);
/// p + s * (R * b): where the centre b of the object's own box lies.
Vector3f objectCentre(const MIRAVEL::mview::SceneObject& object);
/// The length of the object's own box diagonal (unscaled).
float objectBoxDiagonal(const MIRAVEL::mview::SceneObject& object);
void setObjectPose(
    MIRAVEL::mview::SceneObject& object, const Matrix3x3f& rotation, const Vector3f& position);

std::array<float, 3> toArray(const Vector3f& v);
/// Row by row, as the renderer keeps rotations.
MIRAVEL::mview::Matrix3f toRendererMatrix(const Matrix3x3f& m);

} // namespace Libraries::ViewerLibrary::View::Rendering
