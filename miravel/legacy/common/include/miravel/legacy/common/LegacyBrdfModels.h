#pragma once

#include <miravel/legacy/common/LegacyBrdfLobes.h>

#include <memory>

// The legacy analytic BRDF models: a Lambertian diffuse term plus one
// specular lobe of 1 to 4 parameters per texel. Stateless; one object may be
// evaluated from any number of threads. Directions are three floats (see
// LegacyBrdfLobes.h); lobe parameters are a pointer to the texel's
// parameters in the model's order.
namespace MIRAVEL::legacy::common {

template <typename T> class LambertBasedBrdfModel {
public:
    virtual ~LambertBasedBrdfModel() = default;

    /// The lobe's normalisation factor N.
    virtual T normalization(const T* parameters) const = 0;
    /// The lobe value f without N; the light cosine included where the
    /// model has it.
    virtual T evaluateUnnormalized(
        const T* n, const T* parameters, const T* l, const T* v, T c) const = 0;
    /// f x N: the specular value before the specular colour.
    virtual T evaluate(const T* n, const T* parameters, const T* l, const T* v, T c) const
    {
        return evaluateUnnormalized(n, parameters, l, v, c) * normalization(parameters);
    }
    /// out[i] = specular x evaluate(l_i, v_i) + diffuse x max(0, n.l_i) / pi
    /// for `count` pairs of three-float lights and views.
    virtual void evaluateBatch(const T* n, T diffuse, T specular, const T* parameters,
        const T* lights, const T* views, T* out, int count) const = 0;
    virtual T lobeWidth(const T* parameters) const = 0;
    /// The width the SVBRDF sampler takes as a Ward width.
    virtual T samplingLobeWidth(const T* parameters) const
    {
        return lobeWidth(parameters) * T(0.70710677);
    }
    virtual int numLobeParameters() const = 0;
    virtual void lobeParametersFromGloss(T* parameters, T gloss) const = 0;
    virtual void defaultLobeParameters(T* parameters) const = 0;
    /// The parameters as a bounded fit varies them, and back, clamped to
    /// the model's bounds.
    virtual void toOptimizerSpace(const T* parameters, T* values) const = 0;
    virtual void fromOptimizerSpace(const T* values, T* parameters) const = 0;
    /// Bytes of the record of prepareEvaluation.
    virtual int evaluationDataSize() const { return 40; }
    /// Precomputes what depends only on the directions and the scale.
    virtual void prepareEvaluation(const T* n, T scale, const T* l, const T* v, void* record) const;
    /// The evaluateBatch value times the scale, from a prepared record; also
    /// written to `out`.
    virtual T evaluatePrepared(
        T* out, T diffuse, T specular, const T* parameters, const void* record) const;

    /// colour = diffuse x c / pi + specular x evaluate, c = max(0, n.l), for
    /// three colour channels.
    void evaluateColor(T* colour, const T* n, const T* diffuse, const T* specular,
        const T* parameters, const T* l, const T* v) const;
};

/// Dispatches the evaluation to the leaf's static lobe and normalisation,
/// so that a batch needs no virtual call per pair.
template <typename T, typename Leaf> class StaticLobeModel : public LambertBasedBrdfModel<T> {
public:
    T normalization(const T* parameters) const override { return Leaf::norm(parameters); }
    T evaluateUnnormalized(
        const T* n, const T* parameters, const T* l, const T* v, T c) const override
    {
        return Leaf::lobe(n, parameters, l, v, c);
    }
    T evaluate(const T* n, const T* parameters, const T* l, const T* v, T c) const override
    {
        return Leaf::lobe(n, parameters, l, v, c) * Leaf::norm(parameters);
    }
    void evaluateBatch(const T* n, T diffuse, T specular, const T* parameters, const T* lights,
        const T* views, T* out, int count) const override;
    int numLobeParameters() const override { return Leaf::parameterCount; }
};

// --- Phong and Blinn-Phong -------------------------------------------------

/// Exponents 2^g (or the stored exponent for the two oldest models); the
/// fit varies them directly, the gloss does not change them.
template <typename T, typename Leaf, int Isotropic>
class PhongBasedBrdfModel : public StaticLobeModel<T, Leaf> {
public:
    T lobeWidth(const T* parameters) const override;
    void lobeParametersFromGloss(T* parameters, T) const override
    {
        defaultLobeParameters(parameters);
    }
    void defaultLobeParameters(T* parameters) const override;
    void toOptimizerSpace(const T* parameters, T* values) const override;
    void fromOptimizerSpace(const T* values, T* parameters) const override;
};

template <typename T, typename Leaf, int Isotropic>
class PhongBrdfModel : public PhongBasedBrdfModel<T, Leaf, Isotropic> {
};
template <typename T, typename Leaf, int Isotropic>
class BlinnPhongBrdfModel : public PhongBasedBrdfModel<T, Leaf, Isotropic> {
};

#define MIRAVEL_LEGACY_LOBE_LEAF(Name, Base, count, defaultValue)                                  \
    template <typename T> class Name : public Base<T, Name<T>, 1> {                                \
    public:                                                                                        \
        static constexpr int parameterCount = count;                                               \
        static constexpr float defaultParameter = defaultValue;                                    \
        static T norm(const T* parameters);                                                        \
        static T lobe(const T* n, const T* parameters, const T* l, const T* v, T c);               \
    };

MIRAVEL_LEGACY_LOBE_LEAF(Phong75BrdfModel, PhongBrdfModel, 1, 4.0f)
MIRAVEL_LEGACY_LOBE_LEAF(PhongNormalizedBrdfModel, PhongBrdfModel, 1, 2.0f)
MIRAVEL_LEGACY_LOBE_LEAF(PhongCosineLobe93BrdfModel, PhongBrdfModel, 1, 2.0f)
MIRAVEL_LEGACY_LOBE_LEAF(BlinnPhong77BrdfModel, BlinnPhongBrdfModel, 1, 16.0f)
MIRAVEL_LEGACY_LOBE_LEAF(BlinnPhongNormalizedBrdfModel, BlinnPhongBrdfModel, 1, 4.0f)
MIRAVEL_LEGACY_LOBE_LEAF(BlinnPhongNormalizedVRayBrdfModel, BlinnPhongBrdfModel, 1, 4.0f)
MIRAVEL_LEGACY_LOBE_LEAF(BlinnPhongCosineLobeLikeBrdfModel, BlinnPhongBrdfModel, 1, 4.0f)
#undef MIRAVEL_LEGACY_LOBE_LEAF

/// The Blinn-Phong lobe divided by the view and light cosines; the
/// anisotropic form (Isotropic 0) has one exponent per tangent axis.
template <typename T, int Isotropic>
class BlinnPhongNormalizedASBrdfModel
    : public BlinnPhongBrdfModel<T, BlinnPhongNormalizedASBrdfModel<T, Isotropic>, Isotropic> {
public:
    static constexpr int parameterCount = Isotropic ? 1 : 2;
    static constexpr float defaultParameter = 4.0f;
    static T norm(const T* parameters);
    static T lobe(const T* n, const T* parameters, const T* l, const T* v, T c);
};

// --- Ward -------------------------------------------------------------------

/// Isotropic (alpha) or anisotropic (sx, c, sy) Ward lobes with the factor
/// of `Variant`.
template <typename T, typename Leaf, int Isotropic, WardVariant Variant>
class WardBasedBrdfModel : public StaticLobeModel<T, Leaf> {
public:
    static constexpr int parameterCount = Isotropic ? 1 : 3;
    static T norm(const T* parameters);
    static T lobe(const T* n, const T* parameters, const T* l, const T* v, T c);

