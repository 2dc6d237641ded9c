/*
 * Evaluates the Ward reflection lobes through one base template and four leaves that differ only
 * in the factor on the exponential. The direct path multiplies normalisation, exponential and
 * factor for one lobe and geometry. The prepared path first packs the geometry and the factor into
 * a float cache, from which changing lobes and colours are then evaluated. A cache therefore has
 * to be filled by the preparing method that matches its reader. The remaining methods translate
 * lobe parameters to and from widths, sharpness, textures and optimiser variables. The objects add
 * no data members of their own, so form and Fresnel behaviour are fixed at compile time.
 */
#pragma once

#include <miravel/brdf/BoundedLobeParameters.h>
#include <miravel/brdf/FresnelTerms.h>
#include <miravel/brdf/LobeParameterMath.h>
#include <miravel/brdf/MicrofacetBasedBrdfModel.h>
#include <miravel/brdf/ParameterTextureConversion.h>
#include <miravel/brdf/PreparedEvaluation.h>
#include <miravel/brdf/WardTerms.h>
#include <miravel/legacy/common/WardLobes.h>

#include <algorithm>
#include <cmath>
#include <utility>

// The four Ward variants. Form 0 is isotropic (one width), 1 anisotropic with
// two widths, 2 anisotropic as a slope covariance with three parameters;
// `Fresnel` switches the Fresnel term on, `NormalizedFresnel` its
// normalisation. Every form reports one Fresnel parameter, also without the
// term.

namespace MIRAVEL::brdf {

/// The published Ward variants; they differ in the factor on the exponential.
enum class WardVariant { Ward92, Duer06, Balanced10, VRay };

/// Base of the Ward leaves; `Derived` is the leaf and names its variant.
template <typename T, typename Derived, int Form, int Fresnel, int NormalizedFresnel>
class WardBasedBrdfModel : public MicrofacetBasedBrdfModel<T, DefaultFresnelTerm> {
public:
    using MicrofacetBasedBrdfModel<T, DefaultFresnelTerm>::MicrofacetBasedBrdfModel;

    // All four variants report the same kind, so this value alone does not tell Duer06 from VRay,
    // for example.
    typename LambertBasedBrdfModel<T>::SpecularVariant getModelKind() const override
    {
        return decode::SpecularVariant(SpecularVariantBase::Ward);
    }
    // One, two or three values for forms 0, 1 and 2; form 2 counts the cross term although it is
    // no width.
    int getNumSpecularLobeParameters() const override { return Form + 1; }
    bool isAnisotropic() const override { return Form > 0; }
    bool hasFresnel() const override { return Fresnel != 0; }
    // Independent of hasFresnel(): a class with Fresnel 0 and NormalizedFresnel 1 reports true
    // here, so hasFresnel() has to be asked first.
    bool isFresnelNormalized() const override { return NormalizedFresnel != 0; }

    // Reads a single Fresnel parameter and does not look at the `Fresnel` switch; leaving the term
    // out is up to the caller, as evaluatePrepared does.
    T applyFresnel(T cosine, T value, const T* fresnel) const override
    {
        return fresnelterm::defaultTerm(cosine, value, fresnel[0], false, NormalizedFresnel != 0);
    }

