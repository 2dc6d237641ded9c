#pragma once

#include <miravel/mview/GLSLMaterial.h>
#include <miravel/mview/GLTexture.h>

#include <miravel/utils/Texture.h>

#include <array>
#include <memory>

namespace MIRAVEL::mview {

class TextureMetaData;

/// Shows a picture as light: the fragment colour is the picture (float,
/// in the material's colour space) times a per-channel scale, raised to
/// 1 / gamma, whatever the lights. Its physical size is the picture's size
/// over its pixels per millimetre. The emission texture keeps its GL name
/// through unprepareGL; the scene releases it with releaseTextures. Used
/// under the scene's mutex or by one thread.
class DiffuseEmitterMaterial : public GLSLMaterial {
public:
    /// A 1 x 1 picture of 0.5 in three channels at 30 pixels per
    /// millimetre; the texture repeats.
    DiffuseEmitterMaterial();
    ~DiffuseEmitterMaterial() override;
    static std::shared_ptr<DiffuseEmitterMaterial> create();

    /// Takes the picture's colour metadata (as emission) and its values as
    /// floats (bytes over 255); a picture without pixels empties the
    /// emission. NaN and infinite values are kept as 0, with a warning in
    /// the global log that counts them. Tells no listener.
    void setEmissionImage(const TextureMetaData& picture);
    const utils::Texture<float>& getEmissionImage() const { return m_emissionImage; }
    GLTexture& getEmissionTexture() { return m_emissionTexture; }
    const GLTexture& getEmissionTexture() const { return m_emissionTexture; }

    /// Added to the texture coordinate (divided by the object's texture
    /// scale when drawn).
    std::array<float, 2> emissionOffset { 0.0f, 0.0f };
    /// The output is raised to 1 / gamma.
    float emissionGamma = 1.0f;
    /// Factor per colour channel; not kept in scene files.
    std::array<float, 3> emissionScale { 1.0f, 1.0f, 1.0f };

    /// Picture pixels per millimetre in x and y; the physical size follows.
    void setPixelsPerMm(const std::array<float, 2>& pixelsPerMm);
    const std::array<float, 2>& getPixelsPerMm() const { return m_pixelsPerMm; }

    std::shared_ptr<Material> clone() const override;
    /// The class block after the base block (DiffuseEmitterMaterialBlock.cpp).
    void write(std::ostream& stream, utils::ProgressListener* progress) override;
    void read(std::istream& stream, utils::ProgressListener* progress, bool skipData,
        int options) override;
    /// Coverage 1; per picture channel lightDirection.z / pi times the
    /// bilinear picture value (wrapped) times the channel's scale (1 past
    /// the third channel); zero for light from below.
    void evaluate(float* colorOut, float* alphaOut, const std::array<float, 3>& viewDirection,
        const std::array<float, 3>& lightDirection, const std::array<float, 2>& texCoord,
        int flags) const override;

    /// Uploads the picture, then builds the program.
    void prepareGL(const RenderSettings& settings, Scene& scene) override;
    /// The program's uniforms without the tweak colour, then
    /// "emit_texture" on the next unit, "v_offset" (the offset over the
    /// object's texture scale), "f_gamma" and "v_scale".
    void activate(
        const SceneObject* object, Scene& scene, const Camera& camera, int& textureUnit) override;
    /// The program only: the texture stays for releaseTextures.
    void unprepareGL() override;

    std::string getFragmentShaderSource(const RenderSettings& settings, Scene* scene) override;

protected:
    /// The CPU value without the scale, which the booth wall leaves out.
    void evaluateEmission(float* colorOut, float* alphaOut,
        const std::array<float, 3>& lightDirection, const std::array<float, 2>& texCoord,
        bool scaled) const;
    /// Copies the emitter's members into `target` (after copyPropertiesTo).
    void copyEmitterTo(DiffuseEmitterMaterial& target) const;
    /// The emitter's part of the block, for the booth wall's block.
    void writeEmitterBlock(std::ostream& stream, utils::ProgressListener* progress);
    void readEmitterBlock(
        std::istream& stream, utils::ProgressListener* progress, bool skipData, int options);

private:
    void updatePhysicalSize();

    utils::Texture<float> m_emissionImage;
    GLTexture m_emissionTexture;
    bool m_hasEmissionImage = true;
    std::array<float, 2> m_pixelsPerMm { 30.0f, 30.0f };
};

/// An emitter for the walls of a light booth: the emission darkened by the
/// global shadow and floored at 0.001 before the gamma, plus the wall's
/// albedo lit by the scene's ambient point lights. The texture is clamped
/// at its edges.
class BoothWallMaterial final : public DiffuseEmitterMaterial {
public:
    BoothWallMaterial();
    ~BoothWallMaterial() override;
    static std::shared_ptr<BoothWallMaterial> create();

    /// The wall's diffuse reflectance for the ambient term; not kept in
    /// scene files.
    std::array<float, 3> wallAlbedo { 0.0f, 0.0f, 0.0f };

    std::shared_ptr<Material> clone() const override;
    /// The emitter's block, then the wall's version.
    void write(std::ostream& stream, utils::ProgressListener* progress) override;
    void read(std::istream& stream, utils::ProgressListener* progress, bool skipData,
        int options) override;
    /// As the emitter's, without the scale.
    void evaluate(float* colorOut, float* alphaOut, const std::array<float, 3>& viewDirection,
        const std::array<float, 3>& lightDirection, const std::array<float, 2>& texCoord,
        int flags) const override;
    /// Under environment lighting that reaches diffuse surfaces, asks the
    /// scene for the diffuse prefiltered environment map.
    void prePrepareGL(const RenderSettings& settings, Scene& scene) override;
    /// The emitter's uniforms, then "env_diffuse" and "env_center_pos" when
    /// the environment reaches diffuse surfaces (the scene's error for a map
    /// it did not prepare passes on), then "albedo".
    void activate(
        const SceneObject* object, Scene& scene, const Camera& camera, int& textureUnit) override;

    std::string getFragmentShaderSource(const RenderSettings& settings, Scene* scene) override;
};

} // namespace MIRAVEL::mview
