/*
 * Evaluates, initialises and fits GGX specular lobes, with an optional Charlie sheen, for models
 * whose variations are all chosen at compile time. One template base holds the lobe mathematics;
 * sheen classes extend it, and named leaves mostly just fix its arguments. The classes add no data
 * members: callers own flat arrays of lobe, Fresnel and sheen parameters, and each method walks
 * the lobe array with the same stride. Evaluation yields a cosine-weighted lobe to which Fresnel
 * and energy terms are applied separately. The prepared path needs its block sized and filled
 * before it is evaluated, and fitting goes from parameters to bounded variables and back.
 */
#pragma once

#include <miravel/brdf/BoundedLobeParameters.h>
#include <miravel/brdf/CharlieSheen.h>
#include <miravel/brdf/EnergyCompensation.h>
#include <miravel/brdf/FresnelTerms.h>
#include <miravel/brdf/GGXTerms.h>
#include <miravel/brdf/LobeParameterMath.h>
#include <miravel/brdf/MicrofacetBasedBrdfModel.h>
#include <miravel/brdf/PreparedEvaluation.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>
#include <utility>

// The GGX (Trowbridge-Reitz) models: separable or height-correlated Smith
// masking, one width per lobe or two, normalised and coloured Fresnel
// switches, an energy-preservation form, one to four lobes, and the Charlie
// sheen on top of the one-lobe forms.

namespace MIRAVEL::brdf {

// Isotropic, NormalizedFresnel and ColoredFresnel are switches of 0 or 1, and Isotropic also
// enters arithmetic, so no other value fits. Lobe entries lie in one flat array: the width or
// widths of lobe 0, then its weight if there are several lobes, then lobe 1. An anisotropic
// three-lobe model thus reads ax, ay, weight three times, 9 entries in all.
template <typename T, typename Distribution, typename Geometry, int Isotropic,
    int NormalizedFresnel, int ColoredFresnel, typename EnergyPreservation, int Lobes>
class GGXBrdfModelBase : public MicrofacetBasedBrdfModel<T, DefaultFresnelTerm> {
public:
    using MicrofacetBasedBrdfModel<T, DefaultFresnelTerm>::MicrofacetBasedBrdfModel;

    typename LambertBasedBrdfModel<T>::SpecularVariant getModelKind() const override
    {
        return decode::SpecularVariant(SpecularVariantBase::GGX);
    }
    typename LambertBasedBrdfModel<T>::BrdfModelVariant getVariant() const override
    {
        // Only height-correlated masking is reported as a variant; the separable form returns the
        // value-initialised default.
        if constexpr (std::is_same_v<Geometry, GeometrySmithGGXHeightCorrelated<T>>)
            return decode::BrdfModelVariant(BrdfModelVariantBase::Ross2005);
        else
            return {};
    }
    /// One lobe: its width or two widths. Several: per lobe the width or
    /// widths and the lobe's weight.
    int getNumSpecularLobeParameters() const override
    {
        // This must equal entriesPerLobe * Lobes, the stride the other methods use. One lobe gives
        // 1 or 2, as a lone lobe stores no weight; four anisotropic lobes give 3 * 4 = 12.
        if constexpr (Lobes == 1)
            return 2 - Isotropic;
        else
            return (Isotropic ? 2 : 3) * Lobes;
    }
    int getNumLobes() const override { return Lobes; }
    bool hasEnergyPreservation() const override
    {
        // The test is on the type, while the two energyCompensation methods branch on
        // EnergyPreservation::kind. A new form has to keep both answers in agreement.
        return !std::is_same_v<EnergyPreservation, EnergyPreservationGGXNone<T>>;
    }
    bool isAnisotropic() const override { return Isotropic == 0; }
    bool hasColoredFresnel() const override { return ColoredFresnel != 0; }
    bool isFresnelNormalized() const override { return NormalizedFresnel != 0; }