    // --- lobe parameters: alpha; alpha_x, alpha_y; or alpha_x, the cross
    // term and alpha_y.
    T getLobeWidth(const T* lobe) const override
    {
        // The mean of the two widths times sqrt(2): 0.1 and 0.3 give 0.2 * 1.414 = 0.283. The
        // cross term has no part in it.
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
            // Solves sin^2(theta) = mean. A mean of 0.25 gives acos(0.866) = 0.524, and 0.274
            // after squaring. The mean has to stay within [0, 1], since beyond 1 the root is NaN.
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
    // Undoes the sqrt(2) of getLobeWidth; for the anisotropic forms the result stands for the mean
    // of the two widths.
    T lobeParameterFromWidth(T width) const override { return width * lobemath::inverseSqrt2; }
    // Spreads one sharpness over two widths so that second / first equals `ratio` while their
    // average stays the isotropic width. `ratio` must not be -1, which would divide by zero.
    void initSpecularLobeParameters(T* out, T t, T ratio) const override
    {
        const T width = lobeParameterFromSharpness(t);
        if constexpr (Form == 0) {
            out[0] = width;
        } else {
            // Despite its name this is the first width, not the average. With width 0.3 and ratio
            // 2 it is 0.6 / 3 = 0.2, the second becomes 0.4, and their average is 0.3 again.
            const T mean = T(2) * width / (ratio + T(1));
            out[0] = mean;
            if constexpr (Form == 2)
                out[1] = T(0);
            out[secondWidth] = mean * ratio;
        }
    }
    // Starts every form as a round lobe: equal widths and no cross term.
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
        // The same factor and limits apply to both widths, each clipped on its own, so the ratio
        // between them can change once one of them reaches a limit.
        const T lower = lobemath::widthLowerBounds[boundRow];
        const T upper = lobemath::widthUpperBounds[boundRow];
        lobe[0] = lobemath::scaledWidth(lobe[0], factor, lower, upper);
        if constexpr (Form > 0)
            lobe[secondWidth] = lobemath::scaledWidth(lobe[secondWidth], factor, lower, upper);
    }
    // Row 0 spans the sharpness scale whatever row a caller uses elsewhere. The upper width goes
    // in first because sharpness runs against width; swapping the two would reverse the scale.
    // sharpnessFromLobeParameter has to keep the same order to remain the inverse.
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
    // The narrowest width of the row gives the highest sharpness, hence the lower width bound here
    // and the upper one in getNormalizedLowerBound. Both are measured on the scale of row 0, so
    // the limits of other rows need not fall on its ends.
    T getNormalizedUpperBound(int boundRow) const override
    {
        return sharpnessFromLobeParameter(lobemath::widthLowerBounds[boundRow]);
    }
    T getNormalizedLowerBound(int boundRow) const override
    {
        return sharpnessFromLobeParameter(lobemath::widthUpperBounds[boundRow]);
    }
    // A null lobe is skipped, and form 0 leaves both arguments untouched as it has just one width.
    // Form 2 passes its outer entries and leaves the cross term as it is.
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

    // --- evaluation: the exponential of the slopes times the variant's
    // factor, normalised by 1 / (pi area).
    T getSpecularNormalization(const T* lobe) const override
    {
        // A width of 0.2 in form 0 has area 0.04 and gives 0.3183 / 0.04 = 7.96. The comparison is
        // false for NaN as well, so an area without a real root also yields 0.
        const T area = areaTerm(lobe);
        return area > T(0) ? invPi / area : T(0);
    }
    T evaluateSpecularUnnormalized(const T* normal, T rotation, const T* lobe, const T* light,
        const T* view, T cosLight) const override
    {
        if constexpr (Form == 0) {
            (void)rotation;
            // isotropicLobe expects the inverse square of the width; a zero width hands it 0 in
            // place of an infinity.
            const T a2 = lobe[0] * lobe[0];
            return isotropicLobe(normal, a2 > T(0) ? T(1) / a2 : T(0), light, view, cosLight);
        } else {
            const ward::InverseSlopes m = ward::inverseSlopes(Form, lobe, rotation);
            // Written as a negation so that a NaN area is rejected together with zero and negative
            // ones.
            if (!(m.area > T(0)))
                return T(0);
            const T e = ward::anisotropicExponential(m, normal, light, view);
            // The factor is evaluated only for a nonzero exponential. It divides by cosines that
            // can vanish, and 0 times an infinite factor would be NaN rather than 0.
            return e == T(0) ? T(0) : e * factor(normal, light, view, cosLight);
        }
    }
    T evaluateSpecular(const T* normal, T rotation, const T* lobe, const T* light, const T* view,
        T cosLight) const override
    {
        // A degenerate lobe stops here, before the exponential is computed. The same normalisation
        // serves every geometry, so callers with a fixed lobe can compute it once and use the
        // unnormalised value.
        const T n = getSpecularNormalization(lobe);
        if (n == T(0))
            return T(0);
        return n * evaluateSpecularUnnormalized(normal, rotation, lobe, light, view, cosLight);
    }
    /// Local frame; the lobe and the rotation are not read.
    T geometryTerm(T, const T*, const T* l, const T* v, const T* h) const override
    {
        // Keeps the first two variants bounded at grazing view. Only the view cosine is floored,
        // so l[2] has to be positive.
        constexpr T viewFloor = T(0.1);
        if constexpr (Derived::variant == WardVariant::Ward92) {
            return T(0.25) / std::sqrt(l[2] * std::max(v[2], viewFloor));
        } else if constexpr (Derived::variant == WardVariant::Duer06) {
            // With v[2] = 0.05 and l[2] = 0.5 the floor applies: 0.25 / (0.1 * 0.5) = 5.
            return T(0.25) / (std::max(v[2], viewFloor) * l[2]);
        } else if constexpr (Derived::variant == WardVariant::Balanced10) {
            const T vh = v[0] * h[0] + v[1] * h[1] + v[2] * h[2];
            const T hz2 = h[2] * h[2];
            // Falls with the sixth power of the length of h, so the scale of h matters: doubling
            // it divides the result by 64.
            return T(0.25) / (hz2 * hz2 * vh * vh);
        } else {
            // Divides by the larger of the two cosines times the light cosine: v[2] = 0.5 and l[2]
            // = 0.25 give 0.25 / 0.125 = 2.
            return T(0.25) / (std::max(std::max(v[2], T(0.000001)), l[2]) * l[2]);
        }
    }

