#pragma once

#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/Resource.h>
#include <miravel/brdf/LayerTextureCache.h>

#include <lumf/ModelVariants.h>
#include <lumf/RepresentationClass.h>

#include <memory>
#include <mutex>
#include <optional>

namespace MIRAVEL::brdf {

class ClearCoatReflectionModel;
class ClearCoatTransmissionModel;

/// A layer over the base of a layered material: what the decoders ask of
/// any layer, the coat being the only kind so far.
class BSDFLayer {
public:
    virtual ~BSDFLayer() = default;

    /// Builds the layer from a material file's item; false when the item
    /// describes no layer of this kind.
    virtual bool initFromRepresentationItem(
        const std::shared_ptr<lumf::resource::LumfRepresentationItem>& layerItem,
        const lumf::resource::ColorSpecPtr& layerColorSpec)
        = 0;
    virtual bool isCoating() const = 0;
    virtual decode::TransmissionVariant getTransmissionModel() const = 0;
    virtual decode::ClearcoatRefractionVariant getTransmissionVariant() const = 0;
    virtual decode::SpecularVariant getSpecularModel() const = 0;
    virtual decode::BrdfModelVariant getSpecularVariant() const = 0;
    virtual decode::FresnelVariant getFresnelVariant() const = 0;
    virtual lumf::resource::SizeMM getSizeMM() const = 0;
    virtual lumf::resource::PixelExtent getSizePixels() const = 0;
    /// Makes the layer empty.
    virtual void reset() = 0;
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
/// describes it, the models it selects and the prepared textures of its
/// resources.
///
/// Ownership: held by shared pointer; shares its item. Prepared resources
/// are shared with the callers and outlive the layer's cache. Thread safety:
/// the texture getters and the size getters may run on several threads at
/// once; building, `prepareTextures` and `reset` must not overlap anything.
/// Exceptions: the build and storage operations report failure by their
/// result; the getters pass on what the resource conversion throws.
class CoatingLayer final : public BSDFLayer {
public:
    using PreparedResource = lumf::resource::ResourcePtr;

    /// Colour spec "sRGB,E", no item, every model unset.
    CoatingLayer();

    /// @name Building
    /// @{
    /// Takes a summation operator of a specular and a transmission model
    /// item whose string parameters give a valid description, or converts a
    /// clear-coat filter into that form; false for any other item, leaving
    /// what was set before the failing test.
    bool initFromRepresentationItem(
        const std::shared_ptr<lumf::resource::LumfRepresentationItem>& coatItem,
        const lumf::resource::ColorSpecPtr& coatColorSpec) override;
    /// Builds a new two-model item of `coatDescription` around the given
    /// prepared resources; an empty one is replaced by the default of its
    /// parameter. Resources the description does not use are left out.
    bool initFromModels(const CoatingDescription& coatDescription, const PreparedResource& normal,
        const PreparedResource& ior, const PreparedResource& transmissionLobe,
        const PreparedResource& specularLobe, const PreparedResource& transmissionColor,
        const PreparedResource& internalReflection,
        const lumf::resource::ColorSpecPtr& coatColorSpec);
    /// Drops the item, unsets the description, forgets the sizes and empties
    /// the texture cache; keeps the colour spec and the cache's flags.
    void reset() override;
    /// Drops the item alone.
    void releaseItem();
    bool isCoating() const override { return true; }
    /// @}

    /// @name Storage
    /// `base` is the representation class of the base, possibly unset.
    /// @{
    /// 0 as a layering operator's sub-item, 1 as a clear-coat filter, 2 not
    /// storable.
    int getStorageForm(const lumf::RepresentationClass& base) const;
    bool canStoreAsLayeringOperator(const lumf::RepresentationClass& base) const;
    bool canStoreAsClearCoatFilter(const lumf::RepresentationClass& base) const;
    /// Writes the layer into a clear-coat filter item (kind 8); false for
    /// another item, a layer the filter cannot hold, or a resource the
    /// target refused.
    bool writeAsClearCoatFilter(lumf::resource::LumfRepresentationItem& target,
        const lumf::RepresentationClass& base) const;
    /// Adds a copy of the layer's item (resources shared) under a layering
    /// operator (kind 15), after removing its SVBSDF sub-items when
    /// `removeExisting`; false when it cannot or was not added.
    bool writeAsLayeringOperator(lumf::resource::LumfRepresentationItem& target,
        const lumf::RepresentationClass& base, bool removeExisting) const;
    /// @}

