/*
 * Accepts a target colour specification only if it is non-spectral with three channels, and
 * otherwise logs an error and returns false.
 */
#include <lumf/decoding/TrichromaticTarget.h>

#include <lumf/resource/ColorSpec.h>

#include <miravel/utils/Logger.h>

namespace lumf {

bool requireTrichromaticTargetSpec(const resource::ColorSpec* spec)
{
    // A null `spec` fails the cast, so its channel count is not asked for.
    if (dynamic_cast<const resource::NonSpectralColorSpec*>(spec) && spec->getNumChannels() == 3)
        return true;
    MIRAVEL_LOG(MIRAVEL::utils::getGlobalLogger(), base::logging::Severity::error)
        << L"Only trichromatic target color space supported in this decoder";
    return false;
}

} // namespace lumf
