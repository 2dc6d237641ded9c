#pragma once

#include <lumf/material/VolumetricLayer.h>

namespace MIRAVEL::decode {
class LayeredRepresentation;
}

namespace lumf {

/// Fills `parameters` from a clear coat over a volume: the coat's IOR,
/// models and textures, the volume's phase function, colours and IOR.
/// Throws std::runtime_error "Could not find volumetric node inside of clear
/// coat filter node!", "Cannot read g parameter from volume node",
/// "Resource item is not a color!" or "Clear coat IOR and volume IOR must
/// be identical!"; fields set before the failure keep their new values.
/// Declared here rather than beside the parameter record: the coat and the
/// layered item are types of the layers above the material file.
void readVolumetricParameters(
    VolumetricLayerParameters& parameters, const MIRAVEL::decode::LayeredRepresentation& layered);

} // namespace lumf