    // --- parameter textures: the covariance form converts its own, for
    // every target.
    bool needsParameterConversion(int target, int semantic) const override
    {
        // convertParameterTexture uses the same test, so whatever form 2 reports here it also
        // converts itself. Change both together.
        if constexpr (Form == 2)
            return conversion::isWidthOrRotation(semantic);
        else
            return LambertBasedBrdfModel<T>::needsParameterConversion(target, semantic);
    }
    bool convertParameterTexture(int target, int semantic, ov::Image<T>& out, std::size_t width,
        std::size_t height, std::size_t depth, const ov::Image<T>* source,
        const ov::Image<T>* lobeSource) const override
    {
        if constexpr (Form == 2)
            if (conversion::isWidthOrRotation(semantic))
                return conversion::convertCovarianceTexture(
                    target, semantic, out, width, height, depth, source, lobeSource);
        return LambertBasedBrdfModel<T>::convertParameterTexture(
            target, semantic, out, width, height, depth, source, lobeSource);
    }

    // --- prepared evaluation: the Ward layouts, the variant's factor cached.
    int getEvaluationDataSize() const override
    {
        // The layout constants count floats while the result is in bytes: 16 for form 0 and 32 for
        // the others.
        return (Form == 0 ? prepared::wardIsotropicFloats : prepared::wardAnisotropicFloats)
            * int(sizeof(float));
    }
    void prepareEvaluationData(
        const T* normal, T rotation, T scale, const T* light, const T* view, T* data) const override
    {
        // Clamped before it reaches the factor, so a light below the surface counts as cosine 0
        // instead of a negative one.
        const T cosLight
            = std::max(normal[0] * light[0] + normal[1] * light[1] + normal[2] * light[2], T(0));
        // The factor depends on the geometry alone, which is why it can be cached while lobe and
        // colours vary. Since `scale` enters the cache here, evaluatePrepared must not apply it
        // again.
        prepared::prepareWard(Form, factor(normal, light, view, cosLight), normal, rotation, scale,
            light, view, data);
    }
    T evaluatePrepared(T& result, T diffuse, T specular, const T* lobe, const T* fresnel,
        const T* data) const override
    {
        T reflectance = specular;
        // Calling applyFresnel with value 1 yields a plain multiplier for the specular colour. It
        // uses the cached (v.h)+, so the light and view vectors are no longer needed.
        if constexpr (Fresnel != 0)
            reflectance *= applyFresnel(prepared::wardCosHalfView(Form, data), T(1), fresnel);
        else
            (void)fresnel;
        result = reflectance * prepared::wardSpecular(Form, lobe, data)
            + diffuse * prepared::wardDiffuse(Form, data);
        return result;
    }
    int getComponentEvaluationDataSize() const override
    {
        // The plain layout plus two appended entries: 24 bytes for form 0 and 40 for the others. A
        // buffer of the plain size is too small for prepareComponentEvaluationData.
        return (Form == 0 ? prepared::wardIsotropicComponentFloats
                          : prepared::wardAnisotropicComponentFloats)
            * int(sizeof(float));
    }
    /// Facing away, (v.h)+ reads 0 in both forms, so the Schlick weight is 1.
    void prepareComponentEvaluationData(
        const T* normal, T rotation, T scale, const T* light, const T* view, T* data) const override
    {
        // Has to come before the fill: for a geometry facing away prepareWard writes just the
        // leading entries, and this one would keep whatever the caller's buffer held.
        if constexpr (Form == 0)
            data[3] = T(0);
        prepareEvaluationData(normal, rotation, scale, light, view, data);
        // Derives its entries from the layout filled just above, so the two calls cannot change
        // places.
        prepared::completeWardComponents(Form, Fresnel != 0, data);
    }
    // Returns the parts without colours or Fresnel applied, leaving the mix to the caller. The
    // scale is already inside the first two entries.
    void evaluatePreparedComponents(T* result, const T* lobe, const T* data) const override
    {
        result[0] = prepared::wardDiffuse(Form, data);
        result[1] = prepared::wardSpecular(Form, lobe, data);
        result[2] = prepared::wardSchlickWeight(Form, data);
    }

