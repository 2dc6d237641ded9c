#pragma once

#include <lumf/ModelVariants.h>
#include <lumf/resource/Resource.h>
#include <lumf/resource/UniformColor.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumf {
namespace resource {
class LumfRepresentationItem;
class LumfResourceItem;
} // namespace resource

/// The optical parameters of a homogeneous volume under a clear coat,
/// together with what the coat contributes to the light entering it.
/// A plain value; the textures are shared, never changed through it.
struct VolumetricLayerParameters {
    using TexturePtr = std::shared_ptr<const resource::FloatTexture>;

    VolumetricLayerParameters();

    /// Shared by coat and volume.
    double ior = 1.0;
    resource::UniformColor sigmaA;
    resource::UniformColor sigmaS;
    /// Asymmetry of the phase function.
    double g = 0.0;
    std::string phaseFunction = "HenyeyGreenstein";
    TexturePtr transmissionLobeTexture;
    TexturePtr specularLobeTexture;
    /// The coat's models.
    MIRAVEL::decode::TransmissionVariant transmissionModel;
    MIRAVEL::decode::ClearcoatRefractionVariant transmissionVariant;
    MIRAVEL::decode::SpecularVariant specularModel;
    MIRAVEL::decode::BrdfModelVariant specularVariant;
    MIRAVEL::decode::FresnelVariant fresnelVariant;
    TexturePtr normalTexture;
    TexturePtr transmissionColorTexture;
};

/// Fills the volume's part of `parameters` from the volumetric item under a
/// clear coat: its phase function, colours and IOR, the IOR combined with
/// `coatIor` (what the coat, when there is one, gave). The reader of a whole
/// layered item (`readVolumetricParameters`, with the decoders) takes the
/// coat's part first. Throws std::runtime_error "Could not find volumetric
/// node inside of clear coat filter node!" for a null `volume`, "Cannot read
/// g parameter from volume node", "Resource item is not a color!" or "Clear
/// coat IOR and volume IOR must be identical!"; fields set before the
/// failure keep their new values.
void readVolumeParameters(VolumetricLayerParameters& parameters,
    const resource::LumfRepresentationItem* volume, const std::optional<double>& coatIor);

/// The colour of a colour resource item: that of its resource, or, without
/// one, the semantic's default (`makeSemanticDefaultColor`). Throws
/// std::runtime_error "Resource item is not a color!" for a null item or one
/// of another parameter type, and what `resource::UniformColor` throws for a
/// resource it cannot hold.
resource::UniformColor colorFromResourceItem(const resource::LumfResourceItem* item);

/// Volume IORs this close to the coat's count as the same.
inline constexpr double iorTolerance = 5e-5;

/// The IOR shared by a clear coat (`coatIor`, when there is a coat) and the
/// volume under it (the mean value of `volumeIor`, when there is one): the
/// coat's first, else the volume's, else 1.0. Throws std::runtime_error
/// "Clear coat IOR and volume IOR must be identical!" when both are given
/// and differ by `iorTolerance` or more, or cannot be compared (NaN).
double combineCoatAndVolumeIor(
    const std::optional<double>& coatIor, const resource::Resource* volumeIor);

/// The colour a colour item without computable resource stands for: the
/// default of resource semantic `semantic` (with `inLayer`: as referenced by
/// a layer of an enclosing item) at each of the 35 wavelengths 380, 390,
/// ..., 720 nm of a spectral colour spec named "spectral".
resource::UniformColor makeSemanticDefaultColor(int semantic, bool inLayer);

/// The channels of texel (0, 0) of level 0 (top-left origin); empty for a
/// resource without channels.
std::vector<float> firstTexelValues(const resource::Resource& resource);

} // namespace lumf