    // --- lobe parameters: per lobe alpha or (alpha_x, alpha_y), and with
    // several lobes the lobe's weight after its widths.
    T getLobeWidth(const T* lobe) const override
    {
        // The public width is the mean of the two weighted widths times sqrt2. One lobe with
        // alphas 0.2 and 0.4 gives 0.3 * 1.414, about 0.424. lobeParameterFromWidth undoes that
        // factor, so the two must change together.
        const auto [x, y] = weightedWidths(lobe);
        return (x + y) * T(0.5) * lobemath::sqrt2;
    }
    std::pair<T, T> getAnisotropicLobeWidths(const T* lobe) const override
    {
        // A single-width model leaves the answer to the base class; the scaling below serves
        // models with two widths, one result per axis.
        if constexpr (Isotropic)
            return LambertBasedBrdfModel<T>::getAnisotropicLobeWidths(lobe);
        const auto [x, y] = weightedWidths(lobe);
        return { x * lobemath::sqrt2, y * lobemath::sqrt2 };
    }
    T lobeParameterFromWidth(T width) const override { return width * lobemath::inverseSqrt2; }
    /// One lobe: the widths for sharpness t, their mean kept with ratio r.
    /// Several: lobe i at sharpness t / 2^i, weights 2^-i normalised to sum 1.
    void initSpecularLobeParameters(T* out, T t, T ratio) const override
    {
        // The sum is needed before the first weight is written. For three lobes it is 1 + 0.5 +
        // 0.25 = 1.75, which gives weights of about 0.571, 0.286 and 0.143.
        T weightSum = T(0);
        for (int i = 0; i < Lobes; ++i)
            weightSum += std::ldexp(T(1), -i);
        for (int i = 0; i < Lobes; ++i) {
            const T scale = std::ldexp(T(1), -i);
            // Each further lobe gets half the sharpness of the one before: t = 0.5 gives 0.5, 0.25
            // and 0.125. Lobe 0 therefore starts as the sharpest and also has the largest weight.
            const T width = lobeParameterFromSharpness(t * scale);
            T* entries = out + i * entriesPerLobe;
            if constexpr (Isotropic) {
                entries[0] = width;
            } else {
                // Despite its name this is the first width, chosen so that the average of both
                // equals `width`. With width 0.3 and ratio 2 it is 0.6 / 3 = 0.2, the second is
                // 0.4, and their average is 0.3 again. The ratio must not be -1, and the pair is
                // not clamped to the bounds here.
                const T mean = T(2) * width / (ratio + T(1));
                entries[0] = mean;
                entries[1] = mean * ratio;
            }
            // The weight sits directly behind the widths; a one-lobe array has no such slot, so
            // writing it would run past the end.
            if constexpr (Lobes > 1)
                entries[widthsPerLobe] = scale / weightSum;
        }
    }
    void initSpecularLobeParameters(T* out) const override
    {
        // The default start is middle sharpness with ratio 1, so both widths of an anisotropic
        // lobe begin equal.
        initSpecularLobeParameters(out, T(0.5), T(1));
    }
    /// Always within the bounds of row 0.
    void scaleSpecularLobeParameters(T* lobe, T factor, int) const override
    {
        for (int i = 0; i < Lobes; ++i)
            for (int w = 0; w < widthsPerLobe; ++w) {
                // The inner loop stops at widthsPerLobe, so the weights keep their values and the
                // share of each lobe is unchanged by the scaling.
                T& width = lobe[i * entriesPerLobe + w];
                width = lobemath::scaledWidth(
                    width, factor, lobemath::widthLowerBounds[0], lobemath::widthUpperBounds[0]);
            }
    }
    T lobeParameterFromSharpness(T t) const override
    {
        // This and sharpnessFromLobeParameter hand over the bounds in the same order, largest
        // width first, and both use row 0. They have to stay matched, or a parameter would not
        // survive the way to sharpness and back.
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
        // Sharpness runs against width, so the smallest width of the row supplies the upper bound,
        // and getNormalizedLowerBound uses the largest width. The scale itself remains that of row
        // 0 whatever row is asked for. boundRow indexes the table directly and must be a valid
        // row.
        return sharpnessFromLobeParameter(lobemath::widthLowerBounds[boundRow]);
    }
    T getNormalizedLowerBound(int boundRow) const override
    {
        return sharpnessFromLobeParameter(lobemath::widthUpperBounds[boundRow]);
    }
    /// Several lobes: pairs within 5 % are averaged; when all are, the
    /// rotation becomes 0, else lobe 0 decides one swap for every lobe.
    void snapToIsotropic(T* lobe, T* rotation) const override
    {
        if constexpr (!Isotropic) {
            // A null lobe block leaves the rotation untouched. For a non-null block with several
            // lobes the rotation pointer is written through without a check, so it must be valid.
            if (!lobe)
                return;
            if constexpr (Lobes == 1) {
                lobemath::snapWidthPair(lobe[0], lobe[1], rotation);
            } else {
                // Counts the lobes that keep two distinct widths. The averaging of all pairs has
                // to finish first, because the rotation may be reset only when no lobe depends on
                // it any more.
                int anisotropic = 0;
                for (int i = 0; i < Lobes; ++i) {
                    T* pair = lobe + i * entriesPerLobe;
                    if (lobemath::isNearlyIsotropic(pair[0], pair[1]))
                        pair[0] = pair[1] = (pair[0] + pair[1]) * T(0.5);
                    else
                        ++anisotropic;
                }
                // With equal widths in every lobe the direction of the tangent frame has no
                // influence, so 0 serves as the one canonical value.
                if (anisotropic == 0) {
                    *rotation = T(0);
                } else if (lobe[0] > lobe[1]) {
                    // Turning the frame by a quarter and exchanging the widths describes the same
                    // lobe with the smaller width first. All lobes share one rotation, so each
                    // must be swapped, even one that was already in order: (0.4, 0.2) and (0.1,
                    // 0.3) become (0.2, 0.4) and (0.3, 0.1). If lobe 0 was averaged above, its
                    // widths are equal and no swap takes place.
                    lobemath::rotateQuarter(rotation);
                    for (int i = 0; i < Lobes; ++i)
                        std::swap(lobe[i * entriesPerLobe], lobe[i * entriesPerLobe + 1]);
                }
            }
        } else {
            (void)lobe;
            (void)rotation;
        }
    }

    /// The factor on the diffuse term of the energy-preservation form; the
    /// sum of the lobe weights for several lobes, else 1.
    T energyCompensationFactor(
        T cosLight, T cosView, const T* lobe, const T* fresnel) const override
    {
        if constexpr (EnergyPreservation::kind == EnergyCompensation::none) {
            (void)cosLight;
            (void)cosView;
            (void)fresnel;
            // One lobe has no stored weight and counts as 1. Several lobes are summed as stored,
            // without normalisation, so weights of 0.75 and 0.25 give 1 while unnormalised ones
            // give their own total.
            T weights = T(1);
            if constexpr (Lobes > 1) {
                weights = T(0);
                for (int i = 0; i < Lobes; ++i)
                    weights += lobe[i * entriesPerLobe + widthsPerLobe];
            }
            return weights;
        } else {
            // Only the first Fresnel entry is read, as F0, and roughness() looks at the first lobe
            // alone, which matches the energy-preserving leaves since they all have one lobe.
            return energy::diffuseFactor(
                EnergyPreservation::kind, cosLight, cosView, roughness(lobe), fresnel[0]);
        }
    }
    T energyCompensationTerm(
        T cosLight, T cosView, const T* lobe, const T* fresnel, T averageScale) const override
    {
        if constexpr (EnergyPreservation::kind == EnergyCompensation::none) {
            (void)cosLight;
            (void)cosView;
            (void)lobe;
            (void)fresnel;
            (void)averageScale;
            // The term is additive, so 0 leaves the specular result as it is, just as a factor of
            // 1 does for the diffuse part.
            return T(0);
        } else {
            return energy::multipleScattering(EnergyPreservation::kind, cosLight, cosView,
                roughness(lobe), fresnel[0], averageScale);
        }
    }
    T applyFresnel(T cosine, T value, const T* fresnel) const override
    {
        // The template switches become plain flags here. For c = 0.5 and F0 = 0.04 the Schlick
        // weight is 0.03125 * 0.96 + 0.04 = 0.07; the normalised uncoloured form divides by 0.04
        // and multiplies `value` by 1.75.
        return fresnelterm::defaultTerm(
            cosine, value, fresnel[0], ColoredFresnel != 0, NormalizedFresnel != 0);
    }

