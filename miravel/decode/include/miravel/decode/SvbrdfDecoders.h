#pragma once

#include <miravel/decode/CPUDecoder.h>
#include <miravel/decode/TextureDecoder.h>

#include <memory>
#include <string>
#include <vector>

// The decoders of the spatially varying BRDF family and of the layered
// representations built on it. The CPU decoders evaluate one SVBRDF model;
// the texture decoders hand the same model to the renderer as textures,
// uniforms and GLSL.

namespace MIRAVEL::brdf {
class svbrdf;
class BSDFLayer;
struct BrdfModelInfo;
class ClearCoatTransmissionModel;
} // namespace MIRAVEL::brdf

namespace MIRAVEL::decode {

class LayeredRepresentation;

/// Base of the SVBRDF-family CPU decoders: every evaluation goes to the
/// model at (u x width, v x height) mm; tables of 16, 16, 128, 16 with one
/// sample. Unloaded, the evaluations write zeros with alpha 1. Loads catch
/// every std::exception, log its text and answer false.
class SvbrdfCPUBase : public CPUDecoder {
public:
    SvbrdfCPUBase();
    ~SvbrdfCPUBase() override;

    void evaluateBrdf(float* values, float* alpha, const float* light, const float* view,
        const float* uv, const float* record) const override;
    std::int64_t evaluateTransmission(
        float* values, const float* view, const float* uv, const float* record) const override;
    float* evaluateClearcoatReflection(float* values, const float* direction, float* reflected,
        const float* uv, const float* record) const override;
    void evaluateParameterRecord(const float* uv, float* record) const override;
    std::uint64_t getParameterRecordSize() const override;
    bool hasAlpha() const override;
    bool hasTransmission() const override;
    bool hasClearcoat() const override;
    /// The model, shared with texture decoders; null until loaded.
    const std::shared_ptr<brdf::svbrdf>& getModel() const { return model; }
    void getDefaultBrdfTableResolution(
        int& viewTheta, int& viewPhi, int& halfTheta, int& halfPhi, int& samples) const override;
    /// Class SVBRDF or EnergyPreservingSVBRDF, enclosing representations asked.
    bool supportsRepresentationNode(const lumf::LumfRepresentationNode* node) const override;

protected:
    /// Sizes from the model's resources; false when the base refuses them.
    bool initFromModel(
        const std::shared_ptr<brdf::svbrdf>& loaded, const lumf::ImageOrigin& origin);
    /// The uv position in mm, each product taken in float.
    std::pair<double, double> positionMM(const float* uv) const;

