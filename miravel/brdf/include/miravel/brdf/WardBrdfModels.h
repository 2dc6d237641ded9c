#pragma once

#include <miravel/brdf/FresnelTerms.h>
#include <miravel/brdf/LobeParameterMath.h>
#include <miravel/brdf/MicrofacetBasedBrdfModel.h>
#include <miravel/brdf/PendingLobeOperations.h>

#include <cmath>
#include <utility>

// The four Ward variants. Form 0 is isotropic (one width), 1 anisotropic with
// two widths, 2 anisotropic as a slope covariance with three parameters;
// `Fresnel` switches the Fresnel term on, `NormalizedFresnel` its
// normalisation. Every form reports one Fresnel parameter, also without the
// term.

namespace MIRAVEL::brdf {

/// Base of the Ward leaves; `Derived` is the leaf.
template <typename T, typename Derived, int Form, int Fresnel, int NormalizedFresnel>
class WardBasedBrdfModel : public MicrofacetBasedBrdfModel<T, DefaultFresnelTerm> {
public:
    using MicrofacetBasedBrdfModel<T, DefaultFresnelTerm>::MicrofacetBasedBrdfModel;

    typename LambertBasedBrdfModel<T>::SpecularVariant getModelKind() const override
    {
        return decode::SpecularVariant(SpecularVariantBase::Ward);
    }
    int getNumSpecularLobeParameters() const override { return Form + 1; }
    bool isAnisotropic() const override { return Form > 0; }
    bool hasFresnel() const override { return Fresnel != 0; }
    bool isFresnelNormalized() const override { return NormalizedFresnel != 0; }

    T applyFresnel(T cosine, T value, const T* fresnel) const override
    {
        return fresnelterm::defaultTerm(cosine, value, fresnel[0], false, NormalizedFresnel != 0);
    }

    // --- lobe parameters: alpha; alpha_x, alpha_y; or alpha_x, the cross
    // term and alpha_y.
    T getLobeWidth(const T* lobe) const override
    {
        if constexpr (Form == 0)
            return lobe[0] * lobemath::sqrt2;
        else
            return (lobe[0] + lobe[secondWidth]) * T(0.5) * lobemath::sqrt2;
    }
    /// The anisotropic forms measure the mean width as an angle squared.
    T getLobeWidthAt(const T* lobe) const override
    {
        if constexpr (Form == 0) {
            return getLobeWidth(lobe);
        } else {
            const T mean = (lobe[0] + lobe[secondWidth]) * T(0.5);
            const T theta = std::acos(std::sqrt(T(1) - mean));
            return theta * theta;
        }
    }
    std::pair<T, T> getAnisotropicLobeWidths(const T* lobe) const override
    {
        if constexpr (Form == 0)
            return LambertBasedBrdfModel<T>::getAnisotropicLobeWidths(lobe);
        else
            return { lobe[0] * lobemath::sqrt2, lobe[secondWidth] * lobemath::sqrt2 };
    }
    T lobeParameterFromWidth(T width) const override { return width * lobemath::inverseSqrt2; }
    void initSpecularLobeParameters(T* out, T t, T ratio) const override
    {
        const T width = lobeParameterFromSharpness(t);
        if constexpr (Form == 0) {
            out[0] = width;
        } else {
            const T mean = T(2) * width / (ratio + T(1));
            out[0] = mean;
            if constexpr (Form == 2)
                out[1] = T(0);
            out[secondWidth] = mean * ratio;
        }
    }
    void initSpecularLobeParameters(T* out) const override
    {
        constexpr T defaultWidth = T(0.35);
        out[0] = defaultWidth;
        if constexpr (Form == 2)
            out[1] = T(0);
        if constexpr (Form > 0)
            out[secondWidth] = defaultWidth;
    }
    /// Within the bounds of `boundRow`; the cross term stays.
    void scaleSpecularLobeParameters(T* lobe, T factor, int boundRow) const override
    {
        const T lower = lobemath::widthLowerBounds[boundRow];
        const T upper = lobemath::widthUpperBounds[boundRow];
        lobe[0] = lobemath::scaledWidth(lobe[0], factor, lower, upper);
        if constexpr (Form > 0)
            lobe[secondWidth] = lobemath::scaledWidth(lobe[secondWidth], factor, lower, upper);
    }
    T lobeParameterFromSharpness(T t) const override
    {
        return lobemath::parameterAtSharpness(
            t, lobemath::widthUpperBounds[0], lobemath::widthLowerBounds[0]);
    }
    T sharpnessFromLobeParameter(T parameter) const override
    {
        return lobemath::sharpnessOfParameter(
            parameter, lobemath::widthUpperBounds[0], lobemath::widthLowerBounds[0]);
    }
    T getNormalizedUpperBound(int boundRow) const override
    {
        return sharpnessFromLobeParameter(lobemath::widthLowerBounds[boundRow]);
    }
    T getNormalizedLowerBound(int boundRow) const override
    {
        return sharpnessFromLobeParameter(lobemath::widthUpperBounds[boundRow]);
    }
    void snapToIsotropic(T* lobe, T* rotation) const override
    {
        if constexpr (Form > 0) {
            if (lobe)
                lobemath::snapWidthPair(lobe[0], lobe[secondWidth], rotation);
        } else {
            (void)lobe;
            (void)rotation;
        }
    }

