#pragma once

#include <miravel/mview/GLSLMaterial.h>
#include <miravel/mview/GLTexture.h>

#include <miravel/utils/Texture.h>

#include <ov/image/Half.h>

#include <array>
#include <memory>
#include <vector>

namespace MIRAVEL::mview {

class TextureMetaData;

/// The built-in Lambertian material: a reflectance picture (half floats,
/// linear) over the object's texture coordinates, with an optional height
/// picture for displacement. Lit by the scene's lights; under environment
/// lighting the environment reaches it through the directional lights cut
/// from it. Its physical size is the albedo picture's size over its pixels
/// per millimetre. Used under the scene's mutex or by one thread.
class DiffuseMaterial : public GLSLMaterial {
public:
    /// A 1 x 1 grey albedo of 0.5 at 30 pixels per millimetre.
    DiffuseMaterial();
    ~DiffuseMaterial() override;
    static std::shared_ptr<DiffuseMaterial> create();

    /// One texel with one channel per value, in sRGB with equal-energy
    /// white (reflectance); tells the listeners.
    void setAlbedo(const std::vector<float>& values);
    void setAlbedo(float red, float green, float blue);
    /// The albedo from a loaded picture with its colour metadata (8-bit,
    /// half or float values, those past the half range as ±65504); NaN and
    /// infinite values are kept as 0, with a warning in the global log that
    /// counts them. A filter of 0 leaves that texture filter as it is.
    /// Tells the listeners.
    void setAlbedoImage(const TextureMetaData& picture, int minFilter, int magFilter);
    const utils::Texture<Imath::half>& getAlbedoImage() const { return m_albedoImage; }
    /// Per channel the mean albedo; empty without pixels.
    std::vector<float> getAverageAlbedo() const;
    /// Heights (first channel) over the albedo's texture coordinates; an
    /// empty picture removes the displacement.
    void setDisplacementImage(const utils::Texture<Imath::half>& picture);
    const utils::Texture<Imath::half>& getDisplacementImage() const { return m_displacementImage; }
    /// Picture pixels per millimetre in x and y; a change tells the
    /// listeners of the new physical size.
    void setResolution(float pixelsPerMmX, float pixelsPerMmY);
    const std::array<float, 2>& getResolution() const { return m_pixelsPerMm; }

    std::shared_ptr<Material> clone() const override;
    /// The class block after the base block (DiffuseMaterialBlock.cpp).
    void write(std::ostream& stream, utils::ProgressListener* progress) override;
    void read(std::istream& stream, utils::ProgressListener* progress, bool skipData,
        int options) override;
    bool hasDisplacement() const override;
    /// Coverage 1; per albedo channel lightDirection.z / pi times the
    /// bilinear albedo (wrapped) at the texture coordinate, zero for light
    /// from below.
    void evaluate(float* colorOut, float* alphaOut, const std::array<float, 3>& viewDirection,
        const std::array<float, 3>& lightDirection, const std::array<float, 2>& texCoord,
        int flags) const override;
    std::uint64_t getEvaluatedChannelCount() const override;

    /// Under environment lighting that reaches diffuse surfaces, asks the
    /// scene for the diffuse prefiltered environment map.
    void prePrepareGL(const RenderSettings& settings, Scene& scene) override;
    /// Uploads the pictures, then builds the program.
    void prepareGL(const RenderSettings& settings, Scene& scene) override;
    /// The program's uniforms, then on the next texture units the diffuse
    /// environment map ("env_diffuse", when the program was built for
    /// environment lighting that reaches diffuse surfaces and the map is
    /// uploaded), "albedo_texture" and, with a displacement,
    /// "displacementTex". Passes on the scene's error for a diffuse map it
    /// did not prepare.
    void activate(
        const SceneObject* object, Scene& scene, const Camera& camera, int& textureUnit) override;
    /// The program and both textures' GL names and host copies.
    void unprepareGL() override;

    std::string getFragmentShaderSource(const RenderSettings& settings, Scene* scene) override;

private:
    void updatePhysicalSize();

    utils::Texture<Imath::half> m_albedoImage;
    GLTexture m_albedoTexture;
    bool m_hasAlbedoImage = true;
    utils::Texture<Imath::half> m_displacementImage;
    GLTexture m_displacementTexture;
    bool m_hasDisplacementImage = false;
    std::array<float, 2> m_pixelsPerMm { 30.0f, 30.0f };
};

} // namespace MIRAVEL::mview
