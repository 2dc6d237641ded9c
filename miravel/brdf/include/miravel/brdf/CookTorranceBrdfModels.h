/*
 * Supplies a microfacet specular lobe whose shape lives in a caller's array of one or two
 * roughnesses and whose Fresnel form is picked at compile time. The class template adds no data
 * members: its methods convert that array to and from lobe widths, a sharpness scale and optimiser
 * variables, so the two directions of each conversion must stay matched. Evaluation returns the
 * lobe alone, and applyFresnel yields the Fresnel factor separately. Three thin subclasses differ
 * only in their Fresnel policy, and their float instances are declared extern.
 */
#pragma once

#include <miravel/brdf/BoundedLobeParameters.h>
#include <miravel/brdf/FresnelTerms.h>
#include <miravel/brdf/LobeParameterMath.h>
#include <miravel/brdf/MicrofacetBasedBrdfModel.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

// Cook-Torrance: a Beckmann distribution with the Cook-Torrance geometry
// term and a full, Schlick or normalised Schlick Fresnel term; one roughness
// (isotropic) or two.

namespace MIRAVEL::brdf {

namespace cooktorrance {
/// G D / (pi c_v) with the Cook-Torrance G clamped to [0, 1] and the
/// Beckmann D without its 1/pi; 0 for a view or half vector within half a
/// degree of the horizon.
float isotropicLobe(const float* n, float m, const float* l, const float* v, float cosLight);
} // namespace cooktorrance

// Isotropic must be 0 or 1, because 2 - Isotropic is the length of the lobe array throughout.
// Distribution and Geometry only tell instances apart: the formula itself is fixed in
// isotropicLobe, so changing these arguments does not change the value. Fresnel must offer the
// compile-time constants that applyFresnel reads.
template <typename T, int One, typename Distribution, typename Fresnel, typename Geometry,
    int Isotropic>
class CookTorranceBrdfModel : public MicrofacetBasedBrdfModel<T, Fresnel> {
public:
    using MicrofacetBasedBrdfModel<T, Fresnel>::MicrofacetBasedBrdfModel;

    // All three Fresnel subclasses report this same kind, so it cannot tell them apart.
    typename LambertBasedBrdfModel<T>::SpecularVariant getModelKind() const override
    {
        return decode::SpecularVariant(SpecularVariantBase::CookTorrance);
    }
    int getNumSpecularLobeParameters() const override { return 2 - Isotropic; }
    bool isAnisotropic() const override { return Isotropic == 0; }

    /// The value is not used: the full term of the relative index, or Schlick
    /// (clamped to [0, 1], divided by F0 when normalised); the parameter is
    /// 1 without a Fresnel array.
    T applyFresnel(T cosine, T, const T* fresnel) const override
    {
        // Only fresnel[0] is read below, so a coloured Fresnel is refused rather than having its
        // first channel stand for the others.
        if (this->hasColoredFresnel())
            throw std::runtime_error("Generic Fresnel term does not support colored Fresnel yet!");
        const T parameter = fresnel ? fresnel[0] : T(1);
        if constexpr (Fresnel::dielectric) {
            return fresnelterm::dielectric(cosine, parameter);
        } else {
            // The clamp comes before the division, so a normalised result may exceed 1: with F0
            // 0.04, a term of 1 at grazing incidence becomes 25, while normal incidence gives 0.04
            // / 0.04 = 1.
            const T term = std::clamp(fresnelterm::schlick(cosine, parameter), T(0), T(1));
            return Fresnel::normalized ? fresnelterm::normalizedByF0(term, parameter) : term;
        }
    }

    // --- lobe parameters: the roughness m, or m_x and m_y.
    T getLobeWidth(const T* lobe) const override
    {
        // The isotropic case must not touch lobe[1], since its array holds one value.
        const T mean = Isotropic ? lobe[0] : (lobe[0] + lobe[1]) * T(0.5);
        return lobemath::roughnessWidth(mean);
    }
    std::pair<T, T> getAnisotropicLobeWidths(const T* lobe) const override
    {
        if constexpr (Isotropic)
            return LambertBasedBrdfModel<T>::getAnisotropicLobeWidths(lobe);
        else
            return { lobemath::roughnessWidth(lobe[0]), lobemath::roughnessWidth(lobe[1]) };
    }
    T lobeParameterFromWidth(T width) const override { return lobemath::roughnessFromWidth(width); }
    /// 0.65 - 0.6 t (t not clamped), the mean of the pair with ratio r.
    void initSpecularLobeParameters(T* out, T t, T ratio) const override
    {
        const T roughness = T(0.65) - T(0.6) * t;
        if constexpr (Isotropic) {
            out[0] = roughness;
        } else {
            // Solves for a pair with ratio r whose average is the roughness: t = 0.5 and r = 3
            // give 0.35, then 0.175 and 0.525. A ratio of -1 would divide by zero.
            const T mean = roughness * T(2) / (ratio + T(1));
            out[0] = mean;
            out[1] = mean * ratio;
        }
    }
    void initSpecularLobeParameters(T* out) const override
    {
        // The middle start value: roughness 0.35, the same on both axes.
        initSpecularLobeParameters(out, T(0.5), T(1));
    }
    void scaleSpecularLobeParameters(T* lobe, T factor, int) const override
    {
        for (int i = 0; i < 2 - Isotropic; ++i)
            lobe[i] = lobemath::scaledWidth(
                lobe[i], factor, lobemath::roughnessLowerBound, lobemath::roughnessUpperBound);
    }
    T lobeParameterFromSharpness(T t) const override
    {
        // The upper roughness bound is passed first because sharpness runs against roughness;
        // sharpnessFromLobeParameter must use the same order to remain the inverse.
        return lobemath::parameterAtSharpness(
            t, lobemath::roughnessUpperBound, lobemath::roughnessLowerBound);
    }
    T sharpnessFromLobeParameter(T parameter) const override
    {
        return lobemath::sharpnessOfParameter(
            parameter, lobemath::roughnessUpperBound, lobemath::roughnessLowerBound);
    }
    T getNormalizedUpperBound(int) const override
    {
        // The bounds trade places on the sharpness scale: the smallest roughness is the sharpest
        // lobe. The index is ignored, as both axes share one range.
        return sharpnessFromLobeParameter(lobemath::roughnessLowerBound);
    }
    T getNormalizedLowerBound(int) const override
    {
        return sharpnessFromLobeParameter(lobemath::roughnessUpperBound);
    }
    /// No averaging: only the smaller roughness first.
    void snapToIsotropic(T* lobe, T* rotation) const override
    {
        if constexpr (!Isotropic) {
            // Swapping the roughnesses and turning the frame a quarter belong together; either
            // alone would change the lobe's orientation. For example, (0.4, 0.1) becomes (0.1,
            // 0.4), while equal or ordered pairs keep their rotation.
            if (lobe && lobe[0] > lobe[1]) {
                lobemath::rotateQuarter(rotation);
                std::swap(lobe[0], lobe[1]);
            }
        } else {
            (void)lobe;
            (void)rotation;
        }
    }

