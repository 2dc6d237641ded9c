#pragma once

#include <miravel/decode/CPUDecoder.h>
#include <miravel/decode/TextureDecoder.h>

#include <lumf/loaders/HemisphereLerpLUTData.h>
#include <lumf/loaders/PcaFactorMatrices.h>

#include <cstdint>
#include <string>
#include <vector>

// The decoders of the two factorised-BTF flavours, registered under their
// node type keys. The processor decoders evaluate the factorised planes Y,
// U and V between the measured directions through the two hemisphere
// tables; the texture decoders turn the same factors into half textures
// for their GLSL model code.

namespace lumf {
class LumfChunkedDataNode;
}

namespace MIRAVEL::decode {

/// "com.orvane.Dfmf", made once.
const std::string& dfmfTypeKey();
/// "com.orvane.Dpvf", made once.
const std::string& dpvfTypeKey();

/// Which stored tile of the atlas covers each tile of the material: entry
/// (tile column tx, tile row ty) at ty x width + tx names atlas tile t at
/// atlas column t mod numTilesX, row t div numTilesX.
struct SynthesisTable {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::vector<std::int32_t> entries;
    std::uint64_t tileWidthPixel = 0;
    std::uint64_t tileHeightPixel = 0;
    std::uint64_t numTilesX = 0;
    std::uint64_t numTilesY = 0;

    bool empty() const { return entries.empty(); }
    /// The atlas texel (ax, ay) that material texel (x, y) reads.
    void atlasTexel(std::uint64_t x, std::uint64_t y, std::uint64_t& ax, std::uint64_t& ay) const;
};

/// The nearest texel of uv in a width x height material, repeating outside
/// [0, 1); v mirrored first with `flipV`.
void nearestTexel(const float* uv, std::int64_t width, std::int64_t height, bool flipV,
    std::uint64_t& x, std::uint64_t& y);

/// The common part of both processor decoders: the hemisphere data (as its
/// second base, filled at load) and the factor chunks.
class FactorizedBtfCPU : public CPUDecoder, public lumf::decoding::HemisphereLerpLUTData {
public:
    /// The stored (Y, U, V) planes, without squaring or colour matrix, of
    /// the measured pair "CameraID", "LampID" (1-based) for every stored
    /// texel. False, nothing written, for an id outside the measurement.
    bool evaluateAtMeasurementGeometry(
        float* values, float* alpha, const NamedParameters& parameters) const override;

    std::vector<lumf::PcaFactorMatrices> chunks;

protected:
    /// The chunk and angular row of plane p for view v and light l.
    virtual const lumf::PcaFactorMatrices& planeChunk(std::uint64_t view, int plane) const = 0;
    virtual std::uint64_t angularRow(std::uint64_t view, std::uint64_t light) const = 0;
    /// The components plane p uses.
    virtual std::uint64_t planeComponents(
        const lumf::PcaFactorMatrices& chunk, int plane) const = 0;
    /// The stored texel row that `uv` reads.
    virtual std::uint64_t texelRow(const float* uv) const = 0;

    /// The interpolated colour in the target at `uv` for both directions.
    void interpolate(float* values, const float* light, const float* view, const float* uv) const;
    /// Steps shared by both loads: type check, base load, hemisphere data,
    /// tables that index only measured directions. False (logged) on failure.
    bool loadCommon(lumf::LumfRepresentationNode* node, const ColorSpecPtr& targetSpec,
        const lumf::ImageOrigin& origin, ov::ProgressListener* progress, bool perView);
};

class DfmfCPU final : public FactorizedBtfCPU {
public:
    static std::string key() { return dfmfTypeKey(); }
    void evaluateBrdf(float* values, float* alpha, const float* light, const float* view,
        const float* uv, const float* record) const override;
    bool supportsRepresentationNode(const lumf::LumfRepresentationNode* node) const override;
    bool createFromRepresentationNode(lumf::LumfRepresentationNode* node,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin,
        ov::ProgressListener* progress) override;