    // --- bounded optimisation: 0.1 / width; the cross term of form 2 is
    // held at 0.
    void prepareSpecularParametersForBoundedOptimization(
        const T* lobe, const T* fresnel, T* variables, int boundRow) const override
    {
        // The base fills the variables first; the cross term is reset afterwards so that nothing
        // it stored there survives.
        MicrofacetBasedBrdfModel<T,
            DefaultFresnelTerm>::prepareSpecularParametersForBoundedOptimization(lobe, fresnel,
            variables, boundRow);
        if constexpr (Form == 2)
            variables[1] = T(0);
    }
    void restoreSpecularParametersFromBoundedOptimization(
        const T* variables, T* lobe, int boundRow) const override
    {
        // widthFromVariable clamps to the row, so the restored widths respect its limits even when
        // the optimiser stepped outside. Fresnel variables are not handled here.
        lobe[0] = bounded::widthFromVariable(variables[0], boundRow);
        if constexpr (Form == 2)
            lobe[1] = T(0);
        if constexpr (Form > 0)
            lobe[secondWidth] = bounded::widthFromVariable(variables[secondWidth], boundRow);
    }
    T specularRegularizationWeight(const T* lobe, int boundRow) const override
    {
        // Starts from 1 so that the result can act as a multiplier; the width terms come on top.
        if constexpr (Form == 0)
            return T(1) + bounded::singleWidthWeight(lobe[0], boundRow, regularizationThreshold);
        else
            return T(1)
                + bounded::widthPairWeight(
                    lobe[0], lobe[secondWidth], boundRow, regularizationThreshold);
    }
    // Takes the worse of the two width penalties rather than their sum. The cross term is left out
    // because it is held at 0, and `minimum` applies to both widths.
    T specularBoundPenalty(const T* variables, int boundRow, const T* minimum) const override
    {
        const T first = bounded::widthPenalty(variables[0], boundRow, minimum);
        if constexpr (Form == 0)
            return first;
        else
            return std::max(
                first, bounded::widthPenalty(variables[secondWidth], boundRow, minimum));
    }

protected:
    // The counterpart of restoreSpecularParametersFromBoundedOptimization: each variable keeps the
    // index of its lobe entry, so both must agree on `secondWidth`.
    void writeLobeVariables(const T* lobe, T* variables, int boundRow) const override
    {
        variables[0] = bounded::widthToVariable(lobe[0], boundRow);
        if constexpr (Form == 2)
            variables[1] = T(0);
        if constexpr (Form > 0)
            variables[secondWidth] = bounded::widthToVariable(lobe[secondWidth], boundRow);
    }

private:
    static constexpr T regularizationThreshold = T(0.5);
    static constexpr T invPi = T(0.31830987);

