#pragma once

#include <miravel/mview/Matrix3.h>

#include <array>
#include <memory>

namespace MIRAVEL::mview {

class Material;
class Scene;

/// An object of the scene as the generated programs read it: placement,
/// texture mapping, displacement and the material it is drawn with.
class SceneObject {
public:
    SceneObject() = default;
    virtual ~SceneObject() = default;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    /// 4 x 4 row-major object-to-world matrix: scale, then rotation, then
    /// position.
    std::array<float, 16> getObjectTransform(const Scene& scene) const;
    Matrix3f getTextureTransform() const { return m_textureTransform; }
    /// Rotation about z by minus the texture rotation angle.
    Matrix3f getTangentRotation() const;
    virtual float getWorldScale() const { return m_worldScale; }
    virtual float getTextureScale() const { return m_textureScale; }
    virtual float getDisplacementOffset() const { return m_displacementOffset; }
    /// When set, the program gets identity texture and tangent matrices.
    virtual unsigned char getTextureMappingFlag() const { return m_textureMappingFlag; }
    /// Draws the object with the program in use; `noPatches` forbids
    /// tessellation patches. Nothing here.
    virtual void drawGL(bool noPatches);
    /// A new object of the same class with the same geometry and placement
    /// (not the material).
    virtual std::shared_ptr<SceneObject> clone() const;

    void setTextureScale(float textureScale) { m_textureScale = textureScale; }
    /// Back faces are not culled for a two-sided object.
    void setTwoSided(bool twoSided) { m_twoSided = twoSided; }
    bool isTwoSided() const { return m_twoSided; }

    std::shared_ptr<Material> material;
    bool visible = true;
    bool selected = false;
    std::array<float, 3> position {};
    Matrix3f rotation = identityMatrix3f();
    float scale = 1.0f;

protected:
    Matrix3f m_textureTransform = identityMatrix3f();
    float m_textureRotation = 0.0f;
    float m_worldScale = 1.0f;
    float m_textureScale = 1.0f;
    float m_displacementOffset = 0.0f;
    unsigned char m_textureMappingFlag = 0;
    bool m_twoSided = false;

    /// Copies the placement and texture mapping into `copy`.
    void copyPlacementTo(SceneObject& copy) const;
};

} // namespace MIRAVEL::mview