    MIRAVEL_BRDF_PENDING_LOBE_EVALUATION(T)
    MIRAVEL_BRDF_PENDING_BOUNDED_RESTORE(T)

private:
    /// The entry of the second width: after the cross term in form 2.
    static constexpr int secondWidth = Form == 2 ? 2 : 1;
};

#define MIRAVEL_BRDF_WARD_LEAF(Leaf)                                                               \
    template <typename T, int Form, int Fresnel, int NormalizedFresnel>                            \
    class Leaf : public WardBasedBrdfModel<T, Leaf<T, Form, Fresnel, NormalizedFresnel>, Form,     \
                     Fresnel, NormalizedFresnel> {                                                 \
        using Base = WardBasedBrdfModel<T, Leaf, Form, Fresnel, NormalizedFresnel>;                \
                                                                                                   \
    public:                                                                                        \
        using Base::Base;                                                                          \
    };
MIRAVEL_BRDF_WARD_LEAF(Ward92BrdfModel)
MIRAVEL_BRDF_WARD_LEAF(WardDuer06BrdfModel)
MIRAVEL_BRDF_WARD_LEAF(WardBalanced10BrdfModel)
MIRAVEL_BRDF_WARD_LEAF(WardVRayBrdfModel)
#undef MIRAVEL_BRDF_WARD_LEAF

/// X(Leaf, form, fresnel, normalizedFresnel) for every Ward class the factory
/// makes.
#define MIRAVEL_BRDF_FOR_EACH_WARD_FORM(X, Leaf)                                                   \
    X(Leaf, 0, 0, 1)                                                                               \
    X(Leaf, 0, 1, 0)                                                                               \
    X(Leaf, 0, 1, 1)                                                                               \
    X(Leaf, 1, 0, 1)                                                                               \
    X(Leaf, 1, 1, 0)                                                                               \
    X(Leaf, 1, 1, 1)                                                                               \
    X(Leaf, 2, 0, 1)                                                                               \
    X(Leaf, 2, 1, 0)                                                                               \
    X(Leaf, 2, 1, 1)
#define MIRAVEL_BRDF_FOR_EACH_WARD_CLASS(X)                                                        \
    MIRAVEL_BRDF_FOR_EACH_WARD_FORM(X, Ward92BrdfModel)                                            \
    MIRAVEL_BRDF_FOR_EACH_WARD_FORM(X, WardDuer06BrdfModel)                                        \
    MIRAVEL_BRDF_FOR_EACH_WARD_FORM(X, WardBalanced10BrdfModel)                                    \
    MIRAVEL_BRDF_FOR_EACH_WARD_FORM(X, WardVRayBrdfModel)

#define MIRAVEL_BRDF_EXTERN_WARD(Leaf, form, fresnel, normalized)                                  \
    extern template class Leaf<float, form, fresnel, normalized>;
MIRAVEL_BRDF_FOR_EACH_WARD_CLASS(MIRAVEL_BRDF_EXTERN_WARD)
#undef MIRAVEL_BRDF_EXTERN_WARD

} // namespace MIRAVEL::brdf
