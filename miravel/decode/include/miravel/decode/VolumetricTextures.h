#pragma once

#include <miravel/decode/MultifluxTables.h>
#include <miravel/decode/TextureDecoder.h>

#include <lumf/material/VolumetricLayer.h>

#include <memory>
#include <string>
#include <vector>

// The texture decoder of a homogeneous translucent volume under a clear
// coat ("Volumetric"): the medium's parameter textures, the multi-flux
// tables of its scattered light, the extinction basis of its unscattered
// light, their uniforms and the GLSL model.

namespace MIRAVEL::brdf {
class CoatingLayer;
}

namespace MIRAVEL::decode {

/// Loaded once (from a node, an item, or by the renderer's material for a
/// rough coat over a volume), then only read. Every creation catches
/// std::exception, logs its text and answers false; the decoder may then be
/// partly filled.
class VolumetricTextures final : public TextureDecoder {
public:
    static std::string key() { return "Volumetric"; }

    std::string getShaderCode() const override { return shaderCode; }
    lumf::RepresentationClass getRepresentationClass() const override
    {
        return lumf::RepresentationClass(lumf::RepresentationClass::Volumetric);
    }
    bool isVolumetric() const override { return true; }
    bool hasClearcoat() const override { return hasCoating; }
    /// "RefractiveDirac" with a coat, else unset.
    TransmissionVariant getClearcoatTransmissionVariant() const override;
    bool supportsRepresentationItem() const override { return true; }
    bool loadFromRepresentationNode(lumf::LumfRepresentationNode* node,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
        ov::ProgressListener* progress) override;
    bool createFromRepresentationItem(lumf::resource::LumfRepresentationItem* item,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
        ov::ProgressListener* progress) override;

    /// The renderer material's path: tables, basis and colour transform are
    /// made whatever the target; `hasCoating` stays as it is.
    bool createForTranslucentMaterial(const lumf::VolumetricLayerParameters& parameters,
        const std::shared_ptr<brdf::CoatingLayer>& coat, const ColorSpecPtr& targetSpec,
        const lumf::ImageOrigin& origin, int shaderTarget, ov::ProgressListener* progress);

    /// The medium's uniforms into `uniforms` (only "IOR" for targets other
    /// than the renderer's).
    void setUniforms(const lumf::VolumetricLayerParameters& parameters,
        const std::shared_ptr<brdf::CoatingLayer>& coat, UniformMap& uniforms) const;
    /// The records "SigmaS", "SigmaA", "PhaseFuncG" and, for the renderer's
    /// target, the multi-flux tables and the shader code.
    void computeTextures(const lumf::VolumetricLayerParameters& parameters,
        const std::shared_ptr<brdf::CoatingLayer>& coat);
    /// Bits of `flags`: 0 a coat, 1 textured, 2 rough, 3 coloured. False and
    /// no shader for a target other than the renderer's.
    bool assembleShader(int flags);
    std::string buildShaderSource(int flags) const;
    /// 0 "MultifluxR", 1 "MultifluxT", 2 "MultifluxAngleInterp"; throws
    /// std::runtime_error "Multiflux Texture could not be created!" for
    /// another identifier.
    void getTextureFromMultifluxData(int identifier, TextureRecord& record) const;
    /// Spectralises the coefficients and clusters their extinction.
    void prepareExtinctionBasis(
        const lumf::VolumetricLayerParameters& parameters, const ColorSpecPtr& targetSpec);
    /// XYZ,E into the target as nine values, column after column. Throws
    /// std::runtime_error "Target color space does not provide a transform
    /// matrix" or "Target color space from Multiflux data transform matrix
    /// has wrong size".
    void prepareMultifluxColorTransform(const ColorSpecPtr& targetSpec);

    MultifluxData multiflux;
    std::vector<float> multifluxColorTransform;
    std::string shaderCode;
    std::vector<float> adaptiveBasisToTargetColorSpace;
    std::vector<float> extinctionCoeffInAdaptiveBasis;
    bool hasCoating = false;
    /// Pre-integrated Gaussian of a rough coat; the renderer's material fills it.
    utils::Texture<float> coatingGaussianTexture;

private:
    /// Parameters, tables, uniforms and textures of an item's layered
    /// representation.
    bool loadLayered(const lumf::VolumetricLayerParameters& parameters,
        const std::shared_ptr<brdf::CoatingLayer>& coat, ov::ProgressListener* progress, int steps);
};

} // namespace MIRAVEL::decode
