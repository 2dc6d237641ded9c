#pragma once

#include <miravel/mview/RenderSettings.h>

namespace MIRAVEL::mview::detail {

/// The diffuse surfaces take the environment (through the prefiltered
/// diffuse map where the program uses it).
inline bool environmentReachesDiffuse(const RenderSettings& settings)
{
    return settings.environmentLighting && !settings.diffuseIgnoresEnvironment;
}

} // namespace MIRAVEL::mview::detail
