#pragma once

#include <lumf/ImageOrigin.h>
#include <lumf/LumfVersion.h>
#include <lumf/resource/ColorSpec.h>

#include <memory>

// What the node and the item loader of the car-paint-2 model share.

namespace lumf {
class LumfRepresentationNode;
} // namespace lumf

namespace lumf::resource {
class LumfRepresentationItem;
} // namespace lumf::resource

namespace MIRAVEL::brdf {
class CoatingLayer;
} // namespace MIRAVEL::brdf

namespace MIRAVEL::cpa2::detail {

/// Colour table 1, diffuse and specular 1, flakes 3.
inline constexpr int loadSteps = 5;
inline constexpr lumf::LumfVersion minimumVersion { 1, 1, 0 };

inline constexpr const char* corruptTabulatedNode = "Corrupt TabulatedBrdfNode";
inline constexpr const char* unsupportedLobeCount = "Unsupported number of lobes";

/// Throws unless the node is a CarPaint2 representation that needs format
/// 1.1.0 or later.
void checkClassAndVersion(const lumf::LumfRepresentationNode* node);
void logGettingBrdf();

/// Builds the layer from `coat` with "sRGB,E" as default colour spec and
/// prepares its textures; throws when the item describes no coat.
void initCoatingLayer(brdf::CoatingLayer& layer,
    const std::shared_ptr<lumf::resource::LumfRepresentationItem>& coat,
    const lumf::resource::ColorSpecPtr& targetSpec, int textureFlags,
    const lumf::ImageOrigin& textureOrigin);

} // namespace MIRAVEL::cpa2::detail
