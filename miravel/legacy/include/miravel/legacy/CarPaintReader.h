#pragma once

#include <miravel/carpaint/CarPaintModel.h>
#include <miravel/legacy/DecodeWrapper.h>
#include <miravel/legacy/DecoderKinds.h>
#include <miravel/legacy/DecoderT.h>
#include <miravel/legacy/XmlMetaData.h>

#include <iosfwd>
#include <string>

namespace MIRAVEL::utils {
class ProgressListener;
struct FloatTable;
} // namespace MIRAVEL::utils

namespace MIRAVEL::legacy::btfdecode {

/// The legacy car-paint reader ("CPAC" chunk files): a Cook-Torrance base
/// under a clear coat, a colour table over half-vector angles and a flake
/// BTF. Evaluates the paint on the processor and gives the renderer four
/// textures, their uniforms and the GLSL code. The paint arithmetic is the
/// first car-paint generation's (MIRAVEL::carpaint); this class adds the
/// legacy file, the overrides of its "EDIT" chunk, the hue rotation and the
/// renderer's parts.
///
/// Read and prepared once; evaluation then only reads and may run
/// concurrently. Reading, preparing, textures and uniforms must not overlap
/// any other call.
class cpa {
public:
    /// Reads the chunk file (no flakes when bit 0 of `options` is set),
    /// parses its metadata and prepares the paint. The reading takes 0 to
    /// 0.8 of `progress` ("Reading "), the preparing the rest ("Preparing ").
    /// Throws the chunk reader's errors.
    void read(std::istream& stream, unsigned options, ov::ProgressListener* progress);
    /// Prepares the colour table and the flakes, applies the overrides and
    /// computes the light sigma. An override that is not a float throws
    /// boost::bad_get.
    void prepare(utils::ProgressListener* progress);

    /// Mode 1: the pairs are parabolic points, mode 2 polar angles; any
    /// other mode evaluates two zero vectors, which is black.
    void evaluate(float* colourOut, float* alphaOut, const float* first, const float* second,
        const float* position, int mode) const;
    /// Three colour values; alpha 1. Black when the view or the light is
    /// within 0.1 degrees of the horizon.
    void evaluateDirections(float* colourOut, float* alphaOut, const float* view,
        const float* light, const float* position) const;
    /// The base BRDF without flakes, times the BRDF scale, one value per
    /// colour-table channel; with `colour` (three channels) that colour
    /// replaces the table's, weighted by the table colour's luminance.
    void evaluateBaseBrdf(
        float* valuesOut, const float* view, const float* light, const float* colour) const;
    void buildSamplerTable(utils::FloatTable& table, int nThetaOut, int nPhiOut, int nThetaIn,
        int nPhiIn, bool halfVector) const;

    /// Throws std::runtime_error "Not implemented yet" for a back end above 5.
    void setUniforms(UniformMap& uniforms, RenderBackEnd backEnd) const;
    /// Throws std::runtime_error "RENDER_CGFX not supported" (back end 0),
    /// "RENDER_WEBGL not supported" (2) and "Not implemented yet" (3 and above).
    std::string shaderCode(RenderBackEnd backEnd) const;
    int numTextures(RenderBackEnd backEnd) const;
    /// 0 "BRDFcolors", 1 "BTFpatches", 2 "BTFsynth", 3
    /// "BTFLightIndicesAndWeights"; back end 0 appends "Sampler" to the name.
    /// Throws std::out_of_range for another index.
    void getTexture(
        int index, RenderBackEnd backEnd, DecodedTexture& texture, UniformMap& uniforms) const;

    unsigned width() const { return unsigned(m_paint.m_flakes.m_synthWidth); }
    unsigned height() const { return unsigned(m_paint.m_flakes.m_synthHeight); }
    /// The flakes' view and light points (parabolic coordinates).
    const DecodeWrapper::Directions& viewDirections() const { return m_viewPoints; }
    const DecodeWrapper::Directions& lightDirections() const { return m_lightPoints; }
    int channels() const;

    /// The metadata defaults of car-paint files: the pixel size 0.05615234375
    /// mm, no Phong exponent, render quality 0.
    static common::XmlMetaDataDefaults xmlDefaults();

    common::XmlMetaData metadata;
    std::string xml;

    const carpaint::CarPaintData& paint() const { return m_paint; }
    carpaint::CarPaintData& paint() { return m_paint; }
    const carpaint::CarPaintBase& settings() const { return m_settings; }
    carpaint::CarPaintBase& settings() { return m_settings; }

private:
    void lightInterpolationTexture(RenderBackEnd backEnd, DecodedTexture& texture) const;

    carpaint::CarPaintData m_paint;
    carpaint::CarPaintBase m_settings;
    DecodeWrapper::Directions m_viewPoints;
    DecodeWrapper::Directions m_lightPoints;
};

/// The car-paint decoder: the decoder interface over a `cpa`, and the
/// sampler table the handle asks car paints for.
template <> class DecoderT<cpa> final : public CarPaintDecoder {
public:
    bool load(const std::wstring& path, unsigned options, ov::ProgressListener* progress) override;
    unsigned height() const override { return m_reader.height(); }
    unsigned width() const override { return m_reader.width(); }
    float widthMM() const override { return float(width()) * m_reader.metadata.pixelSizeMM[0]; }
    float heightMM() const override { return float(height()) * m_reader.metadata.pixelSizeMM[1]; }
    void renderComponents(int counts[3]) const override { counts[0] = counts[1] = counts[2] = 0; }
    common::XmlMetaData& metaData() override { return m_reader.metadata; }
    const std::string& xmlText() const override { return m_reader.xml; }
    void setXml(std::string text) override;
    void evaluate(float* colourOut, float* alphaOut, const float* view, const float* light,
        const float* position, bool, int coordinateKind) const override
    {
        m_reader.evaluate(colourOut, alphaOut, view, light, position, coordinateKind);
    }
    void evaluateDirections(float* colourOut, float* alphaOut, const float* view,
        const float* light, const float* position, bool) const override
    {
        m_reader.evaluateDirections(colourOut, alphaOut, view, light, position);
    }
    const Directions& viewDirections() const override { return m_reader.viewDirections(); }
    const Directions& lightDirections() const override { return m_reader.lightDirections(); }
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
        return 0.0f;
    }
    float pdf(const float*, const float*, const float*) const override { return 0.0f; }
    void buildSamplerTable(utils::FloatTable& table, int nThetaOut, int nPhiOut, int nThetaIn,
        int nPhiIn, bool halfVector) override
    {
        m_reader.buildSamplerTable(table, nThetaOut, nPhiOut, nThetaIn, nPhiIn, halfVector);
    }

    const cpa& reader() const { return m_reader; }
    cpa& reader() { return m_reader; }

private:
    cpa m_reader;
};

} // namespace MIRAVEL::legacy::btfdecode
