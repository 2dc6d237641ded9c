#pragma once

#include <miravel/decode/CPUDecoder.h>
#include <miravel/decode/TextureDecoder.h>

#include <string>

// The decoders of the two factorised-BTF flavours, registered under their
// node type keys. So far they answer what they are; their loads answer
// false until the factorised model behind them is built.

namespace MIRAVEL::decode {

/// "com.orvane.Dfmf", made once.
const std::string& dfmfTypeKey();
/// "com.orvane.Dpvf", made once.
const std::string& dpvfTypeKey();

class DfmfCPU final : public CPUDecoder {
public:
    static std::string key() { return dfmfTypeKey(); }
    void evaluateBrdf(float* values, float* alpha, const float* light, const float* view,
        const float* uv, const float* record) const override;
    bool supportsRepresentationNode(const lumf::LumfRepresentationNode* node) const override;
    bool createFromRepresentationNode(lumf::LumfRepresentationNode* node,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin,
        ov::ProgressListener* progress) override;
};

class DpvfCPU final : public CPUDecoder {
public:
    static std::string key() { return dpvfTypeKey(); }
    void evaluateBrdf(float* values, float* alpha, const float* light, const float* view,
        const float* uv, const float* record) const override;
    bool supportsRepresentationNode(const lumf::LumfRepresentationNode* node) const override;
    bool createFromRepresentationNode(lumf::LumfRepresentationNode* node,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin,
        ov::ProgressListener* progress) override;
};

/// What both factorised-BTF texture decoders answer.
class FactorizedBtfTextures : public TextureDecoder {
public:
    std::string getShaderCode() const override { return std::string(); }
    lumf::RepresentationClass getRepresentationClass() const override
    {
        return lumf::RepresentationClass(lumf::RepresentationClass::FactorizedBTF);
    }
    lumf::ColorEncodingVariant getColorEncoding() const override { return m_colorEncoding; }
    bool loadFromRepresentationNode(lumf::LumfRepresentationNode* node,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
        ov::ProgressListener* progress) override;

protected:
    lumf::ColorEncodingVariant m_colorEncoding;
};

class DfmfTextures final : public FactorizedBtfTextures {
public:
    static std::string key() { return dfmfTypeKey(); }
    std::string getRepresentationTypeKey() const override { return dfmfTypeKey(); }
};

class DpvfTextures final : public FactorizedBtfTextures {
public:
    static std::string key() { return dpvfTypeKey(); }
    std::string getRepresentationTypeKey() const override { return dpvfTypeKey(); }
};

} // namespace MIRAVEL::decode
