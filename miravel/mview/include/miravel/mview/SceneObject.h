#pragma once

#include <miravel/mview/Matrix3.h>

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

namespace MIRAVEL::utils {
class ProgressListener;
}

namespace MIRAVEL::mview {

class Camera;
struct CameraRay;
class GLTexture;
struct SurfacePoint;
class Material;
class Scene;
class SceneObject;
struct RenderSettings;

/// Observer of a scene object; never registered by the renderer itself.
class SceneObjectListener {
public:
    virtual ~SceneObjectListener() = default;
    virtual void materialChanged(SceneObject& object, Material* material) = 0;
    virtual void transformChanged(SceneObject& object) = 0;
    virtual void nameChanged(SceneObject& object, const std::wstring& oldName) = 0;
    virtual void propertiesChanged(SceneObject& object) = 0;
};

/// The base of the scene's objects: the material it is drawn with, its
/// placement (rotation, position, uniform scale), its texture mapping
/// (scale, rotation, offset, flip, or the material's own transform), its
/// face culling, shadow and bounds flags, and the GL textures it owns. The
/// setters tell the listeners. No lock of its own: used under the scene's
/// mutex, GL operations on the GL thread.
class SceneObject {
public:
    SceneObject();
    virtual ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    virtual std::wstring getName() const { return m_name; }
    /// Stores the name and tells the listeners; the current name notifies
    /// nobody.
    virtual void setName(const std::wstring& name);
    /// A new object of the same class with the same geometry and
    /// properties (sharing the material).
    virtual std::shared_ptr<SceneObject> clone() const;

    virtual std::array<float, 3> getPosition() const { return m_position; }
    virtual void setPosition(const std::array<float, 3>& position);
    virtual Matrix3f getRotation() const { return m_rotation; }
    virtual void setRotation(const Matrix3f& rotation);
    virtual float getScale() const { return m_scale; }
    virtual void setScale(float scale);
    virtual float getTextureScale() const { return m_textureScale; }
    virtual void setTextureScale(float textureScale);
    /// Object units per unit of texture coordinate (the mesh computes it).
    virtual float getUnitsPerTexCoord() const { return m_unitsPerTexCoord; }
    virtual bool getFlipTexCoords() const { return m_flipTexCoords; }
    virtual void setFlipTexCoords(bool flip);
    /// Back faces are not culled for a double-sided object.
    virtual bool isDoubleSided() const { return m_doubleSided; }
    virtual void setDoubleSided(bool doubleSided);
    virtual bool getUseMaterialTextureTransform() const { return m_useMaterialTextureTransform; }
    virtual void setUseMaterialTextureTransform(bool use);
    virtual float getDisplacementOffset() const { return m_displacementOffset; }
    virtual void setDisplacementOffset(float offset);

    virtual void prePrepareGL(const RenderSettings& settings, Scene& scene);
    /// Marks the object prepared; subclasses then build their GL objects.
    virtual void prepareGL(const RenderSettings& settings, Scene& scene);
    /// Clears the prepared state; subclasses first free their GL objects.
    virtual void releaseGL();
    /// Draws the object with the program in use; `noPatches` forbids
    /// tessellation patches. Nothing here.
    virtual void drawGL(bool noPatches);
    /// Draws with the triangles sorted by depth in `camera`'s view; the
    /// base draws unsorted.
    virtual void drawGLSorted(const Scene& scene, const Camera& camera, bool ascending);

    /// The nearest hit of a ray given in the scene frame with a parameter
    /// in [tMin, tMax], in the scene frame; `hit` is written only on a hit.
    /// None here (Picking.cpp).
    virtual bool intersect(const CameraRay& ray, SurfacePoint& hit, float tMin, float tMax) const;
    /// Fills position, normal and tangent (object frame) of the surface
    /// point at `point.texCoord`; false when no triangle holds it. None
    /// here.
    virtual bool findSurfacePoint(SurfacePoint& point, bool acceptOutside) const;

