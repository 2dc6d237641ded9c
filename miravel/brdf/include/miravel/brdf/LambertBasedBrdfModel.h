#pragma once

#include <lumf/ModelVariants.h>

#include <ov/image/ImageFwd.h>

#include <cstddef>
#include <utility>

namespace MIRAVEL::brdf {

/// The root of every analytic BRDF model: a configured evaluator without
/// per-material state. The caller owns the material's numbers and hands them
/// to every operation as flat arrays: lobe parameters
/// (getNumSpecularLobeParameters floats), Fresnel parameters
/// (getNumFresnelParameters) and sheen parameters (getNumSheenLobeParameters).
/// Directions and normals are three floats, unit length, pointing away from
/// the surface; colours are passed one channel at a time.
///
/// Ownership: made on the heap by the factory, owned by the caller and
/// destroyed through the virtual destructor. Thread safety: every operation
/// but setInitialFresnelValue and updateFresnelBounds only reads the model,
/// so many threads may use one model at once.
///
/// The class decides every classification answer; the answers never change.
/// Operations a class does not support throw std::runtime_error "MISSING
/// IMPLEMENTATION of <name>() for this BRDF model!".
template <typename T> class LambertBasedBrdfModel {
public:
    using SpecularVariant = decode::SpecularVariant;
    using BrdfModelVariant = decode::BrdfModelVariant;

    LambertBasedBrdfModel() = default;
    LambertBasedBrdfModel(const LambertBasedBrdfModel&) = delete;
    LambertBasedBrdfModel& operator=(const LambertBasedBrdfModel&) = delete;
    virtual ~LambertBasedBrdfModel() = default;

    // --- classification and lobe evaluation --------------------------------------------------
    virtual SpecularVariant getModelKind() const = 0;
    /// Unset unless the class follows a named formulation.
    virtual BrdfModelVariant getVariant() const;
    virtual T getSpecularNormalization(const T* lobe) const = 0;
    /// The cosine-weighted lobe before normalisation; `cosLight` is max(n.l, 0).
    virtual T evaluateSpecularUnnormalized(const T* normal, T rotation, const T* lobe,
        const T* light, const T* view, T cosLight) const = 0;
    /// evaluateSpecularUnnormalized times getSpecularNormalization.
    virtual T evaluateSpecular(const T* normal, T rotation, const T* lobe, const T* light,
        const T* view, T cosLight) const;
    virtual T energyCompensationFactor(
        T cosLight, T cosView, const T* lobe, const T* fresnel) const;
    virtual T energyCompensationTerm(
        T cosLight, T cosView, const T* lobe, const T* fresnel, T fresnelAverageScale) const;
    virtual T applyFresnel(T cosine, T value, const T* fresnel) const;
    /// The cosine-weighted sheen lobe; writes the sheen albedo.
    virtual T evaluateSheen(T& albedo, const T* normal, const T* light, const T* view, T cosLight,
        const T* sheen) const;
    /// The factor on everything under the sheen.
    virtual T getSheenScale(const T* sheenColor, int channels, T albedo) const;
    /// One cosine-weighted value per direction pair, one channel.
    virtual void evaluate(const T* normal, T rotation, T diffuse, T specular, const T* lobe,
        const T* fresnel, const T* lights, const T* views, T* out, std::size_t count) const;
    /// Directions in the local frame (z along the normal).
    virtual T geometryTerm(
        T rotation, const T* lobe, const T* light, const T* view, const T* half) const;
    virtual T grazingTerm(T rotation, const T* lobe, const T* direction) const;

    // --- lobe widths ---------------------------------------------------------------------------
    virtual T getLobeWidth(const T* lobe) const = 0;
    virtual T getLobeWidthAt(const T* lobe) const;
    virtual T lobeParameterFromWidth(T width) const = 0;
    virtual std::pair<T, T> getAnisotropicLobeWidths(const T* lobe) const;
    virtual T getLobeWidthScaled(const T* lobe) const;

    // --- counts and features ---------------------------------------------------------------------
    /// Channels of the resource of a resource semantic for this model.
    virtual int getNumChannels(int semantic) const;
    virtual int getNumSpecularLobeParameters() const = 0;
    virtual int getNumGaussianLobeParameters() const;
    virtual int getNumLobes() const;
    virtual int getNumFresnelParameters() const;
    virtual int getNumSheenLobeParameters() const;
    virtual bool hasEnergyPreservation() const;
    virtual bool isAnisotropic() const;
    virtual bool hasFresnel() const;
    virtual bool hasSheen() const;
    virtual bool hasColoredFresnel() const;
    virtual bool isFresnelNormalized() const;

    // --- parameters ------------------------------------------------------------------------------
    virtual void initFresnelParameters(T* fresnel, int mode) const;
    virtual void setInitialFresnelValue(T value);
    virtual void updateFresnelBounds(T value);
    /// The largest scale of the specular colour for Fresnel parameter `f0`.
    virtual T getSpecularColorUpperBound(T f0) const;
    /// Writes lobeParameterFromSharpness(sharpness) into every lobe parameter.
    virtual void initSpecularLobeParameters(T* lobe, T sharpness, T anisotropyRatio) const;
    virtual void initSpecularLobeParameters(T* lobe) const = 0;
    /// Divides the widths by `factor`, clamped to the bounds of `boundRow`
    /// where the family honours the row.
    virtual void scaleSpecularLobeParameters(T* lobe, T factor, int boundRow) const = 0;
    virtual T lobeParameterFromSharpness(T sharpness) const = 0;
    virtual T sharpnessFromLobeParameter(T parameter) const = 0;
    virtual T getNormalizedUpperBound(int boundRow) const = 0;
    virtual T getNormalizedLowerBound(int boundRow) const = 0;
    virtual T* getSheenLobeParameters(T* sheen) const;
    virtual const T* getSheenLobeParameters(const T* sheen) const;
    virtual T getSheenLobeParameterMin() const;
    virtual T getSheenLobeParameterMax() const;
    virtual void initSheenLobeParameters(T* sheen) const;
    virtual void initSheenLobeParameters(T* sheen, T start) const;

    // --- bounded optimisation ------------------------------------------------------------------
    /// The lobe variables, then the Fresnel variables. `fresnel` may be
    /// null; the GGX, Ward and Cook-Torrance forms accept a null `lobe` too.
    /// `boundRow` is the row of the lobe-parameter bounds.
    virtual void prepareSpecularParametersForBoundedOptimization(
        const T* lobe, const T* fresnel, T* variables, int boundRow) const;
    virtual void restoreSpecularParametersFromBoundedOptimization(
        const T* variables, T* lobe, int boundRow) const;
    /// `lobe` and `fresnel` may be null where the family's prepare form
    /// accepts it.
    virtual void restoreParametersFromBoundedOptimization(
        const T* variables, T* lobe, T* fresnel, int boundRow) const = 0;
    virtual void prepareFresnelParametersForBoundedOptimization(
        const T* fresnel, T* variables) const;
    virtual void restoreFresnelParametersForBoundedOptimization(
        const T* variables, T* fresnel) const;
    virtual void prepareSheenLobeParametersForBoundedOptimization(
        const T* sheen, T* variables) const;
    virtual void restoreSheenLobeParametersFromBoundedOptimization(
        const T* variables, T* sheen) const;
    virtual T sheenRegularizationWeight(const T* sheen) const;
    /// `minimum` may be null.
    virtual T sheenBoundPenalty(const T* variables, const T* minimum) const;
    /// `lobe` may be null.
    virtual void snapToIsotropic(T* lobe, T* rotation) const;
    virtual T specularRegularizationWeight(const T* lobe, int boundRow) const;
    /// `minimum` (the smallest admissible lobe parameter) may be null.
    virtual T specularBoundPenalty(const T* variables, int boundRow, const T* minimum) const;
    virtual T fresnelBoundPenalty(const T* variables) const;

    // --- prepared evaluation for one fixed geometry -------------------------------------------
    /// Bytes of the plain cache.
    virtual int getEvaluationDataSize() const;
    virtual void prepareEvaluationData(
        const T* normal, T rotation, T scale, const T* light, const T* view, T* data) const;
    /// One channel's value, also written to `result`.
    virtual T evaluatePrepared(
        T& result, T diffuse, T specular, const T* lobe, const T* fresnel, const T* data) const;
    /// Bytes of the component cache.
    virtual int getComponentEvaluationDataSize() const;
    virtual void prepareComponentEvaluationData(
        const T* normal, T rotation, T scale, const T* light, const T* view, T* data) const;
    /// (diffuse term, specular term, Schlick weight) into `result`.
    virtual void evaluatePreparedComponents(T* result, const T* lobe, const T* data) const;

    // --- parameter textures ----------------------------------------------------------------------
    virtual bool needsParameterConversion(int target, int semantic) const;
    /// `source` and `lobeSource` may be null.
    virtual bool convertParameterTexture(int target, int semantic, ov::Image<T>& out,
        std::size_t width, std::size_t height, std::size_t depth, const ov::Image<T>* source,
        const ov::Image<T>* lobeSource) const;
};

/// Throws std::runtime_error "MISSING IMPLEMENTATION of <operation>() for
/// this BRDF model!".
[[noreturn]] void throwMissingImplementation(const char* operation);

extern template class LambertBasedBrdfModel<float>;

} // namespace MIRAVEL::brdf
