#pragma once

#include <lumf/LumfVersion.h>
#include <lumf/decoding/TextureRecord.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/Resource.h>
#include <miravel/brdf/BrdfModelInfo.h>
#include <miravel/utils/Texture.h>

#include <ov/image/Half.h>

#include <lumf/ModelVariants.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ov {
class ProgressListener;
}

namespace lumf {
class LumfRepresentationNode;
}
namespace lumf::resource {
class LumfRepresentationItem;
}

namespace MIRAVEL::legacy::btfdecode {
class SVBRDFShadowModel;
}

namespace MIRAVEL::decode {
class LayeredRepresentation;
}

namespace MIRAVEL::brdf {

class ClearCoatReflectionModel;
class ClearCoatTransmissionModel;
class CoatingLayer;
struct CoatingDescription;

/// The in-memory model of a spatially varying BRDF representation: the
/// description of its analytic BRDF, one decoded resource per parameter of
/// the base material and of an optional clear coat, the BRDF, shadow and
/// clear-coat models built from the description, the colour spec of its
/// colour resources and the representation item it mirrors.
///
/// Ownership: always made by `std::make_shared` and shared between decoders;
/// resources are shared with their readers. Thread safety: loaded and set
/// up by one thread; afterwards any number of threads may query and
/// evaluate it (the one-time warning flag is atomic). Table accessors throw
/// std::out_of_range "invalid vector subscript" for a key beyond the 38
/// slots; the other texts are given per operation.
class svbrdf {
public:
    using ResourcePtr = lumf::resource::ResourcePtr;
    using ColorSpecPtr = lumf::resource::ColorSpecPtr;
    using ItemPtr = std::shared_ptr<lumf::resource::LumfRepresentationItem>;

    /// Slots in each parameter table: one per resource semantic and one more.
    static constexpr std::size_t parameterSlotCount = 38;

    /// Pointers into one per-texel float record; absent parts are null.
    struct ParameterRecordView {
        float* specularLobe = nullptr;
        float* fresnel = nullptr;
        float* diffuseColor = nullptr;
        float* specularColor = nullptr;
        float* sheenColor = nullptr;
        float* sheenLobe = nullptr;
        float* transmissionColor = nullptr;
        float* clearcoatColor = nullptr;
        float* clearcoatLobe = nullptr;
        int specularLobeCount = 0;
        int gaussianLobeCount = 0;
        int fresnelCount = 0;
        int sheenLobeCount = 0;
    };

    svbrdf();
    svbrdf(const svbrdf&) = delete;
    svbrdf& operator=(const svbrdf&) = delete;
    ~svbrdf();

    /// Back to the state loading expects; keeps the transmission model and
    /// variant, the rough-coat texture, the default size and the writer's
    /// Fresnel option.
    void reset();

    /// @name Parameter tables
    /// @{
    ResourcePtr& parameter(std::size_t key);
    const ResourcePtr& parameter(std::size_t key) const;
    ResourcePtr& coatParameter(std::size_t key);
    const ResourcePtr& coatParameter(std::size_t key) const;
    /// The SVBRDF name of a key ("DiffuseColor", ...). Throws
    /// std::runtime_error "Unsupported SVBRDF parameter" for a key without one.
    static std::wstring getParameterName(int key);
    /// The one distinct resource among `parameters[baseKey]` and the coat
    /// slots of `coatKeys`; null for none. Throws std::runtime_error
    /// "Representation parameter defined multiple times." for two or more.
    ResourcePtr getUniqueParameter(int baseKey, const std::set<int>& coatKeys) const;
    /// Slot 24, else coat 19, else coat 9; else a new IOR resource of 1.
    ResourcePtr getClearcoatIORResource() const;
    /// Slot 23, else coat 14, else coat 4; else a new normal (0, 0, 1).
    ResourcePtr getClearcoatNormalResource() const;
    /// Largest physical size over the resources, in mm; 0 for none.
    double getWidthMM(bool includeClearcoat) const;
    double getHeightMM(bool includeClearcoat) const;
    std::pair<double, double> getSizeMM(bool includeClearcoat) const;
    /// Writes the first of primary, fallback and factor under `key`, as a
    /// "mul" product with a different factor; nothing when all are empty.
    static void storeParameter(lumf::resource::LumfRepresentationItem& item, int key,
        const ResourcePtr& primary, const ResourcePtr& fallback, const ResourcePtr& factor);
    /// @}

