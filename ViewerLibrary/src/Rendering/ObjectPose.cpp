/*
 * Translates poses between the renderer's plain arrays and the matrix and vector types used for
 * computing. Reading goes through fromRows and writing through toRendererMatrix, which undo each
 * other, so a pose that is read and set again keeps its rotation.
 */
#include "ObjectPose.h"

#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneObject.h>

#include <cmath>

namespace Libraries::ViewerLibrary::View::Rendering {

namespace {

// Element (r, c) comes from index 3 * r + c, so (1, 2) is entry 5. Changing the order here alone
// would transpose the rotation, which for a rotation means turning the other way.
Matrix3x3f fromRows(const MIRAVEL::mview::Matrix3f& rows)
{
    Matrix3x3f rotation;
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            rotation(r, c) = rows[3 * r + c];
    return rotation;
}

} // namespace

Matrix3x3f sceneRotation(const MIRAVEL::mview::Scene& scene)
{
    return fromRows(scene.getSceneRotation());
}

Vector3f sceneOffset(const MIRAVEL::mview::Scene& scene)
{
    const auto o = scene.getSceneOffset();
    return Vector3f { o[0], o[1], o[2] };
}

Matrix3x3f objectRotation(const MIRAVEL::mview::SceneObject& object)
{
    return fromRows(object.getRotation());
}

Vector3f objectPosition(const MIRAVEL::mview::SceneObject& object)
{
    const auto p = object.getPosition();
    return Vector3f { p[0], p[1], p[2] };
}

// A box from (0, 0, 0) to (2, 4, 6) has the centre (1, 2, 3). With scale 2, no rotation and
// position (10, 0, 0) the result is (12, 4, 6). The scene's own rotation and offset are not
// applied.
Vector3f objectCentre(const MIRAVEL::mview::SceneObject& object)
{
    const auto& box = object.getBoundingBox();
    const Vector3f centre { (box[0][0] + box[1][0]) / 2, (box[0][1] + box[1][1]) / 2,
        (box[0][2] + box[1][2]) / 2 };
    return objectPosition(object) + object.getScale() * (objectRotation(object) * centre);
}

// Box sides of 2, 3 and 6 give 7. Callers that need the size in the scene have to multiply by the
// object's scale.
float objectBoxDiagonal(const MIRAVEL::mview::SceneObject& object)
{
    const auto& box = object.getBoundingBox();
    return std::hypot(box[1][0] - box[0][0], box[1][1] - box[0][1], box[1][2] - box[0][2]);
}

// Leaves the object's scale as it is.
void setObjectPose(
    MIRAVEL::mview::SceneObject& object, const Matrix3x3f& rotation, const Vector3f& position)
{
    object.setRotation(toRendererMatrix(rotation));
    object.setPosition(toArray(position));
}

std::array<float, 3> toArray(const Vector3f& v)
{
    return { v[0], v[1], v[2] };
}

MIRAVEL::mview::Matrix3f toRendererMatrix(const Matrix3x3f& m)
{
    MIRAVEL::mview::Matrix3f rows {};
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            rows[3 * r + c] = m(r, c);
    return rows;
}

} // namespace Libraries::ViewerLibrary::View::Rendering
