/*
 * Maintains the scene's bounds, its placement, the selection, and the removal of objects and
 * materials. Changing the placement recomputes the bounds, which in turn marks the environment
 * sphere for rebuilding. Removed items leave their collections at once but are held until
 * releaseRemovedItems frees their GL resources. The Scene methods here lock one recursive mutex,
 * so they can call one another while holding it.
 */
#include <miravel/mview/Material.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneObject.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace MIRAVEL::mview {
namespace {

using Bounds = Scene::Bounds;

constexpr float kLargest = std::numeric_limits<float>::max();
// Minimum above maximum marks an empty box. It is also the neutral start for extend: the first
// real box replaces every limit.
constexpr Bounds kEmpty { { { kLargest, kLargest, kLargest },
    { -kLargest, -kLargest, -kLargest } } };

// One inverted axis is enough to count as empty. A flat box or a single point, with minimum equal
// to maximum, is not empty.
bool isEmpty(const Bounds& box)
{
    return box[0][0] > box[1][0] || box[0][1] > box[1][1] || box[0][2] > box[1][2];
}

void extend(Bounds& box, const Bounds& other)
{
    for (std::size_t axis = 0; axis < 3; ++axis) {
        box[0][axis] = std::min(box[0][axis], other[0][axis]);
        box[1][axis] = std::max(box[1][axis], other[1][axis]);
    }
}

/// The box of the object's eight corners in world space.
Bounds worldBox(const SceneObject& object, const Scene& scene)
{
    const SceneObject::BoundingBox& local = object.getBoundingBox();
    // The corners of an empty box are huge values that could overflow when transformed.
    if (isEmpty(local))
        return kEmpty;
    const std::array<float, 16> m = object.getObjectTransform(scene);
    Bounds box = kEmpty;
    // The three bits of corner select minimum or maximum per axis: corner 5 (binary 101) takes the
    // maximum x, minimum y and maximum z. A rotation can make any of the eight corners the
    // outermost one, so two would not do.
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3f p { local[corner & 1 ? 1 : 0][0], local[corner & 2 ? 1 : 0][1],
            local[corner & 4 ? 1 : 0][2] };
        Vec3f q {};
        // Column-major: element (row, column) at 4 column + row.
        for (std::size_t row = 0; row < 3; ++row)
            q[row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row];
        extend(box, { q, q });
    }
    return box;
}

float lengthOf(const Vec3f& v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Characters from 128 up become a question mark, which keeps the messages plain ASCII.
std::string narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

} // namespace

Scene::Bounds Scene::getShadowCasterBounds() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_shadowCasterBounds;
}

Scene::Bounds Scene::getFlaggedBounds() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_flaggedBounds;
}

float Scene::getEnvironmentSphereRadius() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_environmentSphereRadius;
}

// Recomputes the bounds from scratch, so boxes can shrink as well as grow. Objects with an empty
// box are left out, as they have no extent to add.
void Scene::updateBounds()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const auto& objects = m_objects.getObjects();
    // Without objects a fixed unit box and radius keep the values usable.
    if (objects.empty()) {
        const Bounds unit { { { -1, -1, -1 }, { 1, 1, 1 } } };
        m_boundingBoxMin = unit[0];
        m_boundingBoxMax = unit[1];
        m_shadowCasterBounds = m_flaggedBounds = unit;
        m_environmentSphereRadius = 5000.0f;
    } else {
        Bounds all = kEmpty;
        // If no object casts shadows, or none has boundsFlag set, the matching box stays inverted,
        // and that is what its getter returns.
        m_shadowCasterBounds = m_flaggedBounds = kEmpty;
        for (const auto& object : objects) {
            const Bounds box = worldBox(*object, *this);
            if (isEmpty(box))
                continue;
            extend(all, box);
            if (object->castsShadows)
                extend(m_shadowCasterBounds, box);
            if (object->boundsFlag)
                extend(m_flaggedBounds, box);
        }
        m_boundingBoxMin = all[0];
        m_boundingBoxMax = all[1];
        // Distances are taken from the world origin, not from the centre of the box: corners (-1,
        // -2, -2) and (2, 3, 6) have lengths 3 and 7, which gives a radius of 70.
        m_environmentSphereRadius = 10.0f * std::max(lengthOf(all[0]), lengthOf(all[1]));
    }
    // Only marks the sphere; the mesh follows at the next prepareEnvironmentSphere.
    m_environmentSphereDirty = true;
}

Matrix3f Scene::getSceneRotation() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_sceneRotation;
}

Vec3f Scene::getSceneOffset() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_sceneOffset;
}

// Every object moves with the scene: its bounds (and so the environment
// sphere and the shadow volumes) follow.
void Scene::setSceneRotation(const Matrix3f& rotation)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_sceneRotation = rotation;
    // The new rotation must be stored before this call, because updateBounds hands this scene to
    // the objects when it asks for their transforms.
    updateBounds();
}

void Scene::setSceneOffset(const Vec3f& offset)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_sceneOffset = offset;
    updateBounds();
}

// Turns the row-major 3x3 rotation and the offset into a column-major 4x4 matrix: the rotation's
// row 0, column 2 goes from index 2 to index 8, and the offset lands in 12 to 14.
std::array<float, 16> Scene::getSceneTransform() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::array<float, 16> transform {};
    for (std::size_t row = 0; row < 3; ++row) {
        for (std::size_t column = 0; column < 3; ++column)
            transform[4 * column + row] = m_sceneRotation[3 * row + column];
        transform[12 + row] = m_sceneOffset[row];
    }
    transform[15] = 1.0f;
    return transform;
}

void Scene::selectObject(const std::shared_ptr<SceneObject>& object)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!object)
        return;
    // The set and the object's own flag state the same thing and have to change together, here as
    // in deselectObject and clearSelection.
    m_selectedObjects.insert(object);
    object->selected = true;
}

void Scene::deselectObject(const std::shared_ptr<SceneObject>& object)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!object)
        return;
    m_selectedObjects.erase(object);
    object->selected = false;
}

void Scene::clearSelection()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The flags are reset first, since the set is the only record here of which objects carry
    // them.
    for (const auto& object : m_selectedObjects)
        object->selected = false;
    m_selectedObjects.clear();
}

std::vector<std::shared_ptr<SceneObject>> Scene::getSelectedObjects() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Returns a copy, so a caller may select or deselect objects while walking through the result.
    return { m_selectedObjects.begin(), m_selectedObjects.end() };
}

void Scene::removeObject(const std::shared_ptr<SceneObject>& object)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!object)
        return;
    // This shared reference keeps the object alive until releaseRemovedItems, even if the
    // collection held the last other one.
    m_removedObjects.insert(object);
    deselectObject(object);
    m_objects.remove(object);
}

void Scene::removeMaterial(const std::shared_ptr<Material>& material)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!material)
        return;
    m_materials.remove(material);
    m_removedMaterials.insert(material);
}

// Second half of a removal: releases the GL resources of the held items, then drops the
// references, which may destroy them. The order matters, as the release calls need the objects. It
// belongs where the scene's GL context is current. A null messages pointer only turns the text
// off.
void Scene::releaseRemovedItems(std::ostream* messages)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (const auto& object : m_removedObjects) {
        if (messages)
            *messages << "Unpreparing removed object " << narrow(object->getName()) << "\n";
        object->releaseGL();
    }
    m_removedObjects.clear();
    for (const auto& material : m_removedMaterials) {
        if (messages)
            *messages << "Unpreparing removed material " << narrow(material->getName()) << "\n";
        material->unprepareGL();
    }
    m_removedMaterials.clear();
}

} // namespace MIRAVEL::mview
