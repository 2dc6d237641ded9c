#pragma once

#include <miravel/decode/CPUDecoder.h>
#include <miravel/decode/TextureDecoder.h>

#include <string>

// The decoders of both car-paint generations. So far they answer what they
// are and what they support; their loads answer false until the car-paint
// models behind them are built (their model bases join then).

namespace MIRAVEL::decode {

class CarPaintCPU final : public CPUDecoder {
public:
    static std::string key() { return "CarPaint"; }
    void evaluateBrdf(float* values, float* alpha, const float* light, const float* view,
        const float* uv, const float* record) const override;
    void getDefaultBrdfTableResolution(
        int& viewTheta, int& viewPhi, int& halfTheta, int& halfPhi, int& samples) const override;
    /// The binder's refractive index differs from 1 (1.45 in a new decoder).
    bool hasClearcoat() const override { return m_binderIor != 1.0f; }
    /// The node is a car-paint node.
    bool supportsRepresentationNode(const lumf::LumfRepresentationNode* node) const override;
    bool createFromRepresentationNode(lumf::LumfRepresentationNode* node,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin,
        ov::ProgressListener* progress) override;

private:
    float m_binderIor = 1.45f;
};

class Cpa2CPU final : public CPUDecoder {
public:
    static std::string key() { return "CarPaint2"; }
    void evaluateBrdf(float* values, float* alpha, const float* light, const float* view,
        const float* uv, const float* record) const override;
    void getDefaultBrdfTableResolution(
        int& viewTheta, int& viewPhi, int& halfTheta, int& halfPhi, int& samples) const override;
    /// Class CarPaint2 at version 1.1 or later.
    bool supportsRepresentationNode(const lumf::LumfRepresentationNode* node) const override;
    bool supportsRepresentationItem() const override { return true; }
    bool createFromRepresentationNode(lumf::LumfRepresentationNode* node,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin,
        ov::ProgressListener* progress) override;

private:
    float m_flakeUvScale[2] = { 1.0f, 1.0f };
};

/// What both car-paint texture decoders answer about their model.
template <lumf::RepresentationClass::value_type Class>
class CarPaintTexturesBase : public TextureDecoder {
public:
    std::string getShaderCode() const override { return std::string(); }
    lumf::RepresentationClass getRepresentationClass() const override
    {
        return lumf::RepresentationClass(Class);
    }
    /// More than one texel.
    bool isSpatiallyVarying() const override { return getWidthPixel() * getHeightPixel() > 1; }
    DiffuseVariant getDiffuseModel() const override
    {
        return DiffuseVariant(DiffuseVariant::Lambert);
    }
    bool hasFresnel() const override { return true; }
    FresnelVariant getFresnelVariant() const override
    {
        return FresnelVariant(FresnelVariant::Schlick1994);
    }
};

class CarPaintTextures final : public CarPaintTexturesBase<lumf::RepresentationClass::CarPaint> {
public:
    static std::string key() { return "CarPaint"; }
    bool loadFromRepresentationNode(lumf::LumfRepresentationNode* node,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
        ov::ProgressListener* progress) override;
};

class Cpa2Textures final : public CarPaintTexturesBase<lumf::RepresentationClass::CarPaint2> {
public:
    static std::string key() { return "CarPaint2"; }
    bool supportsRepresentationItem() const override { return true; }
    bool loadFromRepresentationNode(lumf::LumfRepresentationNode* node,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
        ov::ProgressListener* progress) override;
};

} // namespace MIRAVEL::decode