    /// @name Parameter writers of the model items
    /// The description's names (unset as empty), the flags the models
    /// imply and the version they need; equal values stay untouched.
    /// @{
    void writeTransmissionModelParameters(
        lumf::resource::LumfRepresentationItem& transmission) const;
    void writeSpecularModelParameters(lumf::resource::LumfRepresentationItem& specular) const;
    void writeClearCoatFilterParameters(lumf::resource::LumfRepresentationItem& filter) const;
    /// @}

    /// @name Sizes, cached on first use (thread safe)
    /// The target size of `prepareTextures`, else the item's largest size,
    /// (0, 0) without an item.
    /// @{
    lumf::resource::SizeMM getSizeMM() const override;
    lumf::resource::PixelExtent getSizePixels() const override;
    /// @}

    /// Sets the form the texture getters deliver. `flags`: 1 origin (unset
    /// means bottom-left), 2 pixel size (no area: the item's largest), 4
    /// physical size (no area: the item's largest, written back), 8 expand
    /// uniform values. Must not overlap a getter.
    void prepareTextures(int flags, const lumf::ImageOrigin& origin,
        lumf::resource::PixelExtent pixelSize, lumf::resource::SizeMM& sizeMM,
        const lumf::resource::ColorSpecPtr& targetColorSpec);

    void setItem(const std::shared_ptr<lumf::resource::LumfRepresentationItem>& coatItem);
    const std::shared_ptr<lumf::resource::LumfRepresentationItem>& getItem() const { return item; }
    void setDescription(const CoatingDescription& coatDescription);
    const CoatingDescription& getDescription() const { return description; }
    const lumf::resource::ColorSpecPtr& getColorSpec() const { return colorSpec; }

    decode::TransmissionVariant getTransmissionModel() const override;
    decode::ClearcoatRefractionVariant getTransmissionVariant() const override;
    decode::SpecularVariant getSpecularModel() const override;
    decode::BrdfModelVariant getSpecularVariant() const override;
    decode::FresnelVariant getFresnelVariant() const override;

    /// The coat's IOR: the mean of the IOR texture with its default.
    float getMeanIor() const;
    /// The normal texture (with its default) at (u, v); false when it gives
    /// fewer than three values.
    bool getNormalAt(float u, float v, float* normal) const;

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

    /// @name Prepared textures of the coat's resources
    /// Shared through the texture cache, in the form `prepareTextures` set.
    /// Empty when the description gives the parameter no part, or when the
    /// item lacks it and `withDefault` is false; with it, the default
    /// resource of the parameter.
    /// @{
    PreparedResource getNormalTexture(bool withDefault) const;
    PreparedResource getIorTexture(bool withDefault) const;
    /// Only for the GGX specular model.
    PreparedResource getSpecularLobeTexture(bool withDefault) const;
    /// Only for the GGX transmission model.
    PreparedResource getTransmissionLobeTexture(bool withDefault) const;
    /// Only with a specular model and a transmission variant other than
    /// "DSPBR2020x"; the default is white in the target colour spec, else
    /// in the layer's.
    PreparedResource getTransmissionColorTexture(bool withDefault) const;
    /// As the colour, and not for the GGX transmission model.
    PreparedResource getInternalReflectionTexture(bool withDefault) const;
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
    lumf::resource::LumfResourceItem* findModelResourceItem(int modelKind, int key) const;
    PreparedResource preparedOrDefault(const lumf::resource::LumfResourceItem* resourceItem,
        bool withDefault, PreparedResource (*makeDefault)()) const;
    bool hasTransmissionColor() const;
    bool iorVariesOverTheSurface() const;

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