    std::shared_ptr<brdf::svbrdf> model;
    bool hasCoating = false;
};

class SvbrdfCPU : public SvbrdfCPUBase {
public:
    static std::string key() { return "SVBRDF"; }
    bool supportsRepresentationItem() const override { return true; }
    bool createFromRepresentationNode(lumf::LumfRepresentationNode* node,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin,
        ov::ProgressListener* progress) override;
    bool createFromRepresentationItem(lumf::resource::LumfRepresentationItem* item,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin,
        ov::ProgressListener* progress) override;
};

class EPSvbrdfCPU final : public SvbrdfCPU {
public:
    static std::string key() { return "EnergyPreservingSVBRDF"; }
};

class TransmissiveLayeredCPU final : public SvbrdfCPUBase {
public:
    static std::string key() { return "TransmissiveLayered"; }
    /// Class TransmissiveLayered, and the last operand of its layering
    /// operator passes the SVBRDF test.
    bool supportsRepresentationNode(const lumf::LumfRepresentationNode* node) const override;
    bool supportsRepresentationItem() const override { return true; }
    bool createFromRepresentationNode(lumf::LumfRepresentationNode* node,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin,
        ov::ProgressListener* progress) override;
    bool createFromRepresentationItem(lumf::resource::LumfRepresentationItem* item,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin,
        ov::ProgressListener* progress) override;
};

/// The texture decoder of the SVBRDF class: the model's textures (first the
/// packed parameter texture "svbrdfTex"), its uniforms, and for the
/// renderer's target 1 the GLSL of the model and of the shadow pass. Keeps
/// no model: what the shader needs is copied at fill time.
class SvbrdfTextures : public TextureDecoder {
public:
    static std::string key() { return "SVBRDF"; }
    SvbrdfTextures();
    ~SvbrdfTextures() override;
    std::string getShaderCode() const override { return m_shaderCode; }
    std::string getShadowShaderCode() const override { return m_shadowShaderCode; }
    lumf::RepresentationClass getRepresentationClass() const override
    {
        return lumf::RepresentationClass(lumf::RepresentationClass::SVBRDF);
    }
    bool hasAlpha() const override { return m_hasAlphaParameter; }
    bool hasTransmission() const override { return m_hasTransmissionParameter; }
    bool hasHeightMap() const override { return m_hasHeightParameter; }
    bool hasClearcoat() const override { return static_cast<bool>(m_coatTransmission); }
    bool hasSheen() const override;
    DiffuseVariant getDiffuseModel() const override
    {
        return DiffuseVariant(DiffuseVariant::Lambert);
    }
    SpecularVariant getSpecularModel() const override;
    BrdfModelVariant getSpecularModelVariant() const override;
    bool isAnisotropic() const override;
    bool hasFresnel() const override;
    FresnelVariant getFresnelVariant() const override;
    SheenVariant getSheenModel() const override;
    SheenBrdfModelVariant getSheenVariant() const override;
    TransmissionVariant getClearcoatTransmissionVariant() const override;
    ClearcoatRefractionVariant getClearcoatRefractionVariant() const override;
    bool supportsRepresentationItem() const override { return true; }
    bool loadFromRepresentationNode(lumf::LumfRepresentationNode* node,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
        ov::ProgressListener* progress) override;
    bool loadFromCpuDecoder(lumf::LumfRepresentationNode* node,
        lumf::decoding::v1_9::detail::CPUDecoderInterface* cpuDecoder, int shaderTarget,
        ov::ProgressListener* progress) override;
    bool createFromRepresentationItem(lumf::resource::LumfRepresentationItem* item,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
        ov::ProgressListener* progress) override;
    /// Takes the model's textures, uniforms and shader texts for the target
    /// (0: a texture per parameter, 1: the renderer's); the model is not
    /// kept. False, logged, for an unset origin or an exception.
    bool fillFromModel(const brdf::svbrdf& model, const ColorSpecPtr& targetSpec,
        const lumf::ImageOrigin& origin, int shaderTarget, ov::ProgressListener* progress);

    /// The renderer reads these to choose its own environment switches.
    bool supportsPrefilteredDiffuse = false;
    bool supportsPrefilteredGaussian = false;
    bool isGaussian2FromGgx = false;

protected:
    const brdf::BrdfModelInfo& modelInfo() const { return *m_modelInfo; }

private:
    std::string assembleShader(const brdf::svbrdf& model, int shaderTarget) const;
    std::string assembleShadowShader(const brdf::svbrdf& model, int shaderTarget) const;

