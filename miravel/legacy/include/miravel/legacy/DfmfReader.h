#pragma once

#include <miravel/legacy/BtfReaderBase.h>

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace MIRAVEL::legacy::btfdecode {

/// Reader of "!DFMF08FCR" files: one factor block per colour band (Y, U,
/// V) over all (view, light) pairs (matrix A) and all texels (matrix B),
/// with an optional tile synthesis map in the metadata. Evaluates on the
/// processor and hands the GPU its textures, uniforms and shader code.
struct dfmf : BtfReaderBase {
    std::uint32_t renderWidth = 0;
    std::uint32_t renderHeight = 0;
    std::uint32_t colourModel = 0;
    std::array<unsigned char, 48> colourExtra {};
    std::uint32_t renderComponentsY = 0;
    std::uint32_t renderComponentsU = 0;
    std::uint32_t renderComponentsV = 0;
    std::uint32_t angularResolution = 14;
    std::array<FactorBlock, 3> blocks;

    /// Reads the whole file; throws std::runtime_error for a file of another
    /// format, a damaged or truncated one, or stored sizes and indices that
    /// do not fit each other.
    void read(std::istream& stream, const std::wstring& path, unsigned options,
        ov::ProgressListener* progress, double componentFraction);
    /// After the metadata changed: render size and, with a synthesis map,
    /// the stored tile set's size; throws when the map does not fit the file.
    void updateRenderSize();

    unsigned width() const { return renderWidth; }
    unsigned height() const { return renderHeight; }
    void renderComponents(int counts[3]) const;
    void evaluate(float* colourOut, float* alphaOut, const float* view, const float* light,
        const float* position, bool fast, int kind) const;

    int numTextures(RenderBackEnd backEnd) const;
    void getTexture(
        int index, RenderBackEnd backEnd, DecodedTexture& texture, UniformMap& uniforms);
    void setUniforms(UniformMap& uniforms, RenderBackEnd backEnd) const;
    std::string shaderCode(RenderBackEnd backEnd) const;

private:
    bool hasSynthMap() const;
    void checkSynthMap() const;
    void storedTexel(std::uint32_t x, std::uint32_t y, std::uint32_t& sx, std::uint32_t& sy) const;
    void angularTexture(int band, RenderBackEnd backEnd, utils::Texture<Imath::half>& image) const;
    void spatialTexture(int band, utils::Texture<Imath::half>& image) const;
};

} // namespace MIRAVEL::legacy::btfdecode
