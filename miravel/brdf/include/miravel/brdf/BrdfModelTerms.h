#pragma once

// The policies that the template arguments of the model classes name: the
// microfacet distribution, the masking-shadowing form, the Fresnel term and
// the energy-preservation form. So far they only select classes and answer
// the classification; their formulas come with the evaluation.

namespace MIRAVEL::brdf {

template <typename T> struct MicrofacetTrowbridgeReitz {
};
template <typename T> struct MicrofacetBeckmann {
};

/// Separable Smith masking-shadowing of the GGX distribution.
template <typename T> struct GeometrySmithGGX {
};
/// Height-correlated Smith masking-shadowing: the "Ross2005" variant.
template <typename T> struct GeometrySmithGGXHeightCorrelated {
};
template <typename T> struct GeometryCookTorrance {
};

/// The full dielectric Fresnel term; its parameter is the term's argument,
/// admitted in [1, 5], and a fit starts at 1.4.
template <typename T> struct FresnelTermFull {
    static constexpr bool dielectric = true;
    static constexpr float f0Min = 1.0f;
    static constexpr float f0Max = 5.0f;
    static constexpr float startValue = 1.4f;
};
/// Schlick's approximation; its parameter is F0 in [0.015, 1], a fit starts
/// at 0.03.
template <typename T> struct FresnelTermSchlick {
    static constexpr bool dielectric = false;
    static constexpr float f0Min = 0.015f;
    static constexpr float f0Max = 1.0f;
    static constexpr float startValue = 0.03f;
};

/// The Fresnel term of the microfacet classes that evaluate Fresnel per
/// family (GGX and Ward): F0 in [0.015, 1]; normalised.
struct DefaultFresnelTerm {
    static constexpr bool normalized = true;
    static constexpr bool keepsUserStartValue = false;
    static constexpr float f0Min = 0.015f;
    static constexpr float f0Max = 1.0f;
};

/// A full or Schlick Fresnel term that keeps the user's start value; the
/// fourth argument makes it normalised.
template <typename T, typename Term, int First, int Normalized, int Last>
struct NormalizedFresnelTerm {
    static constexpr bool normalized = Normalized != 0;
    static constexpr bool keepsUserStartValue = true;
    static constexpr bool dielectric = Term::dielectric;
    static constexpr float f0Min = Term::f0Min;
    static constexpr float f0Max = Term::f0Max;
    static constexpr float startValue = Term::startValue;
};

/// How a GGX lobe gets back the energy single scattering loses.
enum class EnergyCompensation { none, tables, fits, kullaContyFits };

template <typename T> struct EnergyPreservationGGXNone {
    static constexpr EnergyCompensation kind = EnergyCompensation::none;
};
/// The last argument picks the pre-integrated tables (1) or the analytic
/// fits (0).
template <typename T, int First, int Tabulated> struct EnergyPreservationDSPBR {
    static constexpr EnergyCompensation kind
        = Tabulated ? EnergyCompensation::tables : EnergyCompensation::fits;
};
template <typename T, int First> struct EnergyPreservationGGXKullaConty {
    static constexpr EnergyCompensation kind = EnergyCompensation::kullaContyFits;
};

} // namespace MIRAVEL::brdf

namespace MIRAVEL::brdf {

// The float instances of the energy-preservation forms, named for the
// class lists (a macro argument holds no comma).
using EnergyPreservationDSPBR11 = EnergyPreservationDSPBR<float, 1, 1>;
using EnergyPreservationDSPBR10 = EnergyPreservationDSPBR<float, 1, 0>;
using EnergyPreservationKullaConty1 = EnergyPreservationGGXKullaConty<float, 1>;

} // namespace MIRAVEL::brdf
