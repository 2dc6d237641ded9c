#pragma once

#include <miravel/legacy/XmlMetaData.h>
#include <miravel/utils/FactorizedBRDFSampler.h>
#include <miravel/utils/Texture.h>

#include <ov/base/ProgressListener.h>

#include <ov/image/Half.h>

#include <ov/image/Image.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace MIRAVEL::legacy::btfdecode {

/// Which renderer a decoder's GPU operations serve: 0 CgFX, 1 desktop GLSL,
/// 2 WebGL, 3 GLES, 4 desktop GLSL with angular textures weighted by 1/cos
/// of the light angle. The program's renderer uses 1.
using RenderBackEnd = int;

/// Uniform values a decoder hands to its shader, by uniform name.
using UniformMap
    = std::map<std::string, std::variant<int, float, std::vector<int>, std::vector<float>>>;

/// One texture a decoder gives the renderer. Several images in one list are
/// the levels of a mipmap chain; the caller preloads filters and wraps with
/// its defaults before asking.
struct DecodedTexture {
    std::string name;
    std::vector<utils::Texture<Imath::half>> halfImages;
    std::vector<utils::Texture<std::uint8_t>> byteImages;
    int minFilter = 0; ///< OpenGL minification filter
    int magFilter = 0; ///< OpenGL magnification filter
    int wrapS = 0;
    int wrapT = 0;
    int wrapR = 0;
    bool isArray = false; ///< the images are the layers of one texture array
};

/// A legacy decoder: reads one legacy appearance file and serves it to the
/// CPU evaluation and to the renderer's legacy materials. Held through a
/// std::unique_ptr by its one holder and destroyed through this interface.
/// Loaded by one thread, then used by one thread at a time; no locking.
class DecodeWrapper {
public:
    virtual ~DecodeWrapper() = default;

    /// Reads the file. False when it is not of this decoder's format or is
    /// damaged; the decoder is then only fit for destruction.
    virtual bool load(const std::wstring& path, unsigned options, ov::ProgressListener* progress)
        = 0;

    /// Texel rows and columns of the surface.
    virtual unsigned height() const = 0;
    virtual unsigned width() const = 0;
    /// Physical size of the sample in millimetres.
    virtual float widthMM() const = 0;
    virtual float heightMM() const = 0;
    /// The component counts used per colour band, in band order.
    virtual void renderComponents(int counts[3]) const = 0;

    /// The metadata record, which also holds the importance sampler.
    virtual common::XmlMetaData& metaData() = 0;
    /// The raw XML metadata text.
    virtual const std::string& xmlText() const = 0;
    /// Replaces the XML text and parses it into the metadata.
    virtual void setXml(std::string text) = 0;

    /// Reflectance for a view and a light pair at surface position (u, v):
    /// parabolic coordinates in [0, 1]^2 when `coordinateKind` is 1, polar
    /// angles (theta, phi) otherwise.
    virtual void evaluate(float* colourOut, float* alphaOut, const float* view, const float* light,
        const float* position, bool fast, int coordinateKind) const = 0;

    /// Reflectance for a view and a light vector (three floats each, local
    /// frame, z along the normal) at surface position (u, v): three colour
    /// values into `colourOut`, the alpha into `alphaOut` unless it is null.
    virtual void evaluateDirections(float* colourOut, float* alphaOut, const float* view,
        const float* light, const float* position, bool fast) const = 0;

    /// The surface for one view and light (polar angles) as a width x height
    /// RGB image, texel (j, i) evaluated at (j / width, i / height).
    virtual void computePreviewImage(
        const float* view, const float* light, ov::Image<float>& image) const;

    using Directions = std::vector<std::pair<float, float>>;
    /// Measured directions as (theta, phi) pairs.
    virtual const Directions& viewDirections() const = 0;
    virtual const Directions& lightDirections() const = 0;

    virtual int numTextures(RenderBackEnd backEnd) const = 0;
    /// Fills `texture` with texture `index`; may add uniform values.
    virtual void getTexture(
        int index, RenderBackEnd backEnd, DecodedTexture& texture, UniformMap& uniforms)
        = 0;
    virtual void setUniforms(UniformMap& uniforms, RenderBackEnd backEnd) = 0;
    /// GLSL source defining the decoder's shading.
    virtual std::string shaderCode(RenderBackEnd backEnd) = 0;

    /// Has no behaviour in any decoder.
    virtual void reserved() = 0;
    /// Importance sampling of a light direction for three random numbers,
    /// a view and a surface position; the direction goes to `directionOut`,
    /// the result is its density. Only decoders that sample themselves
    /// answer anything but 0.
    virtual float sampleDirection(const float* random, const float* view, const float* position,
        float* directionOut) const = 0;
    /// The density of `direction` for `view` at `position`.
    virtual float pdf(const float* view, const float* direction, const float* position) const = 0;

    /// Stores the sampler in the metadata record, releasing the previous one.
    virtual void setSampler(std::shared_ptr<utils::FactorizedBRDFSampler> sampler);
    /// The stored sampler; empty when there is none.
    virtual std::shared_ptr<utils::FactorizedBRDFSampler> sampler();

protected:
    DecodeWrapper() = default;
    DecodeWrapper(const DecodeWrapper&) = default;
    DecodeWrapper& operator=(const DecodeWrapper&) = default;
};

} // namespace MIRAVEL::legacy::btfdecode