    /// The range of the texture coordinates as (u, v, 0); zeros here.
    virtual void getTexCoordBounds(std::array<float, 3>& min, std::array<float, 3>& max) const;
    /// Work before the bake that needs hardly any GL; nothing here.
    virtual void prePrepareAmbientOcclusion(
        const RenderSettings& settings, Scene& scene, utils::ProgressListener* progress);
    /// Frees the baked texture, GL name and host copy.
    virtual void releaseAmbientOcclusion();
    /// Bakes the ambient occlusion at 128 x 128 texels when the settings
    /// ask for a band count above 0 (AmbientOcclusion.cpp); needs the GL
    /// context and the scene's objects prepared.
    virtual void prepareAmbientOcclusion(
        const RenderSettings& settings, Scene& scene, utils::ProgressListener* progress);
    /// The bake at `resolution` x `resolution` texels: per texel the upper
    /// hemisphere's visibility, blocked by every object of the scene, as
    /// `bands`^2 spherical-harmonic coefficients in a half-float array
    /// texture (four per layer). Writes its diagnostic pictures into
    /// "ao_debug" of the working folder.
    void bakeAmbientOcclusion(
        Scene& scene, int bands, int resolution, utils::ProgressListener* progress);
    /// The baked coefficients, never null: registered in getTextures from
    /// construction on, without pixels or GL name until a bake.
    GLTexture* getAmbientOcclusionTexture() const { return m_ambientOcclusionTexture.get(); }

    /// Corners (minimum, maximum) in the object's own frame; empty (minimum
    /// above maximum) without geometry, as here.
    using BoundingBox = std::array<std::array<float, 3>, 2>;
    virtual const BoundingBox& getBoundingBox() const;

    /// Object to world, stored column by column (as GL takes it): the upper
    /// 3 x 3 block scale * rotation, the last column (position, 1).
    std::array<float, 16> getObjectTransform(const Scene& scene) const;
    /// Texture coordinates to texture space (row-major): the material's
    /// transform when asked for and present, else scale (flipped in v),
    /// offset and the texture rotation.
    Matrix3f getTextureTransform() const;
    /// Rotation about z by minus the texture rotation angle.
    Matrix3f getTextureRotation() const;
    float getTextureRotationAngle() const { return m_textureRotation; }
    void setTextureRotationAngle(float radians) { m_textureRotation = radians; }
    std::array<float, 2> getTextureOffset() const { return m_textureOffset; }
    void setTextureOffset(const std::array<float, 2>& offset) { m_textureOffset = offset; }

    /// Copies name, texture mapping, flags, placement, displacement, the
    /// material (shared) and visibility; not the units per texture
    /// coordinate, the textures, the listeners or the prepared state.
    void copyPropertiesTo(SceneObject& target) const;

    /// The scene file's object base block (SceneObjectBlock.cpp), written
    /// in the lowest version that holds the values; classes append their
    /// own block after it.
    virtual void write(std::ostream& stream, utils::ProgressListener* progress);
    virtual void read(std::istream& stream, utils::ProgressListener* progress);
    /// That lowest version, 1 to 4.
    std::uint32_t getBlockVersion() const;

    const std::set<GLTexture*>& getTextures() const { return m_textures; }
    void addListener(SceneObjectListener* listener) { m_listeners.push_back(listener); }
    void notifyMaterialChanged();
    void notifyChanged();

    std::shared_ptr<Material> material;
    bool castsShadows = true;
    /// Counted in the scene's separate bounding box.
    bool boundsFlag = true;
    bool visible = true;
    bool selected = false;
    bool prepared = false;

protected:
    void notifyTransformChanged();

    std::wstring m_name;
    float m_textureScale = 1.0f;
    float m_unitsPerTexCoord = 1.0f;
    float m_textureRotation = 0.0f;
    std::array<float, 2> m_textureOffset { 0.0f, 0.0f };
    bool m_flipTexCoords = false;
    bool m_doubleSided = false;
    bool m_useMaterialTextureTransform = false;
    Matrix3f m_rotation = identityMatrix3f();
    std::array<float, 3> m_position {};
    float m_scale = 1.0f;
    std::set<GLTexture*> m_textures;
    float m_displacementOffset = 0.0f;
    std::vector<SceneObjectListener*> m_listeners;
    /// Never null: the texture lives as long as the object, so that the
    /// pointer in m_textures stays valid across bakes and releases.
    std::unique_ptr<GLTexture> m_ambientOcclusionTexture;
};

/// The process-wide list of object classes that scene files name by key,
/// as the material registry: newest entry first, keys without regard to
/// case. "TriMesh" registers itself at static initialisation.
class SceneObjectClassRegistry {
public:
    struct Entry {
        std::string key;
        std::wstring displayName;
        std::type_index type;
        std::function<SceneObject*()> factory;
    };

    static SceneObjectClassRegistry& instance();
    void registerClass(std::string key, std::wstring displayName, std::type_index type,
        std::function<SceneObject*()> factory);
    std::shared_ptr<SceneObject> create(const std::string& key) const;
    std::string nameOf(const SceneObject& object) const;
    const std::vector<Entry>& getEntries() const { return m_entries; }
    void clear() { m_entries.clear(); }

private:
    std::vector<Entry> m_entries;
};

} // namespace MIRAVEL::mview