    T lobeWidth(const T* parameters) const override;
    void lobeParametersFromGloss(T* parameters, T gloss) const override;
    void defaultLobeParameters(T* parameters) const override;
    void toOptimizerSpace(const T* parameters, T* values) const override;
    void fromOptimizerSpace(const T* values, T* parameters) const override;
    int evaluationDataSize() const override { return Isotropic ? 12 : 16; }
    void prepareEvaluation(
        const T* n, T scale, const T* l, const T* v, void* record) const override;
    T evaluatePrepared(
        T* out, T diffuse, T specular, const T* parameters, const void* record) const override;
};

template <typename T, int Isotropic>
class Ward92BrdfModel
    : public WardBasedBrdfModel<T, Ward92BrdfModel<T, Isotropic>, Isotropic, WardVariant::ward92> {
};
template <typename T, int Isotropic>
class WardDuer06BrdfModel : public WardBasedBrdfModel<T, WardDuer06BrdfModel<T, Isotropic>,
                                Isotropic, WardVariant::duer06> {
};
template <typename T, int Isotropic>
class WardBalanced10BrdfModel : public WardBasedBrdfModel<T, WardBalanced10BrdfModel<T, Isotropic>,
                                    Isotropic, WardVariant::balanced10> {
};
template <typename T, int Isotropic>
class WardVRayBrdfModel
    : public WardBasedBrdfModel<T, WardVRayBrdfModel<T, Isotropic>, Isotropic, WardVariant::vray> {
};

// --- Cook-Torrance ----------------------------------------------------------

/// The Fresnel factor of the cosine vh between view and half vector for the
/// refractive index eta: 1 when vh < 0.008 or for total internal reflection.
template <typename T> struct FresnelFull {
    static T value(T vh, T eta);
};
/// Schlick's approximation for the reflectance F0 at normal incidence,
/// clamped to [0, 1].
template <typename T> struct FresnelSchlick {
    static T value(T vh, T f0);
};
/// exp((nh² − 1) / (m² nh²)) / (m² nh⁴).
template <typename T> struct MicrofacetBeckmann {
    static T value(T nh, T m);
};
/// clamp(2 nh min(nl, nv) / vh, 0, 1).
template <typename T> struct GeometryCookTorrance {
    static T value(T nh, T nl, T nv, T vh);
};

/// Isotropic (m, Fresnel parameter) or anisotropic (p0, mx, my, Fresnel
/// parameter). The anisotropic distribution is not defined: those models
/// evaluate to 0.
template <typename T, typename Leaf, int Normalized, int Isotropic, typename Distribution,
    typename Fresnel, typename Geometry>
class CookTorranceBrdfModel : public StaticLobeModel<T, Leaf> {
public:
    static constexpr int parameterCount = Isotropic ? 2 : 4;
    static T norm(const T*) { return T(1); }
    static T lobe(const T* n, const T* parameters, const T* l, const T* v, T c);

