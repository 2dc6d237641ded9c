#include <miravel/mview/SceneObject.h>

#include <cmath>

namespace MIRAVEL::mview {

std::array<float, 16> SceneObject::getObjectTransform(const Scene&) const
{
    std::array<float, 16> transform {};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            transform[static_cast<std::size_t>(4 * row + column)]
                = rotation[static_cast<std::size_t>(3 * row + column)] * scale;
        transform[static_cast<std::size_t>(4 * row + 3)] = position[static_cast<std::size_t>(row)];
    }
    transform[15] = 1.0f;
    return transform;
}

void SceneObject::drawGL(bool)
{
}

std::shared_ptr<SceneObject> SceneObject::clone() const
{
    auto copy = std::make_shared<SceneObject>();
    copyPlacementTo(*copy);
    return copy;
}

void SceneObject::copyPlacementTo(SceneObject& copy) const
{
    copy.visible = visible;
    copy.position = position;
    copy.rotation = rotation;
    copy.scale = scale;
    copy.m_textureTransform = m_textureTransform;
    copy.m_textureRotation = m_textureRotation;
    copy.m_worldScale = m_worldScale;
    copy.m_textureScale = m_textureScale;
    copy.m_displacementOffset = m_displacementOffset;
    copy.m_textureMappingFlag = m_textureMappingFlag;
    copy.m_twoSided = m_twoSided;
}

Matrix3f SceneObject::getTangentRotation() const
{
    const float c = std::cos(-m_textureRotation);
    const float s = std::sin(-m_textureRotation);
    return { c, -s, 0, s, c, 0, 0, 0, 1 };
}

} // namespace MIRAVEL::mview