    // --- evaluation: D G / (4 c_v), the cosine-weighted lobe without
    // Fresnel; D carries its own normalisation.
    T getSpecularNormalization(const T*) const override { return T(1); }
    // Sums the weighted D G of the lobes and applies the factors common to them once at the end.
    // The result already contains the light cosine, so callers must not multiply by it again.
    T evaluateSpecularUnnormalized(const T* normal, T rotation, const T* lobe, const T* light,
        const T* view, T cosLight) const override
    {
        const ggx::Vector n = ggx::load(normal);
        const ggx::Vector l = ggx::load(light);
        const ggx::Vector v = ggx::load(view);
        const T cosView = ggx::dot(n, v);
        // Tested before any other work because the final expression divides by cosView.
        if (cosView < ggx::horizon)
            return T(0);
        const ggx::Vector h = ggx::halfVector(l, v);
        const T cosHalf = ggx::dot(n, h);
        // A half vector at or under the surface, or facing away from the view direction, has no
        // microfacet that could reflect light this way, so the result is 0 for all lobes at once.
        if (cosHalf < ggx::horizon || ggx::dot(h, v) < T(0))
            return T(0);
        T sum = T(0);
        if constexpr (Isotropic) {
            for (int i = 0; i < Lobes; ++i) {
                const T* entries = lobe + i * entriesPerLobe;
                const T weight = Lobes == 1 ? T(1) : entries[widthsPerLobe];
                const T a2 = entries[0] * entries[0];
                // The distribution divides by a2, so a lobe with a vanishing width is skipped
                // rather than producing infinity. Lobes without a positive weight contribute
                // nothing either; if every lobe is skipped, the sum stays 0.
                if (weight <= T(0) || a2 <= ggx::floatMin)
                    continue;
                sum += weight * ggx::isotropicDistributionShape(cosHalf, a2) / a2
                    * ggx::geometry<Geometry>(cosView, cosLight, a2, a2);
            }
        } else {
            // The frame depends only on the normal and the shared rotation, so it is built once,
            // outside the loop.
            const ggx::TangentFrame frame = ggx::buildTangentFrame(n, rotation);
            // The projection below needs the cosine that truly belongs to l. The cosLight argument
            // may have been clamped at 0 by the caller and would then not fit the vector.
            const T cosLightRaw = ggx::dot(n, l);
            for (int i = 0; i < Lobes; ++i) {
                const T* entries = lobe + i * entriesPerLobe;
                const T weight = Lobes == 1 ? T(1) : entries[widthsPerLobe];
                const T ax = entries[0];
                const T ay = entries[1];
                if (weight <= T(0) || ax * ay <= ggx::floatMin)
                    continue;
                // With two widths the masking sees a different roughness from each direction.
                // Reducing it to one squared alpha per direction lets the same geometry function
                // serve both cases; the isotropic branch simply passes a2 twice.
                const T a2View = ggx::projectedAlpha2(v, cosView, frame, ax, ay);
                const T a2Light = ggx::projectedAlpha2(l, cosLightRaw, frame, ax, ay);
                sum += weight * ggx::anisotropicDistributionShape(h, n, frame, ax, ay) / (ax * ay)
                    * ggx::geometry<Geometry>(cosView, cosLight, a2View, a2Light);
            }
        }
        // The microfacet denominator is 4 c_l c_v, and c_l cancels against the cosine weighting,
        // which leaves only cosView. The 1 / pi of the distribution is likewise taken out of the
        // loop.
        return T(0.25) / cosView * ggx::invPi * sum;
    }
    /// G / (4 l_z v_z) in the local frame; several lobes add their weighted G.
    T geometryTerm(
        T rotation, const T* lobe, const T* light, const T* view, const T*) const override
    {
        // In the local frame the normal is the z axis, so v.z and l.z take the place of the
        // cosines. Both must be non-zero, because the result is divided by their product without a
        // check.
        const ggx::TangentFrame frame = ggx::localTangentFrame(rotation);
        const ggx::Vector l = ggx::load(light);
        const ggx::Vector v = ggx::load(view);
        T sum = T(0);
        for (int i = 0; i < Lobes; ++i) {
            const T* entries = lobe + i * entriesPerLobe;
            const T weight = Lobes == 1 ? T(1) : entries[widthsPerLobe];
            const T ax = entries[0];
            // The index is 0 for an isotropic lobe, so its one width is read again instead of the
            // weight behind it.
            const T ay = entries[widthsPerLobe - 1];
            const T a2View = Isotropic ? ax * ax : ggx::projectedAlpha2(v, v.z, frame, ax, ay);
            const T a2Light = Isotropic ? ax * ax : ggx::projectedAlpha2(l, l.z, frame, ax, ay);
            sum += weight * ggx::geometry<Geometry>(v.z, l.z, a2View, a2Light);
        }
        // Unlike evaluateSpecularUnnormalized, this keeps l.z in the denominator and leaves out
        // the distribution, so the two results are not interchangeable.
        return T(0.25) / (l.z * v.z) * sum;
    }
    /// The grazing weight for the lobe's effective roughness along `direction`.
    T grazingTerm(T rotation, const T* lobe, const T* direction) const override
    {
        const ggx::Vector d = ggx::load(direction);
        // Straight along the normal there is no grazing part and no azimuth; leaving here also
        // keeps 1 - d.z * d.z below from being 0 at that pole.
        if (d.z >= T(1))
            return T(0);
        // Several lobes are merged into one pair of weighted widths first, so the grazing weight
        // is computed once and not per lobe.
        const auto [ax, ay] = weightedWidths(lobe);
        T roughness = ax;
        if constexpr (!Isotropic) {
            const ggx::TangentFrame frame = ggx::localTangentFrame(rotation);
            const T dt = ggx::dot(d, frame.t);
            const T db = ggx::dot(d, frame.b);
            // Dividing by 1 - z * z, the squared length of the tangential part, leaves only the
            // azimuth to blend the widths. If that part lies wholly along t, dt * dt equals 1 - z
            // * z and the result is ax; along b it is ay. The lower limit of 0 keeps the root
            // defined when rounding turns the quotient negative.
            roughness = std::sqrt(
                std::max((db * db * ay * ay + dt * dt * ax * ax) / (T(1) - d.z * d.z), T(0)));
        } else {
            (void)rotation;
            (void)ay;
        }
        return ggx::grazingWeight(d.z, roughness);
    }