    std::uint64_t spatialWidth = 0;
    std::uint64_t spatialHeight = 0;
    SynthesisTable synthLUT;

private:
    const lumf::PcaFactorMatrices& planeChunk(std::uint64_t, int plane) const override
    {
        return chunks[std::size_t(plane)];
    }
    std::uint64_t angularRow(std::uint64_t view, std::uint64_t light) const override
    {
        return view * numLights + light;
    }
    std::uint64_t planeComponents(const lumf::PcaFactorMatrices& chunk, int plane) const override
    {
        return plane == 0 ? chunk.rank : 4;
    }
    std::uint64_t texelRow(const float* uv) const override;
};

class DpvfCPU final : public FactorizedBtfCPU {
public:
    static std::string key() { return dpvfTypeKey(); }
    void evaluateBrdf(float* values, float* alpha, const float* light, const float* view,
        const float* uv, const float* record) const override;
    bool supportsRepresentationNode(const lumf::LumfRepresentationNode* node) const override;
    bool createFromRepresentationNode(lumf::LumfRepresentationNode* node,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin,
        ov::ProgressListener* progress) override;

private:
    const lumf::PcaFactorMatrices& planeChunk(std::uint64_t view, int plane) const override
    {
        return chunks[std::size_t(3 * view + std::uint64_t(plane))];
    }
    std::uint64_t angularRow(std::uint64_t, std::uint64_t light) const override { return light; }
    std::uint64_t planeComponents(const lumf::PcaFactorMatrices& chunk, int) const override
    {
        return chunk.rank;
    }
    std::uint64_t texelRow(const float* uv) const override;
};

/// The grid side of the pre-interpolated angular textures.
inline constexpr std::uint64_t pmapResolution = 14;

/// The angular factors of `chunk` (components 4g .. 4g + 3 for g below
/// `groups`, zero past its rank) re-sampled on the pmap grid: texel
/// (tc 14 + vu, tr 14 + vv, lv 14 + lu) holds group tr T + tc (T = int(sqrt
/// groups)) interpolated through the view cell of grid point (vu, vv) and
/// the light cell of (lu, lv). Entries naming no measured view or light are
/// skipped.
MIRAVEL::utils::Texture<Imath::half> buildPmapAngularTexture(const lumf::PcaFactorMatrices& chunk,
    std::uint64_t groups, const lumf::decoding::HemisphereLerpLUTData& data);

/// What both factorised-BTF texture decoders share: the hemisphere data (as
/// second base, filled at load), the class, the colour encoding and the
/// loads from a node or from a loaded processor decoder of the same kind,
/// whose chunks it then reads instead of the file's.
class FactorizedBtfTextures : public TextureDecoder, public lumf::decoding::HemisphereLerpLUTData {
public:
    lumf::RepresentationClass getRepresentationClass() const override
    {
        return lumf::RepresentationClass(lumf::RepresentationClass::FactorizedBTF);
    }
    lumf::ColorEncodingVariant getColorEncoding() const override { return colorEncodingVariant; }
    bool loadFromRepresentationNode(lumf::LumfRepresentationNode* node,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
        ov::ProgressListener* progress) override;
    bool loadFromCpuDecoder(lumf::LumfRepresentationNode* node,
        lumf::decoding::v1_9::detail::CPUDecoderInterface* decoder, int shaderTarget,
        ov::ProgressListener* progress) override;

protected:
    /// The kind's load from its chunks, after the type check.
    virtual bool loadChunks(lumf::LumfChunkedDataNode& node,
        const std::vector<lumf::PcaFactorMatrices>& chunks, const ColorSpecPtr& targetSpec,
        const lumf::ImageOrigin& origin, int shaderTarget)
        = 0;
    /// The common start of `loadChunks`: base load and hemisphere data.
    bool loadCommon(lumf::LumfChunkedDataNode& node, const ColorSpecPtr& targetSpec,
        const lumf::ImageOrigin& origin, int shaderTarget);
    /// "m33_yuv2rgb", row-major.
    void setColorMatrixUniform();
    /// A record of `image` named `name` with the filters and wraps given;
    /// `tile` gives it the physical size of its share of the material.
    TextureRecord& addRecord(const char* name, MIRAVEL::utils::Texture<Imath::half>&& image,
        bool array, std::uint32_t minFilter, std::uint32_t magFilter, bool repeat, bool tile);

private:
    virtual bool acceptsNode(const lumf::LumfRepresentationNode* node) const = 0;
    virtual bool readChunks(
        lumf::LumfChunkedDataNode& node, std::vector<lumf::PcaFactorMatrices>& chunks) const = 0;
    virtual const std::vector<lumf::PcaFactorMatrices>* cpuChunks(
        lumf::decoding::v1_9::detail::CPUDecoderInterface* decoder) const = 0;
    const std::string& typeKey() const;
};

class DfmfTextures final : public FactorizedBtfTextures {
public:
    static std::string key() { return dfmfTypeKey(); }
    std::string getRepresentationTypeKey() const override { return dfmfTypeKey(); }
    std::string getShaderCode() const override;

    std::uint64_t spatialWidth = 0;
    std::uint64_t spatialHeight = 0;
    bool usePmap = false;
    bool useBdi = false;
    bool useSynthLookup = false;

private:
    bool loadChunks(lumf::LumfChunkedDataNode& node,
        const std::vector<lumf::PcaFactorMatrices>& chunks, const ColorSpecPtr& targetSpec,
        const lumf::ImageOrigin& origin, int shaderTarget) override;
    bool acceptsNode(const lumf::LumfRepresentationNode* node) const override;
    bool readChunks(lumf::LumfChunkedDataNode& node,
        std::vector<lumf::PcaFactorMatrices>& chunks) const override;
    const std::vector<lumf::PcaFactorMatrices>* cpuChunks(
        lumf::decoding::v1_9::detail::CPUDecoderInterface* decoder) const override;
};

class DpvfTextures final : public FactorizedBtfTextures {
public:
    static std::string key() { return dpvfTypeKey(); }
    std::string getRepresentationTypeKey() const override { return dpvfTypeKey(); }
    std::string getShaderCode() const override;

private:
    bool loadChunks(lumf::LumfChunkedDataNode& node,
        const std::vector<lumf::PcaFactorMatrices>& chunks, const ColorSpecPtr& targetSpec,
        const lumf::ImageOrigin& origin, int shaderTarget) override;
    bool acceptsNode(const lumf::LumfRepresentationNode* node) const override;
    bool readChunks(lumf::LumfChunkedDataNode& node,
        std::vector<lumf::PcaFactorMatrices>& chunks) const override;
    const std::vector<lumf::PcaFactorMatrices>* cpuChunks(
        lumf::decoding::v1_9::detail::CPUDecoderInterface* decoder) const override;
};

} // namespace MIRAVEL::decode
