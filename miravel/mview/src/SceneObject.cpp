/*
 * Holds the state shared by scene objects and tells listeners about changes: setters store the
 * value first and then notify, so a listener reads the new state. The GL hooks here do no drawing
 * and merely keep the prepared flag. Placement and texture settings are turned into matrices on
 * request, not stored. The registry at the end maps keys and run-time types to factories, which
 * lets objects be created from a key and named again.
 */
#include "CaseFolding.h"

#include <miravel/mview/GLTexture.h>
#include <miravel/mview/Material.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneObject.h>

#include <cmath>

namespace MIRAVEL::mview {

namespace {

// Row-major, for column vectors, with the angle in radians. A quarter turn takes (1, 0) to (0, 1).
Matrix3f rotationAboutZ(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return { c, -s, 0, s, c, 0, 0, 0, 1 };
}

} // namespace

SceneObject::SceneObject()
    : m_ambientOcclusionTexture(std::make_unique<GLTexture>())
{
    // The set holds a plain pointer, while the unique_ptr keeps ownership for the object's
    // lifetime.
    m_textures.insert(m_ambientOcclusionTexture.get());
}

// Destroying the occlusion texture needs the complete GLTexture type, which is included here.
SceneObject::~SceneObject() = default;

void SceneObject::setName(const std::wstring& name)
{
    if (name == m_name)
        return;
    // Listeners receive the old name, so it is copied before being overwritten. Setting the same
    // name again notifies nobody.
    const std::wstring oldName = m_name;
    m_name = name;
    for (SceneObjectListener* listener : m_listeners)
        listener->nameChanged(*this, oldName);
}

// Creates a plain SceneObject with the copied properties. The material is shared, not duplicated;
// listeners and prepared state are not carried over.
std::shared_ptr<SceneObject> SceneObject::clone() const
{
    auto copy = std::make_shared<SceneObject>();
    copyPropertiesTo(*copy);
    return copy;
}

void SceneObject::setPosition(const std::array<float, 3>& position)
{
    m_position = position;
    notifyTransformChanged();
}

void SceneObject::setRotation(const Matrix3f& rotation)
{
    m_rotation = rotation;
    notifyTransformChanged();
}

void SceneObject::setScale(float scale)
{
    m_scale = scale;
    notifyTransformChanged();
}

void SceneObject::setTextureScale(float textureScale)
{
    m_textureScale = textureScale;
    notifyChanged();
}

void SceneObject::setFlipTexCoords(bool flip)
{
    m_flipTexCoords = flip;
    notifyChanged();
}

void SceneObject::setDoubleSided(bool doubleSided)
{
    m_doubleSided = doubleSided;
    notifyChanged();
}

void SceneObject::setUseMaterialTextureTransform(bool use)
{
    m_useMaterialTextureTransform = use;
    notifyChanged();
}

void SceneObject::setDisplacementOffset(float offset)
{
    m_displacementOffset = offset;
    notifyChanged();
}

void SceneObject::prePrepareGL(const RenderSettings&, Scene&)
{
}

void SceneObject::prepareGL(const RenderSettings&, Scene&)
{
    prepared = true;
}

void SceneObject::releaseGL()
{
    prepared = false;
}

void SceneObject::drawGL(bool)
{
}

void SceneObject::drawGLSorted(const Scene&, const Camera&, bool)
{
    drawGL(false);
}

const SceneObject::BoundingBox& SceneObject::getBoundingBox() const
{
    // The first corner lies above the second, so growing the box by a point yields just that
    // point: for 2, min(3.4e38, 2) and max(-3.4e38, 2) both give 2. It is static because a
    // reference is returned.
    static constexpr BoundingBox kEmpty { { { 3.4028235e38f, 3.4028235e38f, 3.4028235e38f },
        { -3.4028235e38f, -3.4028235e38f, -3.4028235e38f } } };
    return kEmpty;
}

std::array<float, 16> SceneObject::getObjectTransform(const Scene& scene) const
{
    // S · (scale · rotation) and S · position + o, with the scene's rotation
    // S and offset o read from its column-major transform: one lock of the
    // scene per object and frame.
    const std::array<float, 16> placement = scene.getSceneTransform();
    std::array<float, 16> transform {};
    // The scene transform is column-major and m_rotation row-major, hence the different index
    // patterns. The object's scale does not affect its position: with an unrotated scene offset by
    // (0, 0, 1), scale 2 and position (1, 0, 0), the diagonal is 2 and the translation (1, 0, 1).
    for (std::size_t row = 0; row < 3; ++row) {
        for (std::size_t column = 0; column < 3; ++column) {
            float sum = 0.0f;
            for (std::size_t k = 0; k < 3; ++k)
                sum += placement[4 * k + row] * m_rotation[3 * k + column];
            transform[4 * column + row] = m_scale * sum;
        }
        transform[12 + row] = placement[12 + row];
        for (std::size_t k = 0; k < 3; ++k)
            transform[12 + row] += placement[4 * k + row] * m_position[k];
    }
    transform[15] = 1.0f;
    return transform;
}

Matrix3f SceneObject::getTextureTransform() const
{
    // The material's transform replaces the object's own values entirely; without a material the
    // flag has no effect.
    if (m_useMaterialTextureTransform && material)
        return material->getTextureTransform();
    Matrix3f transform = identityMatrix3f();
    // Row-major, with the offset in the last column. Scale 2, flipped, with offset (0.5, 0) takes
    // (0.25, 0.25) to (1, -0.5), before any rotation is multiplied in.
    transform[0] = m_textureScale;
    transform[4] = m_flipTexCoords ? -m_textureScale : m_textureScale;
    transform[2] = m_textureOffset[0];
    transform[5] = m_textureOffset[1];
    if (m_textureRotation != 0.0f)
        transform = multiply(transform, rotationAboutZ(m_textureRotation));
    return transform;
}

// Uses the negated angle, so it undoes the object's own texture rotation. Scale, flip and offset
// are left out, and the material's transform is not consulted.
Matrix3f SceneObject::getTextureRotation() const
{
    return m_textureRotation != 0.0f ? rotationAboutZ(-m_textureRotation) : identityMatrix3f();
}

// Writes the target's members directly, so the target's listeners are not notified. A new property
// has to be added here or clones will lose it.
void SceneObject::copyPropertiesTo(SceneObject& target) const
{
    target.m_name = m_name;
    target.m_textureScale = m_textureScale;
    target.m_textureRotation = m_textureRotation;
    target.m_textureOffset = m_textureOffset;
    target.m_flipTexCoords = m_flipTexCoords;
    target.m_doubleSided = m_doubleSided;
    target.m_useMaterialTextureTransform = m_useMaterialTextureTransform;
    target.castsShadows = castsShadows;
    target.boundsFlag = boundsFlag;
    target.m_rotation = m_rotation;
    target.m_position = m_position;
    target.m_scale = m_scale;
    target.m_displacementOffset = m_displacementOffset;
    target.material = material;
    target.visible = visible;
}

// Listeners get null when the object has no material. The list is walked without a copy, so a
// callback that changes m_listeners changes it under the loop.
void SceneObject::notifyMaterialChanged()
{
    for (SceneObjectListener* listener : m_listeners)
        listener->materialChanged(*this, material.get());
}

void SceneObject::notifyChanged()
{
    for (SceneObjectListener* listener : m_listeners)
        listener->propertiesChanged(*this);
}

void SceneObject::notifyTransformChanged()
{
    for (SceneObjectListener* listener : m_listeners)
        listener->transformChanged(*this);
}

namespace detail {
bool registerTriMeshClass();
}

SceneObjectClassRegistry& SceneObjectClassRegistry::instance()
{
    // Built on first use, so static registrations in other source files can reach it whatever
    // their initialization order.
    static SceneObjectClassRegistry registry;
    // A reference the linker keeps: it pulls in the mesh object's file
    // with its static registration even from a static library.
    static bool (*volatile const keepLinked)() = &detail::registerTriMeshClass;
    (void)keepLinked;
    return registry;
}

void SceneObjectClassRegistry::registerClass(std::string key, std::wstring displayName,
    std::type_index type, std::function<SceneObject*()> factory)
{
    // Inserted at the front, so a later registration with the same key or type is found before the
    // earlier one.
    m_entries.insert(m_entries.begin(),
        Entry { std::move(key), std::move(displayName), type, std::move(factory) });
}

// Both keys are case-folded before the comparison. The factory returns a plain pointer that the
// shared_ptr takes over; an unknown key gives null.
std::shared_ptr<SceneObject> SceneObjectClassRegistry::create(const std::string& key) const
{
    const std::wstring folded = detail::foldCase(key);
    for (const Entry& entry : m_entries)
        if (detail::foldCase(entry.key) == folded)
            return std::shared_ptr<SceneObject>(entry.factory());
    return nullptr;
}

// Compares exact run-time types: an unregistered subclass of a registered class gives an empty
// string.
std::string SceneObjectClassRegistry::nameOf(const SceneObject& object) const
{
    const std::type_index type(typeid(object));
    for (const Entry& entry : m_entries)
        if (entry.type == type)
            return entry.key;
    return {};
}

} // namespace MIRAVEL::mview
