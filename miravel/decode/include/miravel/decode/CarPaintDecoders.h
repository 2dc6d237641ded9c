#pragma once

#include <miravel/decode/CPUDecoder.h>
#include <miravel/decode/TextureDecoder.h>

#include <string>

#include <miravel/carpaint/CarPaintModel.h>
#include <miravel/cpa2/CarPaint2.h>

// The decoders of both car-paint generations. The CPU decoders evaluate the
// models of miravel/fitting and add the horizon, flakes, hue rotation and
// colour conversion; the texture decoders still answer false to a load.

namespace MIRAVEL::decode {

/// The CPU decoder of the first car-paint generation ("CarPaint").
/// Loading fills the model; evaluation then only reads it, on any number of
/// threads. Exceptions of the model loader pass through the load.
class CarPaintCPU final : public CPUDecoder, public carpaint::CarPaintBase {
public:
    static std::string key() { return "CarPaint"; }
    /// Colour table times lobes, plus flakes, hue rotation and output matrix;
    /// zeros for a light or view below the horizon. Alpha is 1.
    void evaluateBrdf(float* values, float* alpha, const float* light, const float* view,
        const float* uv, const float* record) const override;
    /// The flat coat of the binder's index, the same value in every channel.
    float* evaluateClearcoatReflection(float* values, const float* direction, float* reflected,
        const float* uv, const float* record) const override;
    void getDefaultBrdfTableResolution(
        int& viewTheta, int& viewPhi, int& halfTheta, int& halfPhi, int& samples) const override;
    /// The binder's refractive index differs from 1 (1.45 in a new decoder).
    bool hasClearcoat() const override { return m_data.m_brdf.eta != 1.0f; }
    /// The node is a car-paint node.
    bool supportsRepresentationNode(const lumf::LumfRepresentationNode* node) const override;
    /// False for a target that is not trichromatic or a failed base load.
    bool createFromRepresentationNode(lumf::LumfRepresentationNode* node,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin,
        ov::ProgressListener* progress) override;

    /// The model the decoder evaluates; a load fills it.
    carpaint::CarPaintData& data() { return m_data; }
    const carpaint::CarPaintData& data() const { return m_data; }

private:
    carpaint::CarPaintData m_data;
};

/// The CPU decoder of the second car-paint generation ("CarPaint2"). Its
/// loads catch every std::exception, log it and answer false. Evaluation
/// only reads, on any number of threads.
class Cpa2CPU final : public CPUDecoder, public cpa2::CarPaintBase {
public:
    static std::string key() { return "CarPaint2"; }
    /// The model's BRDF through its colour transform, plus the flakes through
    /// theirs; zeros for a light or view below the horizon. Alpha is 1.
    void evaluateBrdf(float* values, float* alpha, const float* light, const float* view,
        const float* uv, const float* record) const override;
    /// The coat with its normal at uv; 0 and a zero direction without a coat.
    float* evaluateClearcoatReflection(float* values, const float* direction, float* reflected,
        const float* uv, const float* record) const override;
    void getDefaultBrdfTableResolution(
        int& viewTheta, int& viewPhi, int& halfTheta, int& halfPhi, int& samples) const override;
    bool hasClearcoat() const override { return hasCoating(); }
    /// Class CarPaint2 at version 1.1 or later.
    bool supportsRepresentationNode(const lumf::LumfRepresentationNode* node) const override;
    bool supportsRepresentationItem() const override { return true; }
    bool createFromRepresentationNode(lumf::LumfRepresentationNode* node,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin,
        ov::ProgressListener* progress) override;
    bool createFromRepresentationItem(lumf::resource::LumfRepresentationItem* item,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin,
        ov::ProgressListener* progress) override;

    /// The model the decoder evaluates; a load fills it. Call
    /// `updateFromModel` after changing it by hand.
    cpa2::CarPaint2Data& data() { return m_data; }
    const cpa2::CarPaint2Data& data() const { return m_data; }
    /// Sizes, flake uv scale and the coat's normal and transmission, taken
    /// from the model.
    void updateFromModel();

private:
    bool hasCoating() const { return m_data.coatingLayer.getItem() != nullptr; }
    /// The coat's index (1 without a coat) and its normal at uv.
    float coatAt(const float* uv, float* normal) const;

