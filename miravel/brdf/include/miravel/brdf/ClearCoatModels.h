#pragma once

#include <lumf/ModelVariants.h>

// The clear coat's reflection and its transmission through the coat
// surface. Stateless; directions and the coat normal are unit 3-vectors in
// the texel's shading frame, pointing away from the surface; ior is the
// coat's index relative to the outside. The objects are made by
// CoatingLayer and held by shared pointers.

namespace MIRAVEL::brdf {

/// The light the coat surface reflects.
class ClearCoatReflectionModel {
public:
    virtual decode::SpecularVariant getModel() const = 0;
    virtual decode::BrdfModelVariant getVariant() const = 0;
    virtual decode::FresnelVariant getFresnelVariant() const = 0;
    /// True when the coat has a lobe (roughness) parameter.
    virtual bool isRough() const = 0;
    /// The cosine-weighted reflection of light `l` into view `v`.
    virtual float evaluate(
        const float* normal, float ior, float roughness, const float* l, const float* v) const = 0;

    virtual ~ClearCoatReflectionModel() = default;
};

/// A mirror coat: its reflection has no lobe to evaluate, so 0.
class SmoothClearCoat final : public ClearCoatReflectionModel {
public:
    decode::SpecularVariant getModel() const override { return {}; }
    decode::BrdfModelVariant getVariant() const override { return {}; }
    decode::FresnelVariant getFresnelVariant() const override;
    bool isRough() const override { return false; }
    float evaluate(const float*, float, float, const float*, const float*) const override
    {
        return 0.0f;
    }
};

/// A GGX coat lobe with height-correlated masking and Schlick Fresnel from
/// the ior.
class RoughClearCoatReflectionLumf18 final : public ClearCoatReflectionModel {
public:
    decode::SpecularVariant getModel() const override;
    decode::BrdfModelVariant getVariant() const override;
    decode::FresnelVariant getFresnelVariant() const override;
    bool isRough() const override { return true; }
    float evaluate(const float* normal, float ior, float roughness, const float* l,
        const float* v) const override;
};

/// The fraction of light passing the coat surface in and out.
class ClearCoatTransmissionModel {
public:
    virtual decode::TransmissionVariant getTransmissionModel() const = 0;
    virtual decode::ClearcoatRefractionVariant getTransmissionVariant() const = 0;
    virtual bool hasTransmissionColor() const = 0;
    /// The transmitted fraction of one direction; the direction stays.
    virtual float transmittance(const float* normal, float ior, const float* d) const = 0;
    /// The transmitted fraction of the pair. The refracting models bend `l`
    /// and `v` in place to the directions below the coat.
    virtual float evaluate(const float* normal, float ior, float* l, float* v) const = 0;

    virtual ~ClearCoatTransmissionModel() = default;
};

/// Refracts both directions; no solid-angle compression.
class RefractiveCCTModel : public ClearCoatTransmissionModel {
public:
    decode::TransmissionVariant getTransmissionModel() const override;
    decode::ClearcoatRefractionVariant getTransmissionVariant() const override;
    bool hasTransmissionColor() const override { return true; }
    float transmittance(const float* normal, float ior, const float* d) const override;
    float evaluate(const float* normal, float ior, float* l, float* v) const override;
};

/// As RefractiveCCTModel, the value divided by ior^2.
class RefractiveCCTModelLumf18 final : public RefractiveCCTModel {
public:
    decode::ClearcoatRefractionVariant getTransmissionVariant() const override { return {}; }
    float evaluate(const float* normal, float ior, float* l, float* v) const override;
};

/// The product of the exact transmittances; the directions stay.
class NonRefractiveCCTModel final : public ClearCoatTransmissionModel {
public:
    decode::TransmissionVariant getTransmissionModel() const override;
    decode::ClearcoatRefractionVariant getTransmissionVariant() const override { return {}; }
    bool hasTransmissionColor() const override { return true; }
    float transmittance(const float* normal, float ior, const float* d) const override;
    float evaluate(const float* normal, float ior, float* l, float* v) const override;
};

/// Schlick reflectance with F0 0.04 whatever the ior; the larger of the two
/// directions' reflectances is lost.
class SimpleNonRefractiveCCTModel final : public ClearCoatTransmissionModel {
public:
    decode::TransmissionVariant getTransmissionModel() const override;
    decode::ClearcoatRefractionVariant getTransmissionVariant() const override;
    bool hasTransmissionColor() const override { return false; }
    float transmittance(const float* normal, float ior, const float* d) const override;
    float evaluate(const float* normal, float ior, float* l, float* v) const override;
};

/// The exact unpolarised transmittance 1 - F of direction `d` into a medium
/// of index `ior`: 1 for ior 1, 0 within 0.008 of the horizon or under total
/// reflection.
float exactTransmittance(const float* normal, float ior, const float* d);

} // namespace MIRAVEL::brdf
