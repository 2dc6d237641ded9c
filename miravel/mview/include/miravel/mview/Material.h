#pragma once

#include <miravel/mview/Matrix3.h>

#include <array>
#include <memory>
#include <string>

namespace lumf::resource {
class PreviewImage;
}

namespace MIRAVEL::mview {

class Camera;
class Scene;
class SceneObject;
struct RenderSettings;

/// A renderer material. So far what the program generator and the frame
/// call: its name, displacement, colour transform, tweak colour, the flag
/// that asks for regenerated shader code, and the GL life cycle (prepare,
/// activate around each draw, deactivate, unprepare) on the GL thread.
class Material {
public:
    Material() = default;
    virtual ~Material();
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    virtual std::wstring getName() const { return m_name; }
    void setName(std::wstring name) { m_name = std::move(name); }
    virtual bool hasDisplacement() const { return false; }
    virtual float getDisplacementOffset() const { return 0.0f; }
    /// Adds "#define DISPLACEMENT_MOD_NORMALS" to the displaced stages.
    virtual bool displacementModifiesNormals() const { return true; }
    /// Texture coordinates to the material's texture space (row-major).
    Matrix3f getTextureMatrix() const { return m_textureMatrix; }
    /// Material colours to render space (row vectors).
    virtual Matrix3f getColorTransform(const RenderSettings& settings, const Scene& scene) const;

    virtual void prePrepareGL(const RenderSettings& settings, Scene& scene);
    virtual void prepareGL(const RenderSettings& settings, Scene& scene);
    /// Sets the program up for drawing `object`; `textureUnit` is the next
    /// free texture unit (in/out).
    virtual void activate(
        const SceneObject* object, Scene& scene, const Camera& camera, int& textureUnit);
    virtual void deactivate();
    virtual void unprepareGL();

    /// A preview picture of `widthPixel` x `heightPixel` showing
    /// `widthMm` x `heightMm` of the surface; null when the material cannot
    /// make one (the base cannot).
    virtual std::shared_ptr<lumf::resource::PreviewImage> computePreviewImage(
        int widthPixel, int heightPixel, double widthMm, double heightMm);

    /// Multiplies the material colour in the shader ("v3_tweak_color").
    std::array<float, 3> tweakColor { 1.0f, 1.0f, 1.0f };
    /// Set when the shader code must be regenerated; cleared by prepareGL.
    bool programRebuild = false;

protected:
    Matrix3f m_textureMatrix = identityMatrix3f();

private:
    std::wstring m_name;
};

} // namespace MIRAVEL::mview