    cpa2::CarPaint2Data m_data;
    float m_flakeUvScale[2] = { 1.0f, 1.0f };
    std::shared_ptr<brdf::ClearCoatTransmissionModel> m_coatTransmission;
    std::shared_ptr<const utils::Texture<float>> m_coatNormals;
};

/// What both car-paint texture decoders answer about their model.
template <lumf::RepresentationClass::value_type Class>
class CarPaintTexturesBase : public TextureDecoder {
public:
    std::string getShaderCode() const override { return m_shaderCode; }
    lumf::RepresentationClass getRepresentationClass() const override
    {
        return lumf::RepresentationClass(Class);
    }
    /// More than one texel: the paint has flakes.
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

protected:
    std::string m_shaderCode;
};

/// The texture decoder of the first car-paint generation: uniforms, the
/// colour table, the flake patch atlas, its synthesis index and light lookup,
/// and the GLSL model. A load catches every std::exception after the target
/// check, logs it and answers false; what was built stays.
class CarPaintTextures final : public CarPaintTexturesBase<lumf::RepresentationClass::CarPaint>,
                               public carpaint::CarPaintBase {
public:
    static std::string key() { return "CarPaint"; }
    SpecularVariant getSpecularModel() const override { return m_specularModel; }
    BrdfModelVariant getSpecularModelVariant() const override { return m_specularVariant; }
    bool hasClearcoat() const override { return m_coatTransmission.isSet(); }
    TransmissionVariant getClearcoatTransmissionVariant() const override
    {
        return m_coatTransmission;
    }
    ClearcoatRefractionVariant getClearcoatRefractionVariant() const override
    {
        return m_coatRefraction;
    }
    bool loadFromRepresentationNode(lumf::LumfRepresentationNode* node,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
        ov::ProgressListener* progress) override;

    /// The steps of a load after the model is read, also for a model filled
    /// by hand: sizes, model kinds, uniforms, textures and shader for
    /// `shaderTarget`. Throws what the load catches.
    void buildFromModel(int shaderTarget, ov::ProgressListener* progress);
    /// The model; a load fills it.
    carpaint::CarPaintData& data() { return m_data; }

    /// Above 0 only the flake patches whose rating reaches it are packed.
    float m_flakePatchThreshold = 0.0f;

private:
    void setModelKinds();
    void setUniforms();
    void buildTexture(std::size_t kind);
    void assembleShader();

    carpaint::CarPaintData m_data;
    SpecularVariant m_specularModel;
    BrdfModelVariant m_specularVariant;
    TransmissionVariant m_coatTransmission;
    ClearcoatRefractionVariant m_coatRefraction;
};

/// The texture decoder of the second car-paint generation: uniforms, the
/// colour table, the flake texture array, the coat's normal map and the
/// GLSL model. Its loads catch every std::exception, log it and answer
/// false; what was built stays.
class Cpa2Textures final : public CarPaintTexturesBase<lumf::RepresentationClass::CarPaint2>,
                           public cpa2::CarPaintBase {
public:
    static std::string key() { return "CarPaint2"; }
    /// Index 1: the flake transform when it is a matrix the texels were not
    /// converted with (a spectral target); otherwise empty.
    std::shared_ptr<const ov::ColorTransform> getColorTransform(int index) const override;
    SpecularVariant getSpecularModel() const override { return m_specularModel; }
    BrdfModelVariant getSpecularModelVariant() const override { return m_specularVariant; }
    bool hasClearcoat() const override { return m_coatTransmission.isSet(); }
    TransmissionVariant getClearcoatTransmissionVariant() const override
    {
        return m_coatTransmission;
    }
    ClearcoatRefractionVariant getClearcoatRefractionVariant() const override
    {
        return m_coatRefraction;
    }
    bool supportsRepresentationItem() const override { return true; }
    bool loadFromRepresentationNode(lumf::LumfRepresentationNode* node,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
        ov::ProgressListener* progress) override;
    bool createFromRepresentationItem(lumf::resource::LumfRepresentationItem* item,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
        ov::ProgressListener* progress) override;

    /// The steps of a load after the model is read, also for a model filled
    /// by hand: sizes, model kinds, uniforms, textures and shader for
    /// `shaderTarget` and a material of widthMM x heightMM. Throws what the
    /// loads catch.
    void buildFromModel(
        int shaderTarget, float widthMM, float heightMM, ov::ProgressListener* progress);
    /// The model; a load fills it.
    cpa2::CarPaint2Data& data() { return m_data; }

private:
    bool hasCoating() const { return m_data.coatingLayer.getItem() != nullptr; }
    bool isMatrixFlakeTransformLeftToTheRenderer() const;
    void setModelKinds();
    void setUniforms();
    void buildTexture(std::size_t kind, ov::ProgressListener* progress);
    void assembleShader();

    cpa2::CarPaint2Data m_data;
    SpecularVariant m_specularModel;
    BrdfModelVariant m_specularVariant;
    TransmissionVariant m_coatTransmission;
    ClearcoatRefractionVariant m_coatRefraction;
};

} // namespace MIRAVEL::decode