    /// @name Queries
    /// @{
    bool hasAlpha() const { return static_cast<bool>(parameters[25]); }
    bool hasHeight() const { return static_cast<bool>(parameters[26]); }
    bool hasTransmissionColor() const { return static_cast<bool>(parameters[13]); }
    bool hasClearcoat() const;
    bool hasClearcoatColor() const;
    bool hasRoughClearcoat() const;
    /// A clear coat that evaluates as a mirror: smooth, or rough with a lobe
    /// of 0 everywhere (or none).
    bool hasClearcoatForEvaluation() const;
    bool isClearcoatIorOne() const;
    bool usesCoatInternalReflection() const;
    /// The material-file version an item of `itemType` needs for `info`
    /// under this model's coat and Fresnel option.
    lumf::LumfVersion requiredVersionForItem(int itemType, const BrdfModelInfo& info) const;
    /// The record's parts for `channels` colour channels.
    static ParameterRecordView makeParameterRecordView(float* record,
        const LambertBasedBrdfModel<float>* model,
        const ClearCoatTransmissionModel* coatTransmissionModel,
        const ClearCoatReflectionModel* coatReflectionModel, int channels);
    /// The oldest file-format version that holds the model with
    /// `description` (the model's own when null): its filters, coat,
    /// Fresnel, lobe kind, sheen and colour specs.
    lumf::LumfVersion getMinimumFormatVersion(const BrdfModelInfo* description = nullptr) const;
    /// `modelInfo` as the writer stores it: normalised Schlick becomes plain
    /// Schlick when stored compatibly and the format lacks it.
    BrdfModelInfo getModelInfoForStorage() const;
    /// The number the shader selects its specular model by. Throws
    /// std::runtime_error for a description without one.
    int getLegacyModelNumber() const;
    /// @}

    /// @name Parameter record and CPU evaluation
    /// Directions are unit 3-vectors in the tangent frame; positions in mm.
    /// The evaluations throw std::runtime_error "Invalid output argument
    /// (null pointer)" for a null output and "Number of color channels does
    /// not match target color spec" for another channel count; a given
    /// record is used as it is. No heap allocation but for unusually large
    /// records or channel counts.
    /// @{
    /// Channels of `colorSpec`.
    int getChannelCount() const;
    /// Bytes of the per-texel record; 0 without a BRDF model.
    std::uint64_t getEvaluationRecordSize() const;
    /// Fills the record from the resources at the position; nothing without
    /// a BRDF model. Invalid resources leave defaults and warn once.
    void prepareEvaluationRecord(const std::pair<double, double>& positionMM,
        const lumf::ImageOrigin& origin, float* record, int mipLevel, bool bilinear, bool withCoat,
        bool initializeOnlyUsed) const;
    /// Reflected value per channel for one light and view; alpha may be null.
    void evaluate(float* values, float* alpha, int channels, const float* light, const float* view,
        const std::pair<double, double>& positionMM, const lumf::ImageOrigin& origin, int mipLevel,
        bool bilinear, bool withCoat, const float* record) const;
    /// Transmitted colour per channel for one view direction.
    void evaluateTransmission(float* values, int channels, const float* view,
        const std::pair<double, double>& positionMM, const lumf::ImageOrigin& origin, int mipLevel,
        bool bilinear, bool withCoat, const float* record) const;
    /// Fresnel reflectance of a mirror coat and the mirrored direction;
    /// zeros without a coat for evaluation.
    void evaluateClearcoatReflection(float* values, int channels, const float* incoming,
        float* mirrored, const std::pair<double, double>& positionMM,
        const lumf::ImageOrigin& origin, int mipLevel, bool bilinear, const float* record) const;
    /// @}