    T lobeWidth(const T* parameters) const override;
    void lobeParametersFromGloss(T* parameters, T gloss) const override;
    void defaultLobeParameters(T* parameters) const override
    {
        lobeParametersFromGloss(parameters, T(0.5));
    }
    void toOptimizerSpace(const T* parameters, T* values) const override;
    void fromOptimizerSpace(const T* values, T* parameters) const override;
};

template <typename T, int Normalized, int Isotropic>
class CookTorranceBrdfModelClassic
    : public CookTorranceBrdfModel<T, CookTorranceBrdfModelClassic<T, Normalized, Isotropic>,
          Normalized, Isotropic, MicrofacetBeckmann<T>, FresnelFull<T>, GeometryCookTorrance<T>> {
};
template <typename T, int Normalized, int Isotropic>
class CookTorranceBrdfModelFSchlick
    : public CookTorranceBrdfModel<T, CookTorranceBrdfModelFSchlick<T, Normalized, Isotropic>,
          Normalized, Isotropic, MicrofacetBeckmann<T>, FresnelSchlick<T>,
          GeometryCookTorrance<T>> {
};

/// The model of a legacy SVBRDF model index (0 to 20, the MODEL number of
/// the GLSL body); null for 21 and above and for negative indices.
std::unique_ptr<LambertBasedBrdfModel<float>> createModel(int index);

} // namespace MIRAVEL::legacy::common