    std::unique_ptr<brdf::BrdfModelInfo> m_modelInfo;
    std::shared_ptr<brdf::ClearCoatTransmissionModel> m_coatTransmission;
    bool m_hasAlphaParameter = false;
    bool m_hasTransmissionParameter = false;
    bool m_hasHeightParameter = false;
    std::string m_shaderCode;
    std::string m_shadowShaderCode;
};

class EPSvbrdfTextures final : public SvbrdfTextures {
public:
    static std::string key() { return "EnergyPreservingSVBRDF"; }
    lumf::RepresentationClass getRepresentationClass() const override
    {
        return lumf::RepresentationClass(lumf::RepresentationClass::EnergyPreservingSVBRDF);
    }
    EnergyPreservationVariant getEnergyPreservationVariant() const override;
};

/// The texture decoder of a coating layer: never loaded as a root
/// representation, only filled from a layer by the transmissive-layered
/// decoder. Target 1 gets the coat's settings only; other targets also its
/// parameter textures.
class SvbsdfTextures final : public TextureDecoder {
public:
    static std::string key() { return "SVBSDF"; }
    std::string getShaderCode() const override { return std::string(); }
    lumf::RepresentationClass getRepresentationClass() const override
    {
        return lumf::RepresentationClass(lumf::RepresentationClass::SVBSDF);
    }
    SpecularVariant getSpecularModel() const override { return m_specularModel; }
    BrdfModelVariant getSpecularModelVariant() const override { return m_specularModelVariant; }
    bool hasFresnel() const override { return true; }
    FresnelVariant getFresnelVariant() const override { return m_fresnelVariant; }
    TransmissionVariant getClearcoatTransmissionVariant() const override
    {
        return m_coatTransmissionVariant;
    }
    ClearcoatRefractionVariant getClearcoatRefractionVariant() const override
    {
        return m_coatRefractionVariant;
    }
    /// Logs and fails: an SVBSDF is no root representation.
    bool loadFromRepresentationNode(lumf::LumfRepresentationNode* node,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
        ov::ProgressListener* progress) override;
    bool createFromRepresentationItem(lumf::resource::LumfRepresentationItem* item,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
        ov::ProgressListener* progress) override;
    /// False for a null layer, a layer that is no coating layer, or sizes
    /// the decoder base refuses.
    bool fillFromLayer(const std::shared_ptr<brdf::BSDFLayer>& layer,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
        ov::ProgressListener* progress);

private:
    std::shared_ptr<brdf::BSDFLayer> m_layer;
    TransmissionVariant m_coatTransmissionVariant;
    ClearcoatRefractionVariant m_coatRefractionVariant;
    SpecularVariant m_specularModel;
    BrdfModelVariant m_specularModelVariant;
    FresnelVariant m_fresnelVariant;
};

/// The texture decoder of a coat over a base: it draws nothing itself but
/// holds the filters' "Alpha" and "Height" textures and makes one decoder
/// per layer, the coats' first and the base's last.
class TransmissiveLayeredTextures final : public TextureDecoder {
public:
    static std::string key() { return "TransmissiveLayered"; }
    TransmissiveLayeredTextures();
    ~TransmissiveLayeredTextures() override;
    std::string getShaderCode() const override { return std::string(); }
    lumf::RepresentationClass getRepresentationClass() const override
    {
        return lumf::RepresentationClass(lumf::RepresentationClass::TransmissiveLayered);
    }
    bool hasAlpha() const override;
    bool hasHeightMap() const override;
    std::uint64_t getNumLayerDecoders() const override;
    /// Null for an index outside 0 .. count - 1 or a layer that fails.
    void createLayerDecoder(std::unique_ptr<TextureDecoderInterface>& out, unsigned index,
        ov::ProgressListener* progress) override;
    bool supportsRepresentationItem() const override { return true; }
    bool loadFromRepresentationNode(lumf::LumfRepresentationNode* node,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
        ov::ProgressListener* progress) override;
    bool createFromRepresentationItem(lumf::resource::LumfRepresentationItem* item,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
        ov::ProgressListener* progress) override;
    /// The base's own class; unset without a base.
    lumf::RepresentationClass getBaseRepresentationClass() const;
    /// The coat, base and filters read at loading.
    const LayeredRepresentation& getLayeredRepresentation() const { return *m_layered; }

private:
    std::unique_ptr<LayeredRepresentation> m_layered;
};

/// A Layered representation: one CPU decoder per operand, side by side in
/// stripes of u (operand floor(k |u|) mod k); no texture decoder. Reports
/// the mean size of its operands. A node that names itself again, directly
/// or through other layered nodes, fails that operand (the nesting on one
/// thread is limited to 32), as does a node without operands.
class LayeredCPU final : public CPUDecoder {
public:
    static std::string key() { return "Layered"; }
    void evaluateBrdf(float* values, float* alpha, const float* light, const float* view,
        const float* uv, const float* record) const override;
    std::int64_t evaluateTransmission(
        float* values, const float* view, const float* uv, const float* record) const override;
    /// The node is a layered representation node.
    bool supportsRepresentationNode(const lumf::LumfRepresentationNode* node) const override;
    bool createFromRepresentationNode(lumf::LumfRepresentationNode* node,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin,
        ov::ProgressListener* progress) override;
    std::size_t getLayerDecoderCount() const { return layerDecoders.size(); }

private:
    const CPUDecoderInterface& decoderAt(const float* uv) const;

    std::vector<std::shared_ptr<CPUDecoderInterface>> layerDecoders;
};

} // namespace MIRAVEL::decode
