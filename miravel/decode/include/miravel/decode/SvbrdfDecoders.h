#pragma once

#include <miravel/decode/CPUDecoder.h>
#include <miravel/decode/TextureDecoder.h>

#include <string>

// The decoders of the spatially varying BRDF family and of the layered
// representations built on it. So far they answer what they are and what
// they support; their loads answer false until the model behind them is
// built.

namespace MIRAVEL::decode {

/// Base of the SVBRDF-family CPU decoders: tables of 16, 16, 128, 16 with
/// one sample; without a model it writes zeros with alpha 1.
class SvbrdfCPUBase : public CPUDecoder {
public:
    void evaluateBrdf(float* values, float* alpha, const float* light, const float* view,
        const float* uv, const float* record) const override;
    void getDefaultBrdfTableResolution(
        int& viewTheta, int& viewPhi, int& halfTheta, int& halfPhi, int& samples) const override;
    /// Class SVBRDF or EnergyPreservingSVBRDF, enclosing representations asked.
    bool supportsRepresentationNode(const lumf::LumfRepresentationNode* node) const override;
    bool createFromRepresentationNode(lumf::LumfRepresentationNode* node,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin,
        ov::ProgressListener* progress) override;
};

class SvbrdfCPU : public SvbrdfCPUBase {
public:
    static std::string key() { return "SVBRDF"; }
    bool supportsRepresentationItem() const override { return true; }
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

/// Evaluated through its operand decoders; no texture decoder.
class LayeredCPU final : public CPUDecoder {
public:
    static std::string key() { return "Layered"; }
    void evaluateBrdf(float* values, float* alpha, const float* light, const float* view,
        const float* uv, const float* record) const override;
    /// The node is a layered representation node.
    bool supportsRepresentationNode(const lumf::LumfRepresentationNode* node) const override;
    bool createFromRepresentationNode(lumf::LumfRepresentationNode* node,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin,
        ov::ProgressListener* progress) override;
};

} // namespace MIRAVEL::decode
