#pragma once

#include <miravel/decode/CPUDecoder.h>
#include <miravel/decode/TextureDecoder.h>

#include <memory>
#include <string>
#include <vector>

// The decoders of the spatially varying BRDF family and of the layered
// representations built on it. The CPU decoders evaluate one SVBRDF model;
// the texture decoders' loads answer false until their textures are built.

namespace MIRAVEL::brdf {
class svbrdf;
}

namespace MIRAVEL::decode {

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

class SvbrdfTextures : public TextureDecoder {
public:
    static std::string key() { return "SVBRDF"; }
    std::string getShaderCode() const override { return std::string(); }
    lumf::RepresentationClass getRepresentationClass() const override
    {
        return lumf::RepresentationClass(lumf::RepresentationClass::SVBRDF);
    }
    DiffuseVariant getDiffuseModel() const override
    {
        return DiffuseVariant(DiffuseVariant::Lambert);
    }
    bool supportsRepresentationItem() const override { return true; }
    bool loadFromRepresentationNode(lumf::LumfRepresentationNode* node,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
        ov::ProgressListener* progress) override;
};

class EPSvbrdfTextures final : public SvbrdfTextures {
public:
    static std::string key() { return "EnergyPreservingSVBRDF"; }
    lumf::RepresentationClass getRepresentationClass() const override
    {
        return lumf::RepresentationClass(lumf::RepresentationClass::EnergyPreservingSVBRDF);
    }
};

class SvbsdfTextures final : public TextureDecoder {
public:
    static std::string key() { return "SVBSDF"; }
    std::string getShaderCode() const override { return std::string(); }
    lumf::RepresentationClass getRepresentationClass() const override
    {
        return lumf::RepresentationClass(lumf::RepresentationClass::SVBSDF);
    }
    bool hasFresnel() const override { return true; }
    bool loadFromRepresentationNode(lumf::LumfRepresentationNode* node,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
        ov::ProgressListener* progress) override;
};

class TransmissiveLayeredTextures final : public TextureDecoder {
public:
    static std::string key() { return "TransmissiveLayered"; }
    /// It renders through its layer decoders, never by itself.
    std::string getShaderCode() const override { return std::string(); }
    lumf::RepresentationClass getRepresentationClass() const override
    {
        return lumf::RepresentationClass(lumf::RepresentationClass::TransmissiveLayered);
    }
    bool supportsRepresentationItem() const override { return true; }
    bool loadFromRepresentationNode(lumf::LumfRepresentationNode* node,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
        ov::ProgressListener* progress) override;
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