    // --- bounded optimisation: 0.1 / width per width, the weights of
    // several lobes as they are and normalised to sum 1 on the way back.
    void restoreSpecularParametersFromBoundedOptimization(
        const T* variables, T* lobe, int boundRow) const override
    {
        // Normalising takes a second pass, since the total is known only after every weight has
        // been restored. Weights 0.6 and 0.2 add up to 0.8 and become 0.75 and 0.25.
        T weightSum = T(0);
        for (int i = 0; i < Lobes; ++i) {
            const int at = i * entriesPerLobe;
            // The variable array has the same layout as the lobe array, so one index serves both;
            // writeLobeVariables relies on the same match in the other direction.
            for (int w = 0; w < widthsPerLobe; ++w)
                lobe[at + w] = bounded::widthFromVariable(variables[at + w], boundRow);
            if constexpr (Lobes > 1) {
                lobe[at + widthsPerLobe]
                    = bounded::weightFromVariable(variables[at + widthsPerLobe]);
                weightSum += lobe[at + widthsPerLobe];
            }
        }
        // Weights that are all 0 have no shares to normalise: every lobe
        // then takes an equal share, so the model keeps its lobes.
        if constexpr (Lobes > 1)
            for (int i = 0; i < Lobes; ++i) {
                T& weight = lobe[i * entriesPerLobe + widthsPerLobe];
                weight = weightSum > T(0) ? weight / weightSum : T(1) / T(Lobes);
            }
    }
    T specularRegularizationWeight(const T* lobe, int boundRow) const override
    {
        // Each lobe's width term counts in proportion to its weight and is added to a base of 1,
        // so a lobe whose term is 0 leaves the weight unchanged.
        T sum = T(0);
        for (int i = 0; i < Lobes; ++i) {
            const T* entries = lobe + i * entriesPerLobe;
            const T weight = Lobes == 1 ? T(1) : entries[widthsPerLobe];
            const T r = Isotropic
                ? bounded::singleWidthWeight(entries[0], boundRow, regularizationThreshold)
                : bounded::widthPairWeight(
                    entries[0], entries[widthsPerLobe - 1], boundRow, regularizationThreshold);
            sum += weight * r;
        }
        return T(1) + sum;
    }
    T specularBoundPenalty(const T* variables, int boundRow, const T* minimum) const override
    {
        T sum = T(0);
        T weightPenalties = T(0);
        for (int i = 0; i < Lobes; ++i) {
            const T* entries = variables + i * entriesPerLobe;
            T p = bounded::widthPenalty(entries[0], boundRow, minimum);
            // The worse of the two widths decides, so a lobe with both out of bounds is not
            // charged twice.
            if constexpr (!Isotropic)
                p = std::max(p, bounded::widthPenalty(entries[1], boundRow, minimum));
            if constexpr (Lobes == 1) {
                sum += p;
            } else {
                // The entries here are optimiser variables, so the factor is the raw weight
                // variable and not the normalised share that restoring produces. For weights 0.75
                // and 0.25 with width penalties 0.4 and 0, the width part is 0.3.
                sum += entries[widthsPerLobe] * p;
                weightPenalties += bounded::weightPenalty(entries[widthsPerLobe]);
            }
        }
        // The penalties on the weights themselves are averaged over the lobes, so their size does
        // not grow with the lobe count. For one lobe the second sum stays 0.
        return sum + weightPenalties / T(Lobes);
    }

    // --- the component path of the prepared evaluation: the GGX layouts.
    int getComponentEvaluationDataSize() const override
    {
        // The layout constants count floats, whereas the caller is given a size in bytes.
        return (Isotropic ? prepared::ggxIsotropicFloats : prepared::ggxAnisotropicFloats)
            * int(sizeof(float));
    }
    void prepareComponentEvaluationData(
        const T* normal, T rotation, T scale, const T* light, const T* view, T* data) const override
    {
        // The flag is true for the component path; the leaves that override prepareEvaluationData
        // pass false. A block filled here belongs with evaluatePreparedComponents, and both must
        // be given the same form.
        prepared::prepareGgx(preparedForm(), true, normal, rotation, scale, light, view, data);
    }
    void evaluatePreparedComponents(T* result, const T* lobe, const T* data) const override
    {
        prepared::ggxComponents(preparedForm(), lobe, data, result);
    }

protected:
    // Describes the model to the prepared functions at run time: anisotropic, height-correlated,
    // lobe count. Preparing and evaluating both take it from here, so they cannot disagree on the
    // block's layout.
    static constexpr prepared::GgxForm preparedForm()
    {
        return { Isotropic == 0, std::is_same_v<Geometry, GeometrySmithGGXHeightCorrelated<T>>,
            Lobes };
    }

    // The counterpart of restoreSpecularParametersFromBoundedOptimization. Weights are converted
    // one by one without normalising; the sum of 1 is established only on the way back.
    void writeLobeVariables(const T* lobe, T* variables, int boundRow) const override
    {
        for (int i = 0; i < Lobes; ++i) {
            const int at = i * entriesPerLobe;
            for (int w = 0; w < widthsPerLobe; ++w)
                variables[at + w] = bounded::widthToVariable(lobe[at + w], boundRow);
            if constexpr (Lobes > 1)
                variables[at + widthsPerLobe] = bounded::weightToVariable(lobe[at + widthsPerLobe]);
        }
    }

private:
    // The threshold handed to both width regularisers, so one-width and two-width models are
    // judged alike.
    static constexpr T regularizationThreshold = T(0.4);
    static constexpr int widthsPerLobe = Isotropic ? 1 : 2;
    // The stride between lobes. Any change to the stored layout has to be made here and in
    // getNumSpecularLobeParameters together.
    static constexpr int entriesPerLobe = Lobes == 1 ? widthsPerLobe : widthsPerLobe + 1;

    /// The roughness the energy-preservation forms read: alpha, or
    /// sqrt(alpha_x alpha_y).
    static T roughness(const T* lobe) { return Isotropic ? lobe[0] : std::sqrt(lobe[0] * lobe[1]); }

