#pragma once

#include <miravel/brdf/MicrofacetBasedBrdfModel.h>
#include <miravel/brdf/PendingLobeOperations.h>

#include <type_traits>

// The GGX (Trowbridge-Reitz) models: separable or height-correlated Smith
// masking, one width per lobe or two, normalised and coloured Fresnel
// switches, an energy-preservation form, one to four lobes, and the Charlie
// sheen on top of the one-lobe forms.

namespace MIRAVEL::brdf {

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
        if constexpr (std::is_same_v<Geometry, GeometrySmithGGXHeightCorrelated<T>>)
            return decode::BrdfModelVariant(BrdfModelVariantBase::Ross2005);
        else
            return {};
    }
    /// One lobe: its width or two widths. Several: per lobe the width or
    /// widths and the lobe's weight.
    int getNumSpecularLobeParameters() const override
    {
        if constexpr (Lobes == 1)
            return 2 - Isotropic;
        else
            return (Isotropic ? 2 : 3) * Lobes;
    }
    int getNumLobes() const override { return Lobes; }
    bool hasEnergyPreservation() const override
    {
        return !std::is_same_v<EnergyPreservation, EnergyPreservationGGXNone<T>>;
    }
    bool isAnisotropic() const override { return Isotropic == 0; }
    bool hasColoredFresnel() const override { return ColoredFresnel != 0; }
    bool isFresnelNormalized() const override { return NormalizedFresnel != 0; }

    MIRAVEL_BRDF_PENDING_LOBE_OPERATIONS(T)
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

    int getNumSheenLobeParameters() const override { return 1; }
    bool hasSheen() const override { return true; }
};

template <typename T, typename Distribution, typename Geometry, int Isotropic,
    int NormalizedFresnel, int ColoredFresnel, typename EnergyPreservation>
class CharlieSheenBrdfModel : public SheenBrdfModel<T, Distribution, Geometry, Isotropic,
                                  NormalizedFresnel, ColoredFresnel, EnergyPreservation> {
    using Base = SheenBrdfModel<T, Distribution, Geometry, Isotropic, NormalizedFresnel,
        ColoredFresnel, EnergyPreservation>;

public:
    using Base::Base;
};

/// The GGX class over the Trowbridge-Reitz distribution, shorter.
template <typename T, template <typename> class Geometry, int Isotropic, int NormalizedFresnel,
    int ColoredFresnel, typename EnergyPreservation, int Lobes>
using TrowbridgeReitzModel = GGXBrdfModel<T, MicrofacetTrowbridgeReitz<T>, Geometry<T>, Isotropic,
    NormalizedFresnel, ColoredFresnel, EnergyPreservation, Lobes>;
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

template <typename T, int Unused>
class GGXBrdfModelSmithFSchlickNormalizedIsotropic
    : public TrowbridgeReitzModel<T, GeometrySmithGGX, 1, 1, 0, EnergyPreservationGGXNone<T>, 1> {
    using Base
        = TrowbridgeReitzModel<T, GeometrySmithGGX, 1, 1, 0, EnergyPreservationGGXNone<T>, 1>;

public:
    using Base::Base;
};

template <typename T, int Unused>
class GGXBrdfModelSmithFSchlickNormalizedAnisotropic
    : public TrowbridgeReitzModel<T, GeometrySmithGGX, 0, 1, 0, EnergyPreservationGGXNone<T>, 1> {
    using Base
        = TrowbridgeReitzModel<T, GeometrySmithGGX, 0, 1, 0, EnergyPreservationGGXNone<T>, 1>;

public:
    using Base::Base;
};

template <typename T, int I, int C>
class GGXBrdfModelHeightCorrelatedSmithFSchlick
    : public TrowbridgeReitzModel<T, GeometrySmithGGXHeightCorrelated, I, 0, C,
          EnergyPreservationGGXNone<T>, 1> {
    using Base = TrowbridgeReitzModel<T, GeometrySmithGGXHeightCorrelated, I, 0, C,
        EnergyPreservationGGXNone<T>, 1>;

public:
    using Base::Base;
};

