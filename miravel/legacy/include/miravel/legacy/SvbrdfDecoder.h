#pragma once

#include <miravel/legacy/BtfHeader.h>
#include <miravel/legacy/DecodeWrapper.h>
#include <miravel/legacy/XmlMetaData.h>
#include <miravel/utils/Texture.h>

#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace MIRAVEL::legacy::common {
template <typename T> class LambertBasedBrdfModel;
} // namespace MIRAVEL::legacy::common

namespace MIRAVEL::legacy::btfdecode {

class SVBRDFShadowModel;

/// The legacy spatially varying BRDF decoder ("!SVBRDFR" files): per texel a
/// normal, a diffuse and a specular colour (one factor each or RGB), the
/// lobe parameters of one analytic model for the whole file and optionally
/// a shadow model's parameters. Evaluates and importance-samples on the
/// processor, and hands the GPU one array texture of the texel floats (plus
/// the shadow tables) with its GLSL body. It samples directions itself, so
/// it never gets a factorised sampler.
///
/// Loaded once; evaluation, sampling and the pdf then only read and may run
/// concurrently. setModel, setXml and setUsePrefilteredEnvMaps must not
/// overlap any other call.
class svbrdf : public DecodeWrapper {
public:
    /// No model (index 22 until a file selects one), no shadow model, no
    /// map level.
    svbrdf();
    ~svbrdf() override;

    bool load(const std::wstring& path, unsigned options, ov::ProgressListener* progress) override;
    unsigned height() const override;
    unsigned width() const override;
    float widthMM() const override;
    float heightMM() const override;
    void renderComponents(int counts[3]) const override;
    common::XmlMetaData& metaData() override { return m_metadata; }
    const std::string& xmlText() const override { return m_header.xml; }
    void setXml(std::string text) override;
    void evaluate(float* colourOut, float* alphaOut, const float* view, const float* light,
        const float* position, bool fast, int coordinateKind) const override;
    /// Throws std::runtime_error "given number of color channels not
    /// supported yet" for a channel count other than 1 or 3.
    void evaluateDirections(float* colourOut, float* alphaOut, const float* view,
        const float* light, const float* position, bool fast) const override;
    const Directions& viewDirections() const override { return m_header.views; }
    const Directions& lightDirections() const override { return m_header.lights; }
    int numTextures(RenderBackEnd backEnd) const override;
    void getTexture(
        int index, RenderBackEnd backEnd, DecodedTexture& texture, UniformMap& uniforms) override;
    void setUniforms(UniformMap& uniforms, RenderBackEnd backEnd) override;
    /// Back end 3 throws std::runtime_error "Error reading <file>!" for a
    /// GLES file that cannot be read.
    std::string shaderCode(RenderBackEnd backEnd) override;
    void reserved() override { }
    float sampleDirection(const float* random, const float* view, const float* position,
        float* directionOut) const override;
    float pdf(const float* view, const float* direction, const float* position) const override;

    /// Reads a whole file from `stream`. Throws std::runtime_error for a file
    /// of another format ("Signature check failed: not a BTF file"), a model
    /// index above 21 ("unsupported BRDF model!"), a channel count other than 1
    /// and 3 ("given number of color channels not supported yet"), a zero
    /// width or height, and a texel block shorter than the file announces.
    void read(std::istream& stream);
    /// Selects the model, the shadow model and the texel layout; drops the
    /// map levels and makes `levels` empty ones. Nothing changes when the
    /// model index and the shadow code are the current ones.
    void setModel(int modelIndex, int shadowCode, int channels, int levels);
    /// Makes map level k ((width >> k) x (height >> k) texels). Throws
    /// std::runtime_error "invalid map level" beyond the level list.
    std::shared_ptr<utils::Texture<float>> createMapLevel(int level);
    /// Off also empties the prefiltered lobe maps.
    void setUsePrefilteredEnvMaps(bool use);
    /// The path the shader file table gives `name`, or the name itself.
    std::string shaderFileName(const std::string& name) const;

    int modelIndex() const { return m_modelIndex; }
    int shadowCode() const { return m_shadowCode; }
    int channels() const { return m_channels; }
    int floatsPerTexel() const { return m_floatsPerTexel; }
    int floatsWithoutShadow() const { return m_floatsWithoutShadow; }
    int mainTextureFloats() const { return m_mainTextureFloats; }
    float normalExaggeration() const { return m_normalExaggeration; }
    const common::LambertBasedBrdfModel<float>* model() const { return m_model.get(); }

private:
    struct TexelColours {
        float diffuse[3];
        float specular[3];
    };
    /// The level-0 texel at (u, v), wrapped and rounded to the nearest texel.
    const float* texelAt(const float* position) const;
    /// The texel's normal with the exaggeration applied.
    void normalOf(const float* texel, float* normal) const;
    TexelColours coloursOf(const float* texel) const;
    /// Everything sampling and the pdf share for one texel.
    struct SamplingTexel {
        float normal[3];
        float width;
        float diffuseProbability;
        float specularProbability;
    };
    bool samplingTexel(const float* position, SamplingTexel& texel) const;
    void mainTexture(RenderBackEnd backEnd, int index, DecodedTexture& texture) const;
    void shadowTexture(DecodedTexture& texture, UniformMap& uniforms) const;
    bool hasLevel0() const { return !m_levels.empty() && m_levels.front(); }

    common::BtfHeader m_header;
    common::XmlMetaData m_metadata;
    std::map<std::string, std::string> m_shaderFiles;
    std::unique_ptr<common::LambertBasedBrdfModel<float>> m_model;
    int m_modelIndex = 22;
    std::unique_ptr<SVBRDFShadowModel> m_shadowModel;
    int m_shadowCode = 0;
    int m_channels = 0;
    int m_floatsPerTexel = 0;
    int m_floatsWithoutShadow = 0;
    int m_mainTextureFloats = 0;
    std::vector<std::shared_ptr<utils::Texture<float>>> m_levels;
    std::vector<std::shared_ptr<utils::Texture<float>>> m_prefilteredLobes;
    bool m_usePrefiltered = false;
    bool m_explicitShadow = false;
    float m_normalExaggeration = 0.0f;
};

} // namespace MIRAVEL::legacy::btfdecode
