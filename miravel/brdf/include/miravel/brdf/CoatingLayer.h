#pragma once

#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/Resource.h>
#include <miravel/brdf/LayerTextureCache.h>

#include <lumf/ModelVariants.h>

#include <memory>
#include <mutex>
#include <optional>

namespace MIRAVEL::brdf {

class ClearCoatReflectionModel;
class ClearCoatTransmissionModel;

/// A layer over the base of a layered material.
class BSDFLayer {
public:
    virtual ~BSDFLayer() = default;
};

/// The models a clear coat reflects and transmits light with; each may be
/// unset.
struct CoatingDescription {
    decode::TransmissionVariant transmissionModel;
    decode::ClearcoatRefractionVariant transmissionVariant;
    decode::SpecularVariant specularModel;
    decode::BrdfModelVariant specularVariant;
    decode::FresnelVariant fresnelVariant;

    /// Whether the five values name a coat the models can be made for.
    bool isValid() const;
};

/// A clear coat over a base representation: the representation item that
/// describes it, the models it selects and the textures of its resources.
/// So far the part that the volumetric reader asks for; reading it from a
/// material's item comes with the decoders.
///
/// Ownership: held by shared pointer; shares its item. Textures are made
/// anew on each call and owned by the caller. Thread safety: none; set up
/// by one thread, then only read. Nothing here throws but for allocation.
class CoatingLayer final : public BSDFLayer {
public:
    using TexturePtr = std::shared_ptr<const lumf::resource::FloatTexture>;

    /// Colour spec "sRGB,E", no item, every model unset.
    CoatingLayer();

    /// Takes a summation operator of a specular and a transmission model
    /// item whose string parameters give a valid description, or converts a
    /// clear-coat filter into that form; false for any other item, leaving
    /// what was set before the failing test.
    bool initFromRepresentationItem(
        const std::shared_ptr<lumf::resource::LumfRepresentationItem>& coatItem,
        const lumf::resource::ColorSpecPtr& coatColorSpec);
    /// Drops the item, unsets the description and forgets the sizes; keeps
    /// the colour spec.
    void reset();
    bool isCoating() const { return true; }

    /// @name Parameter writers of the two model items
    /// The description's names (unset as empty), the flags the models
    /// imply and the version they need; equal values stay untouched.
    /// @{
    void writeTransmissionModelParameters(
        lumf::resource::LumfRepresentationItem& transmission) const;
    void writeSpecularModelParameters(lumf::resource::LumfRepresentationItem& specular) const;
    /// @}

    /// @name Sizes, cached on first use (thread safe)
    /// The item's largest size, (0, 0) without an item.
    /// @{
    lumf::resource::SizeMM getSizeMM() const;
    /// Sets the form the texture getters deliver. `flags`: 1 origin (unset
    /// means bottom-left), 2 pixel size (no area: the item's largest), 4
    /// physical size (no area: the item's largest, written back), 8 expand
    /// uniform values. Must not overlap a getter.
    void prepareTextures(int flags, const lumf::ImageOrigin& origin,
        lumf::resource::PixelExtent pixelSize, lumf::resource::SizeMM& sizeMM,
        const lumf::resource::ColorSpecPtr& targetColorSpec);
    lumf::resource::PixelExtent getSizePixels() const;
    /// @}

    void setItem(const std::shared_ptr<lumf::resource::LumfRepresentationItem>& coatItem);
    const std::shared_ptr<lumf::resource::LumfRepresentationItem>& getItem() const { return item; }
    void setDescription(const CoatingDescription& coatDescription);
    const lumf::resource::ColorSpecPtr& getColorSpec() const { return colorSpec; }

    const decode::TransmissionVariant& getTransmissionModel() const;
    const decode::ClearcoatRefractionVariant& getTransmissionVariant() const;
    const decode::SpecularVariant& getSpecularModel() const;
    const decode::BrdfModelVariant& getSpecularVariant() const;
    const decode::FresnelVariant& getFresnelVariant() const;

    /// The coat's IOR: the value of its IOR resource, else the default IOR.
    float getMeanIor() const;

    /// The coat's reflection model: the rough GGX coat for a set specular
    /// model (GGX, "Ross2005", "SimpleFresnel"), else the smooth coat (no
    /// variant, Fresnel unset or "SimpleFresnel"). Throws std::runtime_error
    /// "Invalid reflection model specification for coating layer" otherwise.
    static std::shared_ptr<ClearCoatReflectionModel> createReflectionModel(
        const decode::SpecularVariant& model, const decode::BrdfModelVariant& variant,
        const decode::FresnelVariant& fresnel);
    /// The coat's transmission model. Throws std::runtime_error "GGX
    /// transmission not supported" for GGX, and "Invalid transmission model
    /// specification for coating layer" for an unset or unknown model.
    static std::shared_ptr<ClearCoatTransmissionModel> createTransmissionModel(
        const decode::TransmissionVariant& model,
        const decode::ClearcoatRefractionVariant& variant);
    /// The transmission model of this layer's description; null without an
    /// item.
    std::shared_ptr<ClearCoatTransmissionModel> transmissionModel() const;

    /// @name Textures of the coat's resources
    /// Level 0 with row 0 at the top; null without the resource unless
    /// `allowDefault`, which gives one texel of the semantic's default.
    /// @{
    TexturePtr getSpecularLobeTexture(bool allowDefault) const;
    TexturePtr getTransmissionLobeTexture(bool allowDefault) const;
    TexturePtr getTransmissionColorTexture(bool allowDefault) const;
    TexturePtr getNormalTexture(bool allowDefault) const;
    TexturePtr getIorTexture(bool allowDefault) const;
    /// @}

    /// The IOR resource: the transmission model's, else the specular
    /// model's, else the coat item's own; null when there is none.
    lumf::resource::LumfResourceItem* getIorResourceItem() const;
    /// The normal resource, found in the same order as the IOR.
    lumf::resource::LumfResourceItem* getNormalResourceItem() const;
    /// False without a normal resource, or when every texel is (0, 0, 1).
    bool hasPerturbedNormal() const;

    /// True when the coat's normal resource is more than one texel.
    bool hasNonUniformResource() const;

private:
    bool initFromClearCoatFilter(const lumf::resource::LumfRepresentationItem& filter);
    lumf::resource::LumfResourceItem* findModelResourceItem(
        int transmissionKey, int specularKey, int coatKey) const;
    lumf::resource::ResourcePtr findResource(int semantic) const;
    TexturePtr textureOf(int semantic, bool allowDefault) const;
    static TexturePtr textureOf(
        const lumf::resource::ResourcePtr& resource, int semantic, bool allowDefault);

    std::shared_ptr<lumf::resource::LumfRepresentationItem> item;
    CoatingDescription description;
    lumf::resource::ColorSpecPtr colorSpec;

    mutable std::mutex m_sizeMutex;
    mutable std::optional<lumf::resource::SizeMM> m_sizeMM;
    mutable std::optional<lumf::resource::PixelExtent> m_sizePixels;
    // Filled by the const getters, hence mutable; it locks for itself.
    mutable LayerTextureCache m_textureCache;
};

/// A new default coating layer.
std::shared_ptr<CoatingLayer> makeCoatingLayer();

} // namespace MIRAVEL::brdf
