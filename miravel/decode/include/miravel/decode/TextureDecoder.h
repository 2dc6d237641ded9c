#pragma once

#include <lumf/decoding/TextureDecoderInterface.h>

#include <miravel/decode/DecoderBase.h>

#include <ov/color/StridedRange.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lumf::resource {
class Resource;
class UniformColor;
} // namespace lumf::resource

namespace MIRAVEL::utils {
class ScatteredDataInterpolator;
}

namespace MIRAVEL::decode {

using lumf::decoding::v1_9::detail::TextureDecoderInterface;
using lumf::decoding::v1_9::detail::TextureRecord;
using lumf::decoding::v1_9::detail::UniformMap;
using lumf::decoding::v1_9::detail::UniformValue;

/// The shader targets a texture decoder is loaded for.
inline constexpr int ID_MIRAVEL_GLSL = 1;
inline constexpr int ID_WEBGL = 2;
inline constexpr int ID_IOS = 3;

/// The default implementation of the texture decoder interface: it owns the
/// texture records (in the order the concrete decoder adds them) and the
/// uniform map, keeps the shader target given at load and initialises the
/// `DecoderBase` part. Every answer about the model is the "nothing" of the
/// interface until a concrete decoder says otherwise.
///
/// Filled by one thread while loading, then only read. `getTexture` throws
/// std::invalid_argument "index out of range".
class TextureDecoder : public TextureDecoderInterface, public DecoderBase {
public:
    void getUniforms(UniformMap& out) const override;
    std::uint64_t getNumTextures() const override { return m_textures.size(); }
    const TextureRecord& getTexture(int index) const override;
    TextureRecord& getTexture(int index) override;
    std::shared_ptr<const ov::ColorTransform> getColorTransform(int) const override
    {
        return nullptr;
    }
    std::int64_t getWidthPixel() const override { return DecoderBase::getWidthPixel(); }
    std::int64_t getHeightPixel() const override { return DecoderBase::getHeightPixel(); }
    float getWidthMM() const override { return DecoderBase::getWidthMM(); }
    float getHeightMM() const override { return DecoderBase::getHeightMM(); }
    bool hasAlpha() const override { return false; }
    bool hasTransmission() const override { return false; }
    bool isVolumetric() const override { return false; }
    bool hasHeightMap() const override { return false; }
    bool isSpatiallyVarying() const override { return false; }
    bool hasClearcoat() const override { return false; }
    ColorSpecPtr getTargetColorSpec() const override { return DecoderBase::getTargetColorSpec(); }
    lumf::ImageOrigin getTextureOrigin() const override { return DecoderBase::getTextureOrigin(); }
    int getShaderTarget() const override { return m_shaderTarget; }
    std::uint64_t getNumLayerDecoders() const override { return 0; }
    void createLayerDecoder(
        std::unique_ptr<TextureDecoderInterface>& out, unsigned, ov::ProgressListener*) override
    {
        out.reset();
    }
    DiffuseVariant getDiffuseModel() const override { return {}; }
    SpecularVariant getSpecularModel() const override { return {}; }
    BrdfModelVariant getSpecularModelVariant() const override { return {}; }
    bool isAnisotropic() const override { return false; }
    bool hasFresnel() const override { return false; }
    FresnelVariant getFresnelVariant() const override { return {}; }
    EnergyPreservationVariant getEnergyPreservationVariant() const override { return {}; }
    std::string getRepresentationTypeKey() const override { return std::string(); }
    lumf::ColorEncodingVariant getColorEncoding() const override { return {}; }
    TransmissionVariant getClearcoatTransmissionVariant() const override { return {}; }
    ClearcoatRefractionVariant getClearcoatRefractionVariant() const override { return {}; }
    bool supportsRepresentationItem() const override { return false; }
    /// Keeps the shader target, logs "Creating texture decoder for Lumf
    /// representation ..." and initialises the `DecoderBase` part from the
    /// node's sizes; its answer is the result.
    bool loadFromRepresentationNode(lumf::LumfRepresentationNode* node,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
        ov::ProgressListener* progress) override;
    bool loadFromCpuDecoder(lumf::LumfRepresentationNode*,
        lumf::decoding::v1_9::detail::CPUDecoderInterface*, int, ov::ProgressListener*) override
    {
        return false;
    }
    bool createFromRepresentationItem(lumf::resource::LumfRepresentationItem*, const ColorSpecPtr&,
        const lumf::ImageOrigin&, int, ov::ProgressListener*) override
    {
        return false;
    }

protected:
    TextureDecoder() = default;

    int m_shaderTarget = 0;
    std::vector<TextureRecord> m_textures;
    UniformMap m_uniforms;
};

/// The entry `name` of `uniforms`, made as the int 0 when absent.
UniformValue& uniformEntry(UniformMap& uniforms, const std::string& name);
/// A float-vector uniform (tag 3) holding a copy of `values`.
UniformValue makeFloatVectorUniform(const std::vector<float>& values);

/// Resets `record`, names it, samples with linear mip-mapping and repeats in
/// s and t, takes the resource's size in mm, and stores level 0 of
/// `resource` in the decoder's origin and target colour specification as
/// one float (`precision` 1) or half (2) image; 0 takes the resource's own
/// precision, any other value stores no image. Throws
/// MaterialFileErrorOf<std::runtime_error> "Error retrieving texture" when
/// the resource cannot be converted.
void retrieveTexture(const TextureDecoder& decoder, TextureRecord& record,
    const lumf::resource::Resource& resource, const char* name, int precision);

/// Resets `record`, names it, and stores `color` converted into the
/// decoder's target as one 1 x 1 x 1 float texel. Throws
/// MaterialFileErrorOf<std::runtime_error> "Cannot transform uniform color
/// to target color space" when no transform exists.
void makeUniformColorTexture(const TextureDecoder& decoder, TextureRecord& record,
    const lumf::resource::UniformColor& color, const char* name);

/// Encodes per grid cell of `table` (resolution r, N samples) its three
/// sample indices (or (index + 0.5) / N when `unitized`) and weights into
/// the record's first half image: indices in rows 0 .. r - 1 and weights
/// below them (r x 2r), or as two layers of r x r with `textureArray`; rows
/// mirrored with `flipRows`. For the decoder's shader targets 2 and 3 the
/// texture becomes one 8-bit image of r x 3r (low byte, high byte, weight
/// times 255) instead; those targets throw std::runtime_error "Unitized
/// lookup indices not supported for ID_WEBGL and ID_IOS" or "TextureArray
/// lookup indices not supported for ID_WEBGL and ID_IOS". The record must
/// hold a half image.
void buildLookupTexture(const TextureDecoder& decoder,
    const MIRAVEL::utils::ScatteredDataInterpolator& table, bool flipRows, TextureRecord& record,
    bool unitized, bool textureArray);

/// destination pixel = source pixel's first three halves as a row vector
/// times the row-major matrix `m`, per pixel until the source's end. Throws
/// std::runtime_error "Stride of given range is too small" for a stride
/// below 3.
void transformHalfRgbRange(const float* m, ov::StridedRange<const Imath::half*> source,
    ov::StridedOpenRange<Imath::half*> destination);

/// a - b of two parabolic positions.
inline std::array<float, 2> subtractVec2(const float* a, const float* b)
{
    return { a[0] - b[0], a[1] - b[1] };
}

} // namespace MIRAVEL::decode
