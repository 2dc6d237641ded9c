#pragma once

#include <lumf/ColorEncodingVariant.h>
#include <lumf/ImageOrigin.h>
#include <lumf/ModelVariants.h>
#include <lumf/RepresentationClass.h>
#include <lumf/decoding/TextureRecord.h>

#include <boost/smart_ptr/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace ov {
class ColorTransform;
class ProgressListener;
} // namespace ov

namespace lumf {
class LumfRepresentationNode;
namespace resource {
class ColorSpec;
class LumfRepresentationItem;
} // namespace resource
} // namespace lumf

namespace lumf::decoding::v1_9::detail {

class CPUDecoderInterface;

/// A representation prepared for the GPU: texture records, uniform values,
/// GLSL code and the descriptors of its analytic model.
///
/// A factory makes a decoder empty; one load fills it; afterwards it is only
/// read. The decoder owns its records and uniforms; the target colour
/// specification is shared with the caller. The shader target given at load
/// is 1 for the renderer's GLSL, 2 (`ID_WEBGL`) and 3 (`ID_IOS`) for the
/// GLSL ES targets, 0 for one texture per model parameter. `getTexture`
/// throws std::invalid_argument "index out of range"; a representation a
/// decoder cannot read makes its load answer false after an error log.
class TextureDecoderInterface {
public:
    virtual ~TextureDecoderInterface() = default;

    virtual void getUniforms(UniformMap& out) const = 0;
    virtual std::uint64_t getNumTextures() const = 0;
    virtual const TextureRecord& getTexture(int index) const = 0;
    virtual TextureRecord& getTexture(int index) = 0;
    /// The transform the client still has to apply to that texture's values;
    /// empty when there is none.
    virtual std::shared_ptr<const ov::ColorTransform> getColorTransform(int textureIndex) const = 0;
    virtual std::string getShaderCode() const = 0;
    virtual std::string getShadowShaderCode() const { return std::string(); }
    virtual std::int64_t getWidthPixel() const = 0;
    virtual std::int64_t getHeightPixel() const = 0;
    virtual float getWidthMM() const = 0;
    virtual float getHeightMM() const = 0;
    virtual RepresentationClass getRepresentationClass() const = 0;
    virtual bool hasAlpha() const = 0;
    virtual bool hasTransmission() const = 0;
    virtual bool isVolumetric() const = 0;
    virtual bool hasHeightMap() const = 0;
    virtual bool isSpatiallyVarying() const = 0;
    virtual bool hasClearcoat() const = 0;
    virtual bool hasSheen() const { return false; }
    virtual boost::shared_ptr<const resource::ColorSpec> getTargetColorSpec() const = 0;
    virtual ImageOrigin getTextureOrigin() const = 0;
    virtual int getShaderTarget() const = 0;
    /// Above 0 for a layered decoder, which renders through its layer decoders.
    virtual std::uint64_t getNumLayerDecoders() const = 0;
    virtual void createLayerDecoder(std::unique_ptr<TextureDecoderInterface>& out, unsigned index,
        ov::ProgressListener* progress)
        = 0;
    virtual MIRAVEL::decode::DiffuseVariant getDiffuseModel() const = 0;
    virtual MIRAVEL::decode::SpecularVariant getSpecularModel() const = 0;
    virtual MIRAVEL::decode::BrdfModelVariant getSpecularModelVariant() const = 0;
    virtual bool isAnisotropic() const = 0;
    virtual bool hasFresnel() const = 0;
    virtual MIRAVEL::decode::FresnelVariant getFresnelVariant() const = 0;
    // The sheen model's names ("Charlie") are the table SheenVariantBase, its
    // formulations ("Estevez2017") SheenBrdfModelVariantBase.
    virtual MIRAVEL::decode::SheenVariant getSheenModel() const
    {
        return MIRAVEL::decode::SheenVariant();
    }
    virtual MIRAVEL::decode::SheenBrdfModelVariant getSheenVariant() const
    {
        return MIRAVEL::decode::SheenBrdfModelVariant();
    }
    virtual MIRAVEL::decode::EnergyPreservationVariant getEnergyPreservationVariant() const = 0;
    /// The node type key of the factorised-BTF flavours, else empty.
    virtual std::string getRepresentationTypeKey() const = 0;
    virtual ColorEncodingVariant getColorEncoding() const = 0;
    virtual MIRAVEL::decode::TransmissionVariant getClearcoatTransmissionVariant() const = 0;
    virtual MIRAVEL::decode::ClearcoatRefractionVariant getClearcoatRefractionVariant() const = 0;
    virtual bool supportsRepresentationItem() const = 0;
    virtual bool loadFromRepresentationNode(LumfRepresentationNode* node,
        const boost::shared_ptr<const resource::ColorSpec>& targetSpec, const ImageOrigin& origin,
        int shaderTarget, ov::ProgressListener* progress)
        = 0;
    /// Builds from the model a loaded CPU decoder of the same representation
    /// holds (borrowed for the call); false when it is of another class.
    virtual bool loadFromCpuDecoder(LumfRepresentationNode* node, CPUDecoderInterface* cpuDecoder,
        int shaderTarget, ov::ProgressListener* progress)
        = 0;
    virtual bool createFromRepresentationItem(resource::LumfRepresentationItem* item,
        const boost::shared_ptr<const resource::ColorSpec>& targetSpec, const ImageOrigin& origin,
        int shaderTarget, ov::ProgressListener* progress)
        = 0;

protected:
    TextureDecoderInterface() = default;
    TextureDecoderInterface(const TextureDecoderInterface&) = default;
    TextureDecoderInterface& operator=(const TextureDecoderInterface&) = default;
};

} // namespace lumf::decoding::v1_9::detail
