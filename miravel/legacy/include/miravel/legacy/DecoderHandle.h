#pragma once

#include <miravel/legacy/DecodeWrapper.h>
#include <miravel/legacy/DecoderFactory.h>
#include <miravel/utils/Progress.h>

#include <memory>
#include <string>
#include <vector>

namespace MIRAVEL::legacy::btfdecode {

/// The holder through which a legacy GL material owns and uses one legacy
/// decoder. Construction gives every decoder but the SVBRDF decoder an
/// importance sampler when its metadata holds none: factorised from the car
/// paint's own 2048 x 256 table at rank 6, or from the decoder's average BRDF
/// table of 512 x 256 cells at rank 4. Owns the decoder; not to be shared
/// between threads. The sampler computation throws what the factorisation
/// throws, among them std::runtime_error "Static data assumption violated
/// (Density1D)".
class DecoderHandle final {
public:
    /// Opens the file with the first candidate that reads it, reporting the
    /// loading on [0, 0.9] of `listener`. Null when no candidate reads it;
    /// the listener then receives 1.0.
    static std::unique_ptr<DecoderHandle> open(const std::wstring& path, unsigned loadOption,
        utils::ProgressListener* listener,
        const std::vector<DecoderConstructor>& candidates = legacyDecoderConstructors());

    /// Takes the decoder and attaches a sampler when it needs one. Throws
    /// std::invalid_argument "DecoderHandle needs a decoder" for null.
    explicit DecoderHandle(std::unique_ptr<DecodeWrapper> decoder);

    DecoderHandle(const DecoderHandle&) = delete;
    DecoderHandle& operator=(const DecoderHandle&) = delete;

    /// The decoder's evaluation for a light and a view vector (three floats
    /// each) at `texCoord`, not in its fast mode.
    void evaluate(float* colourOut, float* alphaOut, const float* light, const float* view,
        const float* texCoord) const;
    float widthMM() const { return m_decoder->widthMM(); }
    float heightMM() const { return m_decoder->heightMM(); }
    int numTextures(RenderBackEnd backEnd) const { return m_decoder->numTextures(backEnd); }
    void buildTextures(
        int index, RenderBackEnd backEnd, DecodedTexture& texture, UniformMap& uniforms)
    {
        m_decoder->getTexture(index, backEnd, texture, uniforms);
    }
    void setUniforms(UniformMap& uniforms, RenderBackEnd backEnd)
    {
        m_decoder->setUniforms(uniforms, backEnd);
    }
    std::string shaderCode(RenderBackEnd backEnd) { return m_decoder->shaderCode(backEnd); }

    DecodeWrapper& decoder() noexcept { return *m_decoder; }
    bool isSvbrdf() const noexcept { return m_isSvbrdf; }

private:
    void attachSamplerIfMissing();

    std::unique_ptr<DecodeWrapper> m_decoder;
    bool m_isSvbrdf;
};

} // namespace MIRAVEL::legacy::btfdecode
