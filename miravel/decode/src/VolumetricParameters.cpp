/*
 * Gathers the parameters of a volumetric layer from a layered representation. The coat, if there
 * is one, is read first, because its mean IOR is then passed on to the reading of the volume
 * itself.
 */
#include <miravel/decode/VolumetricParameters.h>

#include <miravel/brdf/CoatingLayer.h>
#include <miravel/brdf/LayerResources.h>
#include <miravel/decode/LayeredRepresentation.h>

#include <optional>

namespace lumf {

namespace {

/// Takes what the coat contributes; returns its IOR.
double readCoat(VolumetricLayerParameters& parameters, const MIRAVEL::brdf::CoatingLayer& coat)
{
    // Lobe textures are taken over for the GGX transmission model only; for other models both stay
    // null, as the caller has set them.
    if (coat.getTransmissionModel() == TransmissionVariantBase::GGX) {
        parameters.transmissionLobeTexture
            = MIRAVEL::brdf::preparedTexture(coat.getTransmissionLobeTexture(true));
        parameters.specularLobeTexture
            = MIRAVEL::brdf::preparedTexture(coat.getSpecularLobeTexture(true));
    }
    parameters.specularModel = coat.getSpecularModel();
    parameters.specularVariant = coat.getSpecularVariant();
    parameters.transmissionModel = coat.getTransmissionModel();
    parameters.transmissionVariant = coat.getTransmissionVariant();
    parameters.fresnelVariant = coat.getFresnelVariant();
    if (coat.hasNonUniformResource())
        parameters.normalTexture = MIRAVEL::brdf::preparedTexture(coat.getNormalTexture(true));
    // Assigned only if there is a texture, so an absent one does not overwrite what parameters
    // already holds.
    if (auto colorTexture = MIRAVEL::brdf::preparedTexture(coat.getTransmissionColorTexture(false)))
        parameters.transmissionColorTexture = std::move(colorTexture);
    return coat.getMeanIor();
}

} // namespace

void readVolumetricParameters(
    VolumetricLayerParameters& parameters, const MIRAVEL::decode::LayeredRepresentation& layered)
{
    // readCoat sets these two only in some cases, so a reused parameters object would otherwise
    // keep the lobes of an earlier coat.
    parameters.transmissionLobeTexture = nullptr;
    parameters.specularLobeTexture = nullptr;

    // Stays empty without a coat, which lets the volume reader tell that case from a coat with
    // some particular IOR.
    std::optional<double> coatIor;
    if (const auto coat = layered.coatingLayer())
        coatIor = readCoat(parameters, *coat);

    readVolumeParameters(parameters, layered.volumetricItem().get(), coatIor);
}

} // namespace lumf