    /// The weighted sums of the first and the second widths over the lobes
    /// (the one width twice when isotropic; weight 1 for one lobe).
    std::pair<T, T> weightedWidths(const T* lobe) const
    {
        // Nothing is divided by the total weight, so the result is an average only when the
        // weights add up to 1. Weights 0.75 and 0.25 with widths 0.2 and 0.6 give 0.15 + 0.15 =
        // 0.3.
        T x = T(0);
        T y = T(0);
        for (int i = 0; i < Lobes; ++i) {
            const T* entries = lobe + i * entriesPerLobe;
            const T weight = Lobes == 1 ? T(1) : entries[widthsPerLobe];
            x += weight * entries[0];
            y += weight * entries[widthsPerLobe - 1];
        }
        return { x, y };
    }
};

/// The GGX class; the instances with an energy-preservation form serve as
/// leaves themselves.
template <typename T, typename Distribution, typename Geometry, int Isotropic,
    int NormalizedFresnel, int ColoredFresnel, typename EnergyPreservation, int Lobes>
class GGXBrdfModel : public GGXBrdfModelBase<T, Distribution, Geometry, Isotropic,
                         NormalizedFresnel, ColoredFresnel, EnergyPreservation, Lobes> {
    using Base = GGXBrdfModelBase<T, Distribution, Geometry, Isotropic, NormalizedFresnel,
        ColoredFresnel, EnergyPreservation, Lobes>;

public:
    using Base::Base;
};

/// A one-lobe GGX model with one sheen parameter.
template <typename T, typename Distribution, typename Geometry, int Isotropic,
    int NormalizedFresnel, int ColoredFresnel, typename EnergyPreservation>
class SheenBrdfModel : public GGXBrdfModel<T, Distribution, Geometry, Isotropic, NormalizedFresnel,
                           ColoredFresnel, EnergyPreservation, 1> {
    using Base = GGXBrdfModel<T, Distribution, Geometry, Isotropic, NormalizedFresnel,
        ColoredFresnel, EnergyPreservation, 1>;

public:
    using Base::Base;

    // The sheen parameter is counted apart from the lobe parameters, so the GGX indexing of the
    // base is unaffected by it.
    int getNumSheenLobeParameters() const override { return 1; }
    bool hasSheen() const override { return true; }
};

// Adds the sheen evaluation and its fitting on top of an unchanged GGX lobe. The roughness is
// found through getSheenLobeParameters in the parameter block, while the optimiser variables hold
// it at index 0. The limits are read through the virtual getters, so a derived class that
// overrides them changes clamping, conversion and penalties together.
template <typename T, typename Distribution, typename Geometry, int Isotropic,
    int NormalizedFresnel, int ColoredFresnel, typename EnergyPreservation>
class CharlieSheenBrdfModel : public SheenBrdfModel<T, Distribution, Geometry, Isotropic,
                                  NormalizedFresnel, ColoredFresnel, EnergyPreservation> {
    using Base = SheenBrdfModel<T, Distribution, Geometry, Isotropic, NormalizedFresnel,
        ColoredFresnel, EnergyPreservation>;

public:
    using Base::Base;

    /// The Charlie lobe for the sheen roughness (sheen parameter 0).
    T evaluateSheen(T& albedo, const T* normal, const T* light, const T* view, T cosLight,
        const T* sheen) const override
    {
        // albedo is an output passed on by reference; getSheenScale takes such an albedo as its
        // input, so the evaluation comes first.
        return sheen::evaluate(
            albedo, normal, light, view, cosLight, this->getSheenLobeParameters(sheen)[0]);
    }
    T getSheenScale(const T* color, int channels, T albedo) const override
    {
        return sheen::scale(color, channels, albedo);
    }

    // --- the sheen roughness in [0.07, 1]; the optimiser works on 0.1 / s.
    T getSheenLobeParameterMin() const override { return sheen::minRoughness; }
    T getSheenLobeParameterMax() const override { return sheen::maxRoughness; }
    void initSheenLobeParameters(T* parameters, T start) const override
    {
        // A start value outside the range is moved to the nearer limit: 0.02 becomes 0.07 and 2
        // becomes 1.
        this->getSheenLobeParameters(parameters)[0]
            = std::clamp(start, getSheenLobeParameterMin(), getSheenLobeParameterMax());
    }
    void initSheenLobeParameters(T* parameters) const override
    {
        // The fixed start is stored without clamping, so it has to lie within the range by itself.
        this->getSheenLobeParameters(parameters)[0] = sheen::startRoughness;
    }
    /// Nothing for a null block.
    void prepareSheenLobeParametersForBoundedOptimization(
        const T* parameters, T* variables) const override
    {
        // Only the parameter block may be null, and `variables` is then left as it was. The
        // restoring method below has no such exception and needs both pointers.
        if (parameters)
            variables[0] = sheen::toVariable(this->getSheenLobeParameters(parameters)[0],
                getSheenLobeParameterMin(), getSheenLobeParameterMax());
    }
    void restoreSheenLobeParametersFromBoundedOptimization(
        const T* variables, T* parameters) const override
    {
        this->getSheenLobeParameters(parameters)[0] = sheen::fromVariable(
            variables[0], getSheenLobeParameterMin(), getSheenLobeParameterMax());
    }
    T sheenRegularizationWeight(const T* parameters) const override
    {
        return sheen::regularizationWeight(this->getSheenLobeParameters(parameters)[0],
            getSheenLobeParameterMin(), getSheenLobeParameterMax());
    }
    T sheenBoundPenalty(const T* variables, const T* minimum) const override
    {
        return sheen::boundPenalty(
            variables[0], minimum, getSheenLobeParameterMin(), getSheenLobeParameterMax());
    }
};

/// The GGX class over the Trowbridge-Reitz distribution, shorter.
template <typename T, template <typename> class Geometry, int Isotropic, int NormalizedFresnel,
    int ColoredFresnel, typename EnergyPreservation, int Lobes>
using TrowbridgeReitzModel = GGXBrdfModel<T, MicrofacetTrowbridgeReitz<T>, Geometry<T>, Isotropic,
    NormalizedFresnel, ColoredFresnel, EnergyPreservation, Lobes>;
// Fixes the Trowbridge-Reitz distribution and takes the geometry as a template, so that T is
// written once and reaches both. There is no lobe count, because the sheen classes are built on
// one lobe.
template <typename T, template <typename> class Geometry, int Isotropic, int NormalizedFresnel,
    int ColoredFresnel, typename EnergyPreservation>
using TrowbridgeReitzSheenModel = CharlieSheenBrdfModel<T, MicrofacetTrowbridgeReitz<T>,
    Geometry<T>, Isotropic, NormalizedFresnel, ColoredFresnel, EnergyPreservation>;

// The named leaves; each only fixes the arguments of its base.

template <typename T, int I, int C>
class GGXBrdfModelSmithFSchlick
    : public TrowbridgeReitzModel<T, GeometrySmithGGX, I, 0, C, EnergyPreservationGGXNone<T>, 1> {
    using Base
        = TrowbridgeReitzModel<T, GeometrySmithGGX, I, 0, C, EnergyPreservationGGXNone<T>, 1>;

public:
    using Base::Base;
};

// Differs from its base only in the prepared evaluation: size, preparation and evaluation are
// overridden as a set, since all three must agree on one data layout. The int argument is not
// forwarded and does not affect behaviour.
template <typename T, int Unused>
class GGXBrdfModelSmithFSchlickNormalizedIsotropic
    : public TrowbridgeReitzModel<T, GeometrySmithGGX, 1, 1, 0, EnergyPreservationGGXNone<T>, 1> {
    using Base
        = TrowbridgeReitzModel<T, GeometrySmithGGX, 1, 1, 0, EnergyPreservationGGXNone<T>, 1>;

public:
    using Base::Base;

    // The plain path of the prepared evaluation uses the GGX layout too.
    int getEvaluationDataSize() const override { return this->getComponentEvaluationDataSize(); }
    void prepareEvaluationData(
        const T* normal, T rotation, T scale, const T* light, const T* view, T* data) const override
    {
        // False selects the plain path, whose block is read by ggxNormalizedPrepared below and not
        // by the component evaluation, although both blocks have the same size.
        prepared::prepareGgx(
            Base::preparedForm(), false, normal, rotation, scale, light, view, data);
    }
    T evaluatePrepared(T& result, T diffuse, T specular, const T* lobe, const T* fresnel,
        const T* data) const override
    {
        // Combines the diffuse and specular colours with the stored geometry in one call. The
        // value is both written to `result` and returned, so the two are equal.
        result = prepared::ggxNormalizedPrepared(
            Base::preparedForm(), diffuse, specular, lobe, fresnel[0], data);
        return result;
    }
};

// Besides the prepared overrides of its isotropic counterpart, this class replaces the direct
// evaluation. evaluateSpecular and evaluate both draw on terms(), so the rejection tests and the
// lobe formula exist once. A change to the lobe in the base class has to be repeated in terms(),
// or this class drifts away from the others.
template <typename T, int Unused>
class GGXBrdfModelSmithFSchlickNormalizedAnisotropic
    : public TrowbridgeReitzModel<T, GeometrySmithGGX, 0, 1, 0, EnergyPreservationGGXNone<T>, 1> {
    using Base
        = TrowbridgeReitzModel<T, GeometrySmithGGX, 0, 1, 0, EnergyPreservationGGXNone<T>, 1>;

public:
    using Base::Base;

    // The plain path of the prepared evaluation uses the GGX layout too.
    int getEvaluationDataSize() const override { return this->getComponentEvaluationDataSize(); }
    void prepareEvaluationData(
        const T* normal, T rotation, T scale, const T* light, const T* view, T* data) const override
    {
        // As in the isotropic class, false marks the block as meant for evaluatePrepared.
        prepared::prepareGgx(
            Base::preparedForm(), false, normal, rotation, scale, light, view, data);
    }
    T evaluatePrepared(T& result, T diffuse, T specular, const T* lobe, const T* fresnel,
        const T* data) const override
    {
        result = prepared::ggxNormalizedPrepared(
            Base::preparedForm(), diffuse, specular, lobe, fresnel[0], data);
        return result;
    }

    // One pass over the terms the generic composition computes for this
    // class: the same values, without its virtual calls.

    /// V D_u / (alpha_x alpha_y pi) c_l, V the separable visibility.
    T evaluateSpecular(const T* normal, T rotation, const T* lobe, const T* light, const T* view,
        T cosLight) const override
    {
        // The light cosine is used as passed in, without clamping; evaluate clamps its own before
        // the same call.
        const Pair pair = terms(normal, rotation, lobe, light, view, cosLight);
        return pair.valid ? pair.lobe : T(0);
    }
    /// Per pair: the specular colour times the normalised Schlick term W / F0
    /// (W clamped to [0, 1]) times the lobe, plus the Lambert term.
    void evaluate(const T* normal, T rotation, T diffuse, T specular, const T* lobe,
        const T* fresnel, const T* lights, const T* views, T* out, std::size_t count) const override
    {
        // One normal, rotation and material serve all pairs. Directions are packed as three values
        // each, so pair 2 starts at index 6 of both arrays. With a count of 0 nothing is written.
        const T f0 = fresnel[0];
        for (std::size_t i = 0; i < count; ++i) {
            const T* l = lights + 3 * i;
            // A light under the surface gets cosine 0, which removes the diffuse term and also the
            // lobe, since terms() multiplies by this cosine.
            const T cosLight = std::max(ggx::dot(ggx::load(normal), ggx::load(l)), T(0));
            const Pair pair = terms(normal, rotation, lobe, l, views + 3 * i, cosLight);
            T value = T(0);
            if (pair.valid) {
                // The clamp comes before the division by F0, so the factor may well exceed 1: F0 =
                // 0.04 at cosine 0.5 gives 0.07 / 0.04 = 1.75. At cosine 1 the weight is F0 itself
                // and the factor 1. An F0 of 0 is divided by smallestF0 instead.
                const T w = std::clamp(fresnelterm::schlick(pair.cosHalfView, f0), T(0), T(1));
                value = fresnelterm::normalizedByF0(w, f0) * pair.lobe;
            }
            // The diffuse part is added even when the pair was rejected, because those tests
            // concern the specular lobe only.
            out[i] = specular * value + diffuse * cosLight * ggx::invPi;
        }
    }

private:
    // `valid` is false only when the directions rule out a reflection. Vanishing widths give a
    // valid pair with lobe 0, whose half-view cosine is still filled in.
    struct Pair {
        bool valid;
        T lobe;
        T cosHalfView;
    };
    // Computes everything that depends on one light and view pair. The Fresnel term stays outside,
    // which is why the half-view cosine is returned along with the lobe.
    Pair terms(
        const T* normal, T rotation, const T* lobe, const T* light, const T* view, T cosLight) const
    {
        const ggx::Vector n = ggx::load(normal);
        const ggx::Vector l = ggx::load(light);
        const ggx::Vector v = ggx::load(view);
        const T cosView = ggx::dot(n, v);
        const ggx::Vector h = ggx::halfVector(l, v);
        const T cosHalfView = ggx::dot(h, v);
        // The same three tests as in evaluateSpecularUnnormalized, gathered into one; they must
        // stay equal for both routes to reject the same pairs.
        if (cosView < ggx::horizon || ggx::dot(n, h) < ggx::horizon || cosHalfView < T(0))
            return { false, T(0), T(0) };
        const T ax = lobe[0];
        const T ay = lobe[1];
        // Stops before the division by ax * ay below, as the lobe loop of the base class does by
        // skipping.
        if (ax * ay <= ggx::floatMin)
            return { true, T(0), cosHalfView };
        const ggx::TangentFrame frame = ggx::buildTangentFrame(n, rotation);
        // The denominator of one Smith masking factor, G1 = 2 c / (c + sqrt(ax^2 dt^2 + ay^2 db^2
        // + c^2)), for direction d.
        const auto spread = [&](const ggx::Vector& d, T cosine) {
            const T dt = ggx::dot(d, frame.t);
            const T db = ggx::dot(d, frame.b);
            return cosine + std::sqrt(ax * ax * dt * dt + ay * ay * db * db + cosine * cosine);
        };
        // Multiplying both G1 factors and dividing by 4 c_l c_v cancels the cosines in the
        // numerators, leaving one over the two spreads. With light and view along the normal each
        // spread is 1 + 1 = 2, so the visibility is 0.25, which is G = 1 over 4.
        const T visibility = T(1) / (spread(l, cosLight) * spread(v, cosView));
        const T shape = ggx::anisotropicDistributionShape(h, n, frame, ax, ay);
        // The light cosine is multiplied in explicitly here, since the visibility has already
        // absorbed the whole denominator. The base class reaches the same weighting by leaving c_l
        // out of its division.
        return { true, visibility * shape / (ax * ay) * ggx::invPi * cosLight, cosHalfView };
    }
};

// The Geometry argument is what sets this apart from GGXBrdfModelSmithFSchlick: it selects the
// joint masking, and getVariant answers Ross2005 for it.
template <typename T, int I, int C>
class GGXBrdfModelHeightCorrelatedSmithFSchlick
    : public TrowbridgeReitzModel<T, GeometrySmithGGXHeightCorrelated, I, 0, C,
          EnergyPreservationGGXNone<T>, 1> {
    using Base = TrowbridgeReitzModel<T, GeometrySmithGGXHeightCorrelated, I, 0, C,
        EnergyPreservationGGXNone<T>, 1>;

public:
    using Base::Base;
};

// Normalised Fresnel is fixed to the uncoloured form. It keeps the generic prepared and direct
// evaluation, unlike the separable normalised leaves above.
template <typename T, int I, int Unused>
class GGXBrdfModelHeightCorrelatedSmithFSchlickNormalized
    : public TrowbridgeReitzModel<T, GeometrySmithGGXHeightCorrelated, I, 1, 0,
          EnergyPreservationGGXNone<T>, 1> {
    using Base = TrowbridgeReitzModel<T, GeometrySmithGGXHeightCorrelated, I, 1, 0,
        EnergyPreservationGGXNone<T>, 1>;

public:
    using Base::Base;
};

// N lobes share one rotation and one Fresnel term; each has its own widths and weight, so I = 0
// with N = 4 takes 12 parameters.
template <typename T, int I, int N>
class GGXBrdfModelSmithFSchlickMultiLobe
    : public TrowbridgeReitzModel<T, GeometrySmithGGX, I, 0, 0, EnergyPreservationGGXNone<T>, N> {
    using Base
        = TrowbridgeReitzModel<T, GeometrySmithGGX, I, 0, 0, EnergyPreservationGGXNone<T>, N>;

public:
    using Base::Base;
};

// Same parameter layout as the multi-lobe class above; only the Fresnel term is divided by F0,
// once for the whole sum.
template <typename T, int I, int N>
class GGXBrdfModelSmithFSchlickNormalizedMultiLobe
    : public TrowbridgeReitzModel<T, GeometrySmithGGX, I, 1, 0, EnergyPreservationGGXNone<T>, N> {
    using Base
        = TrowbridgeReitzModel<T, GeometrySmithGGX, I, 1, 0, EnergyPreservationGGXNone<T>, N>;

public:
    using Base::Base;
};

// Coloured, unnormalised Fresnel with height-correlated masking, where E selects the compensation.
// Because this combination has its own class, the list of plain GGX classes below leaves it out.
template <typename T, int I, typename E>
class EPGGXBrdfModel
    : public TrowbridgeReitzModel<T, GeometrySmithGGXHeightCorrelated, I, 0, 1, E, 1> {
    using Base = TrowbridgeReitzModel<T, GeometrySmithGGXHeightCorrelated, I, 0, 1, E, 1>;

public:
    using Base::Base;
};

// Sheen over the separable one-lobe model without energy preservation; only the number of widths
// is open.
template <typename T, int I, int Unused>
class CharlieSheenGGXBrdfModelSmithFSchlick
    : public TrowbridgeReitzSheenModel<T, GeometrySmithGGX, I, 0, 0, EnergyPreservationGGXNone<T>> {
    using Base
        = TrowbridgeReitzSheenModel<T, GeometrySmithGGX, I, 0, 0, EnergyPreservationGGXNone<T>>;

public:
    using Base::Base;
};

// The normalised counterpart: the division by F0 concerns the GGX lobe, and the sheen methods are
// inherited unchanged.
template <typename T, int I, int Unused>
class CharlieSheenGGXBrdfModelSmithFSchlickNormalized
    : public TrowbridgeReitzSheenModel<T, GeometrySmithGGX, I, 1, 0, EnergyPreservationGGXNone<T>> {
    using Base
        = TrowbridgeReitzSheenModel<T, GeometrySmithGGX, I, 1, 0, EnergyPreservationGGXNone<T>>;

public:
    using Base::Base;
};

// M switches the normalisation, so unlike EPGGXBrdfModel one template covers both Fresnel forms;
// coloured Fresnel is always on.
template <typename T, int I, int M, typename E>
class CharlieSheenEPGGXBrdfModel
    : public TrowbridgeReitzSheenModel<T, GeometrySmithGGXHeightCorrelated, I, M, 1, E> {
    using Base = TrowbridgeReitzSheenModel<T, GeometrySmithGGXHeightCorrelated, I, M, 1, E>;

public:
    using Base::Base;
};

/// X(geometry, isotropic, normalizedFresnel, coloredFresnel, energy
/// preservation) for every GGX class the factory makes of GGXBrdfModel itself
/// (float, Trowbridge-Reitz, one lobe). The height-correlated classes without
/// normalisation and with coloured Fresnel are EPGGXBrdfModel instead.
#define MIRAVEL_BRDF_FOR_EACH_ENERGY_PRESERVATION(X, G, I, M, C)                                   \
    X(G, I, M, C, EnergyPreservationDSPBR11)                                                       \
    X(G, I, M, C, EnergyPreservationDSPBR10)                                                       \
    X(G, I, M, C, EnergyPreservationKullaConty1)
// Fourteen combinations times three energy forms make 42 classes. A combination added here also
// needs its explicit instantiation in a source file.
#define MIRAVEL_BRDF_FOR_EACH_PLAIN_GGX_CLASS(X)                                                   \
    MIRAVEL_BRDF_FOR_EACH_ENERGY_PRESERVATION(X, GeometrySmithGGX, 1, 0, 0)                        \
    MIRAVEL_BRDF_FOR_EACH_ENERGY_PRESERVATION(X, GeometrySmithGGX, 1, 0, 1)                        \
    MIRAVEL_BRDF_FOR_EACH_ENERGY_PRESERVATION(X, GeometrySmithGGX, 1, 1, 0)                        \
    MIRAVEL_BRDF_FOR_EACH_ENERGY_PRESERVATION(X, GeometrySmithGGX, 1, 1, 1)                        \
    MIRAVEL_BRDF_FOR_EACH_ENERGY_PRESERVATION(X, GeometrySmithGGX, 0, 0, 0)                        \
    MIRAVEL_BRDF_FOR_EACH_ENERGY_PRESERVATION(X, GeometrySmithGGX, 0, 0, 1)                        \
    MIRAVEL_BRDF_FOR_EACH_ENERGY_PRESERVATION(X, GeometrySmithGGX, 0, 1, 0)                        \
    MIRAVEL_BRDF_FOR_EACH_ENERGY_PRESERVATION(X, GeometrySmithGGX, 0, 1, 1)                        \
    MIRAVEL_BRDF_FOR_EACH_ENERGY_PRESERVATION(X, GeometrySmithGGXHeightCorrelated, 1, 0, 0)        \
    MIRAVEL_BRDF_FOR_EACH_ENERGY_PRESERVATION(X, GeometrySmithGGXHeightCorrelated, 1, 1, 0)        \
    MIRAVEL_BRDF_FOR_EACH_ENERGY_PRESERVATION(X, GeometrySmithGGXHeightCorrelated, 1, 1, 1)        \
    MIRAVEL_BRDF_FOR_EACH_ENERGY_PRESERVATION(X, GeometrySmithGGXHeightCorrelated, 0, 0, 0)        \
    MIRAVEL_BRDF_FOR_EACH_ENERGY_PRESERVATION(X, GeometrySmithGGXHeightCorrelated, 0, 1, 0)        \
    MIRAVEL_BRDF_FOR_EACH_ENERGY_PRESERVATION(X, GeometrySmithGGXHeightCorrelated, 0, 1, 1)

// The extern declarations keep each including source from instantiating these classes itself, so
// exactly one explicit instantiation per class must be linked in. They cover float; another T
// would be instantiated where it is used. E is passed as a bare name, without template arguments.
#define MIRAVEL_BRDF_EXTERN_PLAIN_GGX(G, I, M, C, E)                                               \
    extern template class GGXBrdfModel<float, MicrofacetTrowbridgeReitz<float>, G<float>, I, M, C, \
        E, 1>;
MIRAVEL_BRDF_FOR_EACH_PLAIN_GGX_CLASS(MIRAVEL_BRDF_EXTERN_PLAIN_GGX)
#undef MIRAVEL_BRDF_EXTERN_PLAIN_GGX

extern template class GGXBrdfModelSmithFSchlick<float, 1, 0>;
extern template class GGXBrdfModelSmithFSchlick<float, 0, 0>;
extern template class GGXBrdfModelSmithFSchlick<float, 1, 1>;
extern template class GGXBrdfModelSmithFSchlick<float, 0, 1>;
// The trailing 0 only fills the unused int parameter; other values would name distinct types that
// are not declared here.
extern template class GGXBrdfModelSmithFSchlickNormalizedIsotropic<float, 0>;
extern template class GGXBrdfModelSmithFSchlickNormalizedAnisotropic<float, 0>;
extern template class GGXBrdfModelHeightCorrelatedSmithFSchlick<float, 1, 0>;
extern template class GGXBrdfModelHeightCorrelatedSmithFSchlick<float, 0, 0>;
extern template class GGXBrdfModelHeightCorrelatedSmithFSchlick<float, 1, 1>;
extern template class GGXBrdfModelHeightCorrelatedSmithFSchlick<float, 0, 1>;
extern template class GGXBrdfModelHeightCorrelatedSmithFSchlickNormalized<float, 1, 0>;
extern template class GGXBrdfModelHeightCorrelatedSmithFSchlickNormalized<float, 0, 0>;
// Lobe counts start at 2, because a single lobe is covered by GGXBrdfModelSmithFSchlick with its
// weightless layout.
extern template class GGXBrdfModelSmithFSchlickMultiLobe<float, 1, 2>;
extern template class GGXBrdfModelSmithFSchlickMultiLobe<float, 1, 3>;
extern template class GGXBrdfModelSmithFSchlickMultiLobe<float, 1, 4>;
extern template class GGXBrdfModelSmithFSchlickMultiLobe<float, 0, 2>;
extern template class GGXBrdfModelSmithFSchlickMultiLobe<float, 0, 3>;
extern template class GGXBrdfModelSmithFSchlickMultiLobe<float, 0, 4>;
extern template class GGXBrdfModelSmithFSchlickNormalizedMultiLobe<float, 1, 2>;
extern template class GGXBrdfModelSmithFSchlickNormalizedMultiLobe<float, 1, 3>;
extern template class GGXBrdfModelSmithFSchlickNormalizedMultiLobe<float, 1, 4>;
extern template class GGXBrdfModelSmithFSchlickNormalizedMultiLobe<float, 0, 2>;
extern template class GGXBrdfModelSmithFSchlickNormalizedMultiLobe<float, 0, 3>;
extern template class GGXBrdfModelSmithFSchlickNormalizedMultiLobe<float, 0, 4>;

/// X(isotropic, normalizedFresnel, energy preservation) of every sheen class
/// with energy preservation.
#define MIRAVEL_BRDF_FOR_EACH_EP_SHEEN_CLASS(X)                                                    \
    X(1, 0, EnergyPreservationDSPBR11)                                                             \
    X(1, 0, EnergyPreservationDSPBR10)                                                             \
    X(1, 0, EnergyPreservationKullaConty1)                                                         \
    X(1, 1, EnergyPreservationDSPBR11)                                                             \
    X(1, 1, EnergyPreservationDSPBR10)                                                             \
    X(1, 1, EnergyPreservationKullaConty1)                                                         \
    X(0, 0, EnergyPreservationDSPBR11)                                                             \
    X(0, 0, EnergyPreservationDSPBR10)                                                             \
    X(0, 0, EnergyPreservationKullaConty1)                                                         \
    X(0, 1, EnergyPreservationDSPBR11)                                                             \
    X(0, 1, EnergyPreservationDSPBR10)                                                             \
    X(0, 1, EnergyPreservationKullaConty1)

#define MIRAVEL_BRDF_EXTERN_EP_GGX(I, E) extern template class EPGGXBrdfModel<float, I, E>;
// The argument order has to match the X(isotropic, normalizedFresnel, energy preservation) list
// above, since swapped integers would still compile and declare the wrong class.
#define MIRAVEL_BRDF_EXTERN_EP_SHEEN(I, M, E)                                                      \
    extern template class CharlieSheenEPGGXBrdfModel<float, I, M, E>;
// Six classes are listed by hand, three energy forms for each isotropy; the sheen list then adds
// twelve, because it also varies the Fresnel normalisation.
MIRAVEL_BRDF_EXTERN_EP_GGX(1, EnergyPreservationDSPBR11)
MIRAVEL_BRDF_EXTERN_EP_GGX(1, EnergyPreservationDSPBR10)
MIRAVEL_BRDF_EXTERN_EP_GGX(1, EnergyPreservationKullaConty1)
MIRAVEL_BRDF_EXTERN_EP_GGX(0, EnergyPreservationDSPBR11)
MIRAVEL_BRDF_EXTERN_EP_GGX(0, EnergyPreservationDSPBR10)
MIRAVEL_BRDF_EXTERN_EP_GGX(0, EnergyPreservationKullaConty1)
MIRAVEL_BRDF_FOR_EACH_EP_SHEEN_CLASS(MIRAVEL_BRDF_EXTERN_EP_SHEEN)
#undef MIRAVEL_BRDF_EXTERN_EP_GGX
#undef MIRAVEL_BRDF_EXTERN_EP_SHEEN

extern template class CharlieSheenGGXBrdfModelSmithFSchlick<float, 1, 0>;
extern template class CharlieSheenGGXBrdfModelSmithFSchlick<float, 0, 0>;
extern template class CharlieSheenGGXBrdfModelSmithFSchlickNormalized<float, 1, 0>;
extern template class CharlieSheenGGXBrdfModelSmithFSchlickNormalized<float, 0, 0>;

} // namespace MIRAVEL::brdf