template <typename T, int I, int Unused>
class GGXBrdfModelHeightCorrelatedSmithFSchlickNormalized
    : public TrowbridgeReitzModel<T, GeometrySmithGGXHeightCorrelated, I, 1, 0,
          EnergyPreservationGGXNone<T>, 1> {
    using Base = TrowbridgeReitzModel<T, GeometrySmithGGXHeightCorrelated, I, 1, 0,
        EnergyPreservationGGXNone<T>, 1>;

public:
    using Base::Base;
};

template <typename T, int I, int N>
class GGXBrdfModelSmithFSchlickMultiLobe
    : public TrowbridgeReitzModel<T, GeometrySmithGGX, I, 0, 0, EnergyPreservationGGXNone<T>, N> {
    using Base
        = TrowbridgeReitzModel<T, GeometrySmithGGX, I, 0, 0, EnergyPreservationGGXNone<T>, N>;

public:
    using Base::Base;
};

template <typename T, int I, int N>
class GGXBrdfModelSmithFSchlickNormalizedMultiLobe
    : public TrowbridgeReitzModel<T, GeometrySmithGGX, I, 1, 0, EnergyPreservationGGXNone<T>, N> {
    using Base
        = TrowbridgeReitzModel<T, GeometrySmithGGX, I, 1, 0, EnergyPreservationGGXNone<T>, N>;

public:
    using Base::Base;
};

template <typename T, int I, typename E>
class EPGGXBrdfModel
    : public TrowbridgeReitzModel<T, GeometrySmithGGXHeightCorrelated, I, 0, 1, E, 1> {
    using Base = TrowbridgeReitzModel<T, GeometrySmithGGXHeightCorrelated, I, 0, 1, E, 1>;

public:
    using Base::Base;
};

template <typename T, int I, int Unused>
class CharlieSheenGGXBrdfModelSmithFSchlick
    : public TrowbridgeReitzSheenModel<T, GeometrySmithGGX, I, 0, 0, EnergyPreservationGGXNone<T>> {
    using Base
        = TrowbridgeReitzSheenModel<T, GeometrySmithGGX, I, 0, 0, EnergyPreservationGGXNone<T>>;

public:
    using Base::Base;
};

template <typename T, int I, int Unused>
class CharlieSheenGGXBrdfModelSmithFSchlickNormalized
    : public TrowbridgeReitzSheenModel<T, GeometrySmithGGX, I, 1, 0, EnergyPreservationGGXNone<T>> {
    using Base
        = TrowbridgeReitzSheenModel<T, GeometrySmithGGX, I, 1, 0, EnergyPreservationGGXNone<T>>;

public:
    using Base::Base;
};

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

#define MIRAVEL_BRDF_EXTERN_PLAIN_GGX(G, I, M, C, E)                                               \
    extern template class GGXBrdfModel<float, MicrofacetTrowbridgeReitz<float>, G<float>, I, M, C, \
        E, 1>;
MIRAVEL_BRDF_FOR_EACH_PLAIN_GGX_CLASS(MIRAVEL_BRDF_EXTERN_PLAIN_GGX)
#undef MIRAVEL_BRDF_EXTERN_PLAIN_GGX

extern template class GGXBrdfModelSmithFSchlick<float, 1, 0>;
extern template class GGXBrdfModelSmithFSchlick<float, 0, 0>;
extern template class GGXBrdfModelSmithFSchlick<float, 1, 1>;
extern template class GGXBrdfModelSmithFSchlick<float, 0, 1>;
extern template class GGXBrdfModelSmithFSchlickNormalizedIsotropic<float, 0>;
extern template class GGXBrdfModelSmithFSchlickNormalizedAnisotropic<float, 0>;
extern template class GGXBrdfModelHeightCorrelatedSmithFSchlick<float, 1, 0>;
extern template class GGXBrdfModelHeightCorrelatedSmithFSchlick<float, 0, 0>;
extern template class GGXBrdfModelHeightCorrelatedSmithFSchlick<float, 1, 1>;
extern template class GGXBrdfModelHeightCorrelatedSmithFSchlick<float, 0, 1>;
extern template class GGXBrdfModelHeightCorrelatedSmithFSchlickNormalized<float, 1, 0>;
extern template class GGXBrdfModelHeightCorrelatedSmithFSchlickNormalized<float, 0, 0>;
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
#define MIRAVEL_BRDF_EXTERN_EP_SHEEN(I, M, E)                                                      \
    extern template class CharlieSheenEPGGXBrdfModel<float, I, M, E>;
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
