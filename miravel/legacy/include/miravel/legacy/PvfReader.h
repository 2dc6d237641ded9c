#pragma once

#include <miravel/legacy/BtfReaderBase.h>

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace MIRAVEL::legacy::btfdecode {

/// Reader of "!DPVF10FCR" files: per colour band (Y, U, V) one factor block
/// per measured view, matrix A by texel and matrix B by light direction.
/// Evaluates on the processor and hands the GPU its textures, uniforms and
/// shader code.
struct pvf : BtfReaderBase {
    std::uint32_t renderComponentsY = 0;
    std::uint32_t renderComponentsU = 0;
    std::uint32_t renderComponentsV = 0;
    std::uint32_t angularResolution = 14;
    std::uint32_t colourModel = 0;
    std::array<unsigned char, 48> colourExtra {};
    std::array<std::vector<FactorBlock>, 3> bands;

    /// Throws std::runtime_error for a file of another format, a truncated
    /// one, or blocks too small for the surface or the light list.
    void read(std::istream& stream, const std::wstring& path, unsigned options,
        ov::ProgressListener* progress, double componentFraction);
    void updateRenderSize() { }

    unsigned width() const { return header.width; }
    unsigned height() const { return header.height; }
    void renderComponents(int counts[3]) const;
    void evaluate(float* colourOut, float* alphaOut, const float* view, const float* light,
        const float* position, bool fast, int kind) const;

    int numTextures(RenderBackEnd backEnd) const;
    void getTexture(
        int index, RenderBackEnd backEnd, DecodedTexture& texture, UniformMap& uniforms);
    void setUniforms(UniformMap& uniforms, RenderBackEnd backEnd) const;
    std::string shaderCode(RenderBackEnd backEnd) const;

private:
    std::uint64_t usableBandComponents(int band) const;
    void viewWeightTexture(utils::Texture<Imath::half>& image) const;
    void angularTexture(int band, RenderBackEnd backEnd, utils::Texture<Imath::half>& image) const;
    void spatialTexture(int band, utils::Texture<Imath::half>& image) const;
};

} // namespace MIRAVEL::legacy::btfdecode