    // --- evaluation: the lobe without Fresnel, already normalised.
    T getSpecularNormalization(const T*) const override { return T(1); }
    T evaluateSpecularUnnormalized(
        const T* normal, T, const T* lobe, const T* light, const T* view, T cosLight) const override
    {
        if constexpr (!Isotropic) {
            (void)normal;
            (void)lobe;
            (void)light;
            (void)view;
            (void)cosLight;
            throw std::runtime_error("Anisotropic CookTorrance not implemented yet!");
        } else {
            // The helper takes float pointers, so this branch compiles only when T is float.
            return cooktorrance::isotropicLobe(normal, lobe[0], light, view, cosLight);
        }
    }
    T evaluateSpecular(const T* normal, T rotation, const T* lobe, const T* light, const T* view,
        T cosLight) const override
    {
        // Skips the normalisation factor because getSpecularNormalization returns 1; if that ever
        // changes, this shortcut must change with it.
        return evaluateSpecularUnnormalized(normal, rotation, lobe, light, view, cosLight);
    }

    // --- bounded optimisation: 0.1 / m, whatever the row.
    void restoreSpecularParametersFromBoundedOptimization(
        const T* variables, T* lobe, int) const override
    {
        for (int i = 0; i < 2 - Isotropic; ++i)
            lobe[i] = bounded::roughnessFromVariable(variables[i]);
    }

protected:
    // The counterpart of restoreSpecularParametersFromBoundedOptimization: both must use the same
    // mapping and count, so that a roughness of 0.2 is stored as 0.5 and read back as 0.2.
    void writeLobeVariables(const T* lobe, T* variables, int) const override
    {
        for (int i = 0; i < 2 - Isotropic; ++i)
            variables[i] = bounded::roughnessToVariable(lobe[i]);
    }
};

// Takes Fresnel before One, unlike the class template, so arguments cannot be copied across in the
// same order.
template <typename T, typename Fresnel, int One, int Isotropic>
using CookTorranceBeckmannBrdfModel = CookTorranceBrdfModel<T, One, MicrofacetBeckmann<T>, Fresnel,
    GeometryCookTorrance<T>, Isotropic>;

template <typename T, int One, int Isotropic>
class CookTorranceBrdfModelClassic
    : public CookTorranceBeckmannBrdfModel<T, NormalizedFresnelTerm<T, FresnelTermFull<T>, 1, 0, 0>,
          One, Isotropic> {
    using Base = CookTorranceBeckmannBrdfModel<T,
        NormalizedFresnelTerm<T, FresnelTermFull<T>, 1, 0, 0>, One, Isotropic>;

public:
    using Base::Base;
};

template <typename T, int One, int Isotropic>
class CookTorranceBrdfModelFSchlick
    : public CookTorranceBeckmannBrdfModel<T,
          NormalizedFresnelTerm<T, FresnelTermSchlick<T>, 1, 0, 0>, One, Isotropic> {
    using Base = CookTorranceBeckmannBrdfModel<T,
        NormalizedFresnelTerm<T, FresnelTermSchlick<T>, 1, 0, 0>, One, Isotropic>;

public:
    using Base::Base;
};

// The 1 in fourth place sets Fresnel::normalized, the sole difference from the plain Schlick
// class.
template <typename T, int One, int Isotropic>
class CookTorranceBrdfModelFSchlickNormalized
    : public CookTorranceBeckmannBrdfModel<T,
          NormalizedFresnelTerm<T, FresnelTermSchlick<T>, 1, 1, 0>, One, Isotropic> {
    using Base = CookTorranceBeckmannBrdfModel<T,
        NormalizedFresnelTerm<T, FresnelTermSchlick<T>, 1, 1, 0>, One, Isotropic>;

public:
    using Base::Base;
};

// These declarations suppress implicit instantiation, so each needs a matching explicit
// instantiation in one source file, or linking fails. Keep both lists in step when adding a
// variant.
extern template class CookTorranceBrdfModelClassic<float, 1, 1>;
extern template class CookTorranceBrdfModelClassic<float, 1, 0>;
extern template class CookTorranceBrdfModelFSchlick<float, 1, 1>;
extern template class CookTorranceBrdfModelFSchlick<float, 1, 0>;
extern template class CookTorranceBrdfModelFSchlickNormalized<float, 1, 1>;
extern template class CookTorranceBrdfModelFSchlickNormalized<float, 1, 0>;

} // namespace MIRAVEL::brdf