    /// @name Loading
    /// Each starts from a reset and throws std::runtime_error on failure,
    /// leaving the model partly loaded: "Unsupported representation class
    /// or version" (node, item); "Unsupported number of BSDF layers!",
    /// "Base layer is missing!", "Unsupported BSDF layer!", "Unsupported
    /// base layer!" (layered). Errors of the description reader and of the
    /// coat factories pass through.
    /// @{
    /// Keeps the item read from the node in `representationItem`.
    void loadFromNode(lumf::LumfRepresentationNode* node, const ColorSpecPtr& targetSpec,
        ov::ProgressListener* progress);
    void loadFromItem(const lumf::resource::LumfRepresentationItem* item,
        const ColorSpecPtr& targetSpec, ov::ProgressListener* progress);
    void loadFromLayered(const decode::LayeredRepresentation& layered,
        const ColorSpecPtr& targetSpec, bool storeItem, ov::ProgressListener* progress);
    /// The common reader: class, version, parameters, clear-coat filter and
    /// description. False, with an error logged, for a class or version it
    /// cannot take; the rest is read all the same.
    bool readRepresentationItem(
        const lumf::resource::LumfRepresentationItem& item, ov::ProgressListener* progress);
    /// Packs Gaussian-lobe images (4 floats per theta angle and texel) into
    /// one layer per theta angle and input (layer k n + l) of `numGaussParams`
    /// channels, four-parameter lobes turned by the rotation image's angle.
    void packGaussianLobeTexture(std::uint64_t width, std::uint64_t height,
        const std::vector<const utils::Texture<float>*>& inputs,
        const utils::Texture<float>* rotation, utils::Texture<float>& output) const;
    /// The same in half floats, rounded to the nearest even value.
    void packGaussianLobeTextureHalf(std::uint64_t width, std::uint64_t height,
        const std::vector<const utils::Texture<float>*>& inputs,
        const utils::Texture<float>* rotation, utils::Texture<Imath::half>& output) const;
    /// @}

    /// @name Texture set for the renderer
    /// Shader target 0: one float texture per parameter; 1: the packed
    /// parameter array "svbrdfTex" and the textures that follow it.
    /// @{
    /// Keys that always get a layer, with or without a resource.
    std::set<int> getTextureKeySet() const;
    std::uint64_t getNumTextures(int shaderTarget) const;
    /// "normalExaggeration" (target 1), "gaussian_thetas", "cc_no_refraction".
    void addUniforms(int shaderTarget, lumf::decoding::v1_9::detail::UniformMap& uniforms) const;
    /// The key's resource as a float texture with the colour factors and the
    /// BRDF model's own conversion applied; null when it cannot be made.
    const utils::Texture<float>* convertParameterTexture(int shaderTarget, int key,
        utils::Texture<float>& out, const lumf::ImageOrigin& origin, std::uint64_t level,
        bool expandUniform, const std::optional<ov::ImageDimensions>& dims,
        const std::optional<lumf::resource::PhysicalSize>& sizeMM) const;
    /// As `convertParameterTexture`, else the key's default values at `dims`
    /// (1 x 1 x 1 without them), with a warning when a resource was there.
    utils::Texture<float>& getParameterTexture(int shaderTarget, int key,
        utils::Texture<float>& out, const lumf::ImageOrigin& origin, std::uint64_t level,
        bool expandUniform, const std::optional<ov::ImageDimensions>& dims,
        const std::optional<lumf::resource::PhysicalSize>& sizeMM) const;
    /// Fills record `index` of `shaderTarget`; false, logged, for no BRDF
    /// model, another target, a non-trichromatic colour spec under target 1
    /// or an index without record.
    bool fillTextureRecord(int index, int shaderTarget,
        lumf::decoding::v1_9::detail::TextureRecord& record, const lumf::ImageOrigin& origin,
        lumf::decoding::v1_9::detail::UniformMap& uniforms) const;
    /// Makes the level list `name` (the key's default name when empty) part
    /// of the key's resource, creating the resource when the slot is empty
    /// or `replace` is set; the caller fills the `levels` images afterwards.
    /// A different level count of an existing list is warned about.
    lumf::resource::LevelListPtr& declareParameter(int key,
        const lumf::RepresentationParameterType& kind, const ColorSpecPtr& spec, std::size_t levels,
        const std::optional<std::pair<double, double>>& sizeMM, const lumf::ImageOrigin& origin,
        const std::string& name, bool replace);
    /// @}

