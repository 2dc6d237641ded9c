#pragma once

#include <miravel/mview/Matrix3.h>

#include <array>

namespace MIRAVEL::mview {
class Scene;
struct RenderSettings;
} // namespace MIRAVEL::mview

namespace Libraries::ViewerLibrary::ViewModel::Basics {

/// The matrix that adapts a frame to the light of its environment, from the
/// colour `xyz` of the brightest light (already in XYZ): identity when both
/// switches are off or the colour sum is at most 1e-6; with adaptation the
/// Bradford matrix from the light's chromaticity to D65; with normalisation
/// every element divided by the colour sum.
MIRAVEL::mview::Matrix3f environmentColorMatrix(
    const std::array<float, 3>& xyz, bool chromaticAdaptation, bool brightnessNormalization);

/// The same for the brightest light of `scene`, seen through the render
/// settings' colour matrix.
MIRAVEL::mview::Matrix3f environmentColorMatrix(const MIRAVEL::mview::Scene& scene,
    const MIRAVEL::mview::RenderSettings& settings, bool chromaticAdaptation,
    bool brightnessNormalization);

} // namespace Libraries::ViewerLibrary::ViewModel::Basics
