/*
 * Lets one template put file readers with a common set of members behind the virtual decoder
 * interface, the calls to the reader being resolved at compile time. A successful load fills the
 * reader, and sizes, metadata, evaluation and the renderer's textures, uniforms and shader text
 * are then taken from that same object. Replacing the XML changes this shared state, so sizes
 * queried earlier may no longer hold.
 */
#pragma once

#include <miravel/legacy/BtfReaderBase.h>
#include <miravel/legacy/DecodeWrapper.h>

#include <ov/base/PathText.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <locale>
#include <stdexcept>
#include <string>
#include <utility>

namespace MIRAVEL::legacy::btfdecode {

/// Adapts a factorised reader R (bwf, dfmf, pvf) to the decoder interface:
/// every operation forwards to the reader or reads one of its fields.
template <typename R> class DecoderT final : public DecodeWrapper {
public:
    /// Opens the file in the classic locale and reads it; any standard
    /// exception from the reader makes the result false, the decoder then
    /// only fit for destruction.
    bool load(const std::wstring& path, unsigned options, ov::ProgressListener* progress) override
    {
        try {
            std::ifstream stream(ov::to_path(path), std::ios::binary);
            if (!stream)
                return false;
            // A new stream takes the global locale, so this must come before the read for number
            // parsing not to depend on the program's settings.
            stream.imbue(std::locale::classic());
            // The fraction 1.0 asks the reader to keep all stored components.
            m_reader.read(stream, path, options, progress, 1.0);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    unsigned height() const override { return m_reader.height(); }
    unsigned width() const override { return m_reader.width(); }
    // Uses the reader's current width, so the result follows a changed render size: 400 texels at
    // 0.05 mm give 20 mm.
    float widthMM() const override { return float(width()) * m_reader.metadata.pixelSizeMM[0]; }
    float heightMM() const override { return float(height()) * m_reader.metadata.pixelSizeMM[1]; }
    void renderComponents(int counts[3]) const override { m_reader.renderComponents(counts); }
    common::XmlMetaData& metaData() override { return m_reader.metadata; }
    const std::string& xmlText() const override { return m_reader.header.xml; }
    void setXml(std::string text) override
    {
        // The text is stored first because the parse reads it from the header. The render size
        // comes last, since a reader such as dfmf derives it from the new metadata. Unlike in
        // load, exceptions reach the caller.
        m_reader.header.xml = std::move(text);
        m_reader.metadata.parse(m_reader.header.xml, R::xmlDefaults());
        m_reader.updateRenderSize();
    }
    void evaluate(float* colourOut, float* alphaOut, const float* view, const float* light,
        const float* position, bool fast, int coordinateKind) const override
    {
        m_reader.evaluate(colourOut, alphaOut, view, light, position, fast, coordinateKind);
    }
    void evaluateDirections(float* colourOut, float* alphaOut, const float* view,
        const float* light, const float* position, bool fast) const override
    {
        float viewPoint[2];
        float lightPoint[2];
        parabolicOfVector(view, viewPoint);
        parabolicOfVector(light, lightPoint);
        // The final 1 declares the points parabolic and must match the conversion above; another
        // kind would have them taken as polar angles.
        m_reader.evaluate(colourOut, alphaOut, viewPoint, lightPoint, position, fast, 1);
    }
    // The reference points into the reader's header and must not outlive the decoder.
    const Directions& viewDirections() const override { return m_reader.header.views; }
    const Directions& lightDirections() const override { return m_reader.header.lights; }
    int numTextures(RenderBackEnd backEnd) const override { return m_reader.numTextures(backEnd); }
    void getTexture(
        int index, RenderBackEnd backEnd, DecodedTexture& texture, UniformMap& uniforms) override
    {
        m_reader.getTexture(index, backEnd, texture, uniforms);
    }
    void setUniforms(UniformMap& uniforms, RenderBackEnd backEnd) override
    {
        m_reader.setUniforms(uniforms, backEnd);
    }
    std::string shaderCode(RenderBackEnd backEnd) override { return m_reader.shaderCode(backEnd); }
    void reserved() override { }
    float sampleDirection(const float*, const float*, const float*, float*) const override
    {
        // The output direction stays unwritten, so a caller must not use it when the density is 0.
        return 0.0f;
    }
    float pdf(const float*, const float*, const float*) const override { return 0.0f; }

    /// The reader, for tests and benchmarks.
    const R& reader() const { return m_reader; }

private:
    R m_reader;
};

} // namespace MIRAVEL::legacy::btfdecode