    /// alpha^2, alpha_x alpha_y, or sqrt(det) of the covariance.
    static T areaTerm(const T* lobe)
    {
        if constexpr (Form == 0) {
            return lobe[0] * lobe[0];
        } else if constexpr (Form == 1) {
            return lobe[0] * lobe[1];
        } else {
            const ward::Covariance k = ward::covarianceOf(lobe);
            // The determinant uses the bounded covariance from covarianceOf, not the raw lobe
            // entries, so the area belongs to the clamped widths.
            return std::sqrt(k.a * k.c - k.b * k.b);
        }
    }
    // Here `a` is the inverse squared width and `c` the light cosine. `Derived` is incomplete
    // while this base is instantiated, so its `variant` can be read inside member bodies such as
    // this one but not at class scope.
    static T isotropicLobe(const T* n, T a, const T* l, const T* v, T c)
    {
        if constexpr (Derived::variant == WardVariant::Ward92)
            return legacy::common::ward92Lobe(n, a, l, v, c);
        else if constexpr (Derived::variant == WardVariant::Duer06)
            return legacy::common::wardDuer06Lobe(n, a, l, v, c);
        else if constexpr (Derived::variant == WardVariant::Balanced10)
            return legacy::common::wardBalanced10Lobe(n, a, l, v, c);
        else
            return legacy::common::wardVRayLobe(n, a, l, v, c);
    }
    // The factor without the exponential, shared by the anisotropic path and the caches. Duer06
    // takes no light cosine, and Balanced10 is the one that needs the light vector.
    static T factor(const T* n, const T* l, const T* v, T c)
    {
        if constexpr (Derived::variant == WardVariant::Ward92)
            return legacy::common::ward92Factor(n, v, c);
        else if constexpr (Derived::variant == WardVariant::Duer06)
            return legacy::common::wardDuer06Factor(n, v);
        else if constexpr (Derived::variant == WardVariant::Balanced10)
            return legacy::common::wardBalanced10Factor(n, l, v, c);
        else
            return legacy::common::wardVRayFactor(n, v, c);
    }

    /// The entry of the second width: after the cross term in form 2.
    static constexpr int secondWidth = Form == 2 ? 2 : 1;
};

// Defines a leaf that passes itself to the base, adds its variant and inherits the constructors.
// `variant` has to stay public, because the base reads it from outside the leaf.
#define MIRAVEL_BRDF_WARD_LEAF(Leaf, Variant)                                                      \
    template <typename T, int Form, int Fresnel, int NormalizedFresnel>                            \
    class Leaf : public WardBasedBrdfModel<T, Leaf<T, Form, Fresnel, NormalizedFresnel>, Form,     \
                     Fresnel, NormalizedFresnel> {                                                 \
        using Base = WardBasedBrdfModel<T, Leaf, Form, Fresnel, NormalizedFresnel>;                \
                                                                                                   \
    public:                                                                                        \
        static constexpr WardVariant variant = WardVariant::Variant;                               \
        using Base::Base;                                                                          \
    };
// Each leaf gets nine combinations in the list below, 36 classes in all. These are declared extern
// for float, so a combination added there also needs an explicit instantiation in one source file,
// or its users fail to link.
MIRAVEL_BRDF_WARD_LEAF(Ward92BrdfModel, Ward92)
MIRAVEL_BRDF_WARD_LEAF(WardDuer06BrdfModel, Duer06)
MIRAVEL_BRDF_WARD_LEAF(WardBalanced10BrdfModel, Balanced10)
MIRAVEL_BRDF_WARD_LEAF(WardVRayBrdfModel, VRay)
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
