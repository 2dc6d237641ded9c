#pragma once

#include <miravel/legacy/DecodeWrapper.h>
#include <miravel/legacy/DecoderHandle.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace MIRAVEL::mview::test {

/// What a fake legacy decoder serves and what it was asked, shared between
/// the decoders a test makes and the test itself.
struct FakeLegacyState {
    int textureCount = 1;
    /// Texture i is entry i modulo the count; the name gets the index.
    std::vector<legacy::btfdecode::DecodedTexture> textures;
    legacy::btfdecode::UniformMap uniforms;
    /// Declares the environment map as the legacy decoders' code does.
    std::string shaderCode = "#ifdef USE_CUBE_MAP\nuniform samplerCube cubeMap;\n#endif\n"
                             "uniform float f_grey;\nuniform sampler2D tex0;\n"
                             "vec4 shade_btf() { return vec4(f_grey * "
                             "texture(tex0, texCoord.xy).rgb, 1.0); }\n";
    float widthMM = 12.5f;
    float heightMM = 7.25f;
    int textureRequests = 0;
    std::vector<std::wstring> loadedPaths;
    std::string loadedBytes;
};

/// A legacy decoder that reads files starting with "FAKE" and answers from
/// its shared state. Its metadata holds a sampler, so that the decoder
/// holder computes none.
class FakeLegacyDecoder : public legacy::btfdecode::DecodeWrapper {
public:
    explicit FakeLegacyDecoder(std::shared_ptr<FakeLegacyState> state)
        : m_state(std::move(state))
    {
        m_metadata.brdfSampler = std::make_shared<utils::FactorizedBRDFSampler>();
    }

    bool load(const std::wstring& path, unsigned, ov::ProgressListener*) override
    {
        std::ifstream file(std::filesystem::path(path), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        m_state->loadedPaths.push_back(path);
        m_state->loadedBytes = bytes;
        return bytes.rfind("FAKE", 0) == 0;
    }
    unsigned height() const override { return 1; }
    unsigned width() const override { return 1; }
    float widthMM() const override { return m_state->widthMM; }
    float heightMM() const override { return m_state->heightMM; }
    void renderComponents(int counts[3]) const override { counts[0] = counts[1] = counts[2] = 1; }
    legacy::common::XmlMetaData& metaData() override { return m_metadata; }
    const std::string& xmlText() const override { return m_xml; }
    void setXml(std::string text) override { m_xml = std::move(text); }
    void evaluate(float* colourOut, float* alphaOut, const float*, const float*, const float*, bool,
        int) const override
    {
        colourOut[0] = colourOut[1] = colourOut[2] = 0.5f;
        if (alphaOut)
            *alphaOut = 1.0f;
    }
    /// The colour is (view z, light z, u); the alpha 0.75.
    void evaluateDirections(float* colourOut, float* alphaOut, const float* view,
        const float* light, const float* position, bool) const override
    {
        colourOut[0] = view[2];
        colourOut[1] = light[2];
        colourOut[2] = position[0];
        if (alphaOut)
            *alphaOut = 0.75f;
    }
    const Directions& viewDirections() const override { return m_directions; }
    const Directions& lightDirections() const override { return m_directions; }
    int numTextures(legacy::btfdecode::RenderBackEnd) const override
    {
        return m_state->textureCount;
    }
    void getTexture(int index, legacy::btfdecode::RenderBackEnd,
        legacy::btfdecode::DecodedTexture& texture,
        legacy::btfdecode::UniformMap& uniforms) override
    {
        ++m_state->textureRequests;
        if (!m_state->textures.empty()) {
            // Like the real decoders, it leaves the caller's defaults where
            // it has nothing to say (zero).
            const auto& given = m_state->textures[std::size_t(index) % m_state->textures.size()];
            texture.name = given.name;
            texture.halfImages = given.halfImages;
            texture.byteImages = given.byteImages;
            texture.isArray = given.isArray;
            for (const auto& [field, value] : { std::pair { &texture.minFilter, given.minFilter },
                     std::pair { &texture.magFilter, given.magFilter },
                     std::pair { &texture.wrapS, given.wrapS },
                     std::pair { &texture.wrapT, given.wrapT },
                     std::pair { &texture.wrapR, given.wrapR } })
                if (value != 0)
                    *field = value;
        }
        if (texture.name.empty())
            texture.name = "tex" + std::to_string(index);
        uniforms["f_texture" + std::to_string(index)] = float(index);
    }
    void setUniforms(
        legacy::btfdecode::UniformMap& uniforms, legacy::btfdecode::RenderBackEnd) override
    {
        for (const auto& [name, value] : m_state->uniforms)
            uniforms[name] = value;
    }
    std::string shaderCode(legacy::btfdecode::RenderBackEnd) override
    {
        return m_state->shaderCode;
    }
    void reserved() override { }
    float sampleDirection(const float*, const float*, const float*, float*) const override
    {
        return 0.0f;
    }
    float pdf(const float*, const float*, const float*) const override { return 0.0f; }

private:
    std::shared_ptr<FakeLegacyState> m_state;
    legacy::common::XmlMetaData m_metadata;
    std::string m_xml;
    Directions m_directions;
};

/// The candidate list of one fake decoder on `state`.
inline std::vector<std::function<std::unique_ptr<legacy::btfdecode::DecodeWrapper>()>>
fakeCandidates(std::shared_ptr<FakeLegacyState> state)
{
    return { [state]() -> std::unique_ptr<legacy::btfdecode::DecodeWrapper> {
        return std::make_unique<FakeLegacyDecoder>(state);
    } };
}

} // namespace MIRAVEL::mview::test
