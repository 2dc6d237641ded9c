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

template <typename T> struct FresnelTermFull {
};
template <typename T> struct FresnelTermSchlick {
};

/// The Fresnel term of the microfacet classes that evaluate Fresnel per
/// family (GGX and Ward); normalised.
struct DefaultFresnelTerm {
    static constexpr bool normalized = true;
};

/// A full or Schlick Fresnel term that keeps the user's initial F0; the
/// fourth argument makes it normalised.
template <typename T, typename Term, int First, int Normalized, int Last>
struct NormalizedFresnelTerm {
    static constexpr bool normalized = Normalized != 0;
};

template <typename T> struct EnergyPreservationGGXNone {
};
template <typename T, int First, int Second> struct EnergyPreservationDSPBR {
};
template <typename T, int First> struct EnergyPreservationGGXKullaConty {
};

} // namespace MIRAVEL::brdf

namespace MIRAVEL::brdf {

// The float instances of the energy-preservation forms, named for the
// class lists (a macro argument holds no comma).
using EnergyPreservationDSPBR11 = EnergyPreservationDSPBR<float, 1, 1>;
using EnergyPreservationDSPBR10 = EnergyPreservationDSPBR<float, 1, 0>;
using EnergyPreservationKullaConty1 = EnergyPreservationGGXKullaConty<float, 1>;

} // namespace MIRAVEL::brdf
