#pragma once

#include <lumf/ModelVariants.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace lumf {
class LumfSheenModelNode;
class LumfSpecularModelNode;
namespace resource {
class LumfRepresentationItem;
} // namespace resource
} // namespace lumf

namespace MIRAVEL::brdf {

template <typename T> class LambertBasedBrdfModel;

/// One analytic model as a material file states it: names, flags, counts,
/// and for a Gaussian-lobe model the angles of its lobes. The factory's input
/// and the cache key of model holders.
///
/// A plain, copyable value; the enumeration values point into process-wide
/// name tables. Reading takes the name tables' locks; otherwise no state is
/// shared, so different records may be used by different threads.
struct BrdfModelInfo {
    /// The defaults, then what the nodes state; every node may be null. A
    /// specular node without "Normalized" reads as normalised.
    explicit BrdfModelInfo(const lumf::LumfSpecularModelNode* specularModelNode = nullptr,
        const decode::LobeParameterization& defaultAnisotropyVariant = {},
        const lumf::LumfSheenModelNode* sheenModelNode = nullptr);

    /// The energy-preservation variant the model uses: the specular item's
    /// (a differing diffuse variant is logged and ignored), else the diffuse
    /// item's, else Dassault2019. Unknown names count as absent.
    decode::EnergyPreservationVariant getEnergyPreservationVariant() const;

    /// Equal when the fields that select the model are; variants count only
    /// where their switch is set, and the Gaussian-lobe fields only for a
    /// Gaussian-lobe model (originalModelKind set).
    bool operator==(const BrdfModelInfo& other) const;
    /// Whether the model reads a Fresnel parameter of its own: the Fresnel
    /// switch is set and the variant is not the coloured one that takes F0
    /// from the specular colour.
    bool hasFresnelParameter() const;
    bool operator!=(const BrdfModelInfo& other) const { return !(*this == other); }

    /// The model the description selects: a Gaussian-lobe model for
    /// "Gaussian", a Gaussian2 wrapper around the analytic model of
    /// originalModelKind for "Gaussian2" (a parameter count other than 4
    /// anisotropic, 2 isotropic is logged as an error, the wrapper made all
    /// the same), else createAnalyticModel. Throws what that throws.
    std::unique_ptr<LambertBasedBrdfModel<float>> createModel() const;
    /// The one analytic class that the kind (modelKind or originalModelKind),
    /// the variant and the switches select. Throws std::runtime_error naming
    /// the problem for every other combination; nothing is made then.
    std::unique_ptr<LambertBasedBrdfModel<float>> createAnalyticModel() const;

    decode::SpecularVariant modelKind;
    decode::BrdfModelVariant variant;
    bool hasSheenModel = false;
    /// "Charlie" or none.
    decode::SheenVariant sheenModel;
    /// "Estevez2017" or none.
    decode::SheenBrdfModelVariant sheenVariant;
    bool normalized = true;
    bool anisotropic = false;
    decode::LobeParameterization anisotropyVariant;
    bool fresnel = false;
    decode::FresnelVariant fresnelVariant;
    std::int32_t numLobes = 1;
    bool energyPreserving = false;
    decode::EnergyPreservationVariant specularEnergyPreservationVariant;
    decode::EnergyPreservationVariant diffuseEnergyPreservationVariant;
    /// For a Gaussian-lobe model: the analytic model its lobes were fitted to.
    decode::SpecularVariant originalModelKind;
    std::int32_t numGaussLobes = 0;
    std::int32_t numGaussParams = 0;
    std::vector<float> gaussThetaAngles;
    std::vector<float> integralThetaAngles;
};

/// Fills `info` from the layer of `item`'s outermost representation that
/// holds `item` (the top layer when none does): the specular model item's
/// parameters, the energy-preservation items and the sheen item. True when
/// a specular model item was found and read; false, with an error logged,
/// without one, and false with a warning for Gaussian lobes with other than
/// one phi angle. A parameter of another type than expected throws
/// boost::bad_get.
bool readBrdfModelInfo(BrdfModelInfo& info, const lumf::resource::LumfRepresentationItem* item);

} // namespace MIRAVEL::brdf