    /// @name Setup
    /// @{
    /// Stores the description and type and makes the BRDF and shadow models;
    /// nothing when both equal the current ones. Factory errors propagate
    /// after the description has been stored.
    void setModelInfo(const BrdfModelInfo& info, int shadowType);
    /// Stores the coat and rebuilds both coat models; their factory errors
    /// propagate after the values have been stored. Without `keepItem` the
    /// representation item is rebuilt.
    void setCoatingDescription(const CoatingDescription& description, bool keepItem = true);
    /// Throws std::runtime_error "Invalid RepresentationItemType - expected
    /// FILTER_CLEARCOAT" for another item kind.
    void readCoatingDescription(
        const lumf::resource::LumfRepresentationItem& filter, bool keepItem = true);
    /// Takes the coat's resources and description from a coating layer.
    void setCoatingLayer(const CoatingLayer& layer, ov::ProgressListener* progress);
    /// Sets `colorSpec`; with `resolve`, a non-canonical non-spectral spec is
    /// replaced by a matching spec of the colour resources.
    void setTargetColorSpec(const ColorSpecPtr& spec, bool resolve);
    /// @}

    /// @name Writing the model back as an item tree
    /// Errors are std::runtime_error: "Unsupported transmission model!",
    /// "SimpleFresnel not supported in base layer", "Transmission always
    /// requires a Fresnel term", the two "... must be shared with the
    /// specular model" texts, and those of the layered writer.
    /// @{
    /// The whole tree, converted down to the oldest format that holds it.
    std::unique_ptr<lumf::resource::LumfRepresentationItem> buildRepresentationItem() const;
    std::shared_ptr<decode::LayeredRepresentation> buildLayeredRepresentation() const;
    /// Null without a clear coat.
    std::shared_ptr<CoatingLayer> buildCoatingLayer() const;
    /// The SVBRDF summation of the base material for `info`.
    std::shared_ptr<lumf::resource::LumfRepresentationItem> buildBaseItem(
        const BrdfModelInfo& info) const;
    /// The cached item; built first when empty and `create` is set.
    ItemPtr& getRepresentationItem(bool create);
    /// Rebuilds the item, keeping a non-empty "ProcessingInfo" of the old one.
    bool rebuildRepresentationItem();
    /// @}

    BrdfModelInfo modelInfo;
    int shadowModelType = 0;
    bool hasCoating = false;
    decode::TransmissionVariant coatTransmissionVariant;
    decode::ClearcoatRefractionVariant coatRefractionVariant;
    decode::SpecularVariant coatReflectionModel;
    decode::BrdfModelVariant coatReflectionVariant;
    decode::FresnelVariant coatFresnelVariant;
    decode::TransmissionVariant transmissionModel;
    decode::ClearcoatRefractionVariant transmissionVariant;
    std::shared_ptr<LambertBasedBrdfModel<float>> brdfModel;
    std::shared_ptr<legacy::btfdecode::SVBRDFShadowModel> shadowModel;
    std::shared_ptr<ClearCoatReflectionModel> coatReflection;
    std::shared_ptr<ClearCoatTransmissionModel> coatTransmission;
    std::map<std::string, lumf::resource::LevelListPtr> namedResources;
    std::vector<ResourcePtr> parameters;
    std::vector<ResourcePtr> coatParameters;
    ResourcePtr diffuseFactor;
    ResourcePtr specularFactor;
    utils::Texture<float> roughCoatGaussianTexture;
    std::pair<double, double> defaultSizeMM { 0.0, 0.0 };
    float normalExaggeration = 0.0f;
    bool hasShadowModel = false;
    bool storeCompatibleFresnel = true;
    /// Concurrent evaluations may set it; the warning still comes once.
    mutable std::atomic<bool> invalidResourcesWarned { false };
    ColorSpecPtr colorSpec;
    ItemPtr representationItem;

    /// The colour transforms of the colour resources into `colorSpec` and
    /// its channel count, taken once per change of either rather than per
    /// evaluation (a fill asks for each transform under its resource's lock).
    struct ColorReads;
    const ColorReads& colorReads() const;

private:
    /// Record "gaussianTex" of the Gaussian and Gaussian2 lobe kinds.
    bool fillGaussianLobeRecord(
        lumf::decoding::v1_9::detail::TextureRecord& record, const lumf::ImageOrigin& origin) const;
    struct ColorReadStore;
    std::unique_ptr<ColorReadStore> m_colorReads;

    /// The specular colour as `info` stores it: divided by the Fresnel
    /// resource when the Fresnel variant changes and the resource is not 1.
    ResourcePtr storedSpecularColor(const BrdfModelInfo& info) const;
    void resetCoat();
    void rebuildCoatModels();
};

} // namespace MIRAVEL::brdf
