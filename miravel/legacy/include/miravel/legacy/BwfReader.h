#pragma once

#include <miravel/legacy/BtfReaderBase.h>

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace MIRAVEL::legacy::btfdecode {

/// Reader of "!BWF08FCR" files: texels grouped into spatial clusters and
/// (view, light) pairs into angular clusters, one factor block per pair of
/// clusters and colour band (matrix A by pair row, B by texel row). Evaluates
/// on the processor only: its GPU operations throw "not implemented".
struct bwf : BtfReaderBase {
    std::array<std::uint32_t, 3> bandComponents {};
    std::uint32_t spatialClusters = 0;
    std::uint32_t angularClusters = 0;
    std::uint32_t colourModel = 0;
    std::vector<std::uint32_t> pairCluster;
    std::vector<std::uint32_t> pairRow;
    std::vector<std::uint32_t> texelCluster;
    std::vector<std::uint32_t> texelRow;
    std::array<std::vector<FactorBlock>, 3> bands;

    /// Throws std::runtime_error for a file of another format, a truncated
    /// one, per-band cluster indices ("Per-channel cluster indices not
    /// supported") and stored indices beyond what they index.
    void read(std::istream& stream, const std::wstring& path, unsigned options,
        ov::ProgressListener* progress, double componentFraction);
    void updateRenderSize() { }

    unsigned width() const { return header.width; }
    unsigned height() const { return header.height; }
    void renderComponents(int counts[3]) const;
    void evaluate(float* colourOut, float* alphaOut, const float* view, const float* light,
        const float* position, bool fast, int kind) const;

    int numTextures(RenderBackEnd) const;
    void getTexture(int, RenderBackEnd, DecodedTexture&, UniformMap&);
    void setUniforms(UniformMap&, RenderBackEnd) const;
    std::string shaderCode(RenderBackEnd) const;

private:
    void checkIndices() const;
};

} // namespace MIRAVEL::legacy::btfdecode
