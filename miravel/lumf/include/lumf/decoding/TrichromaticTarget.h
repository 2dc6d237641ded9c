#pragma once

namespace lumf {

namespace resource {
class ColorSpec;
}

/// True for a non-spectral colour specification of three channels, the only
/// targets some decoders write into; otherwise (a spectral one of any
/// channel count, or null) false after the error log "Only trichromatic
/// target color space supported in this decoder" on the global logger.
bool requireTrichromaticTargetSpec(const resource::ColorSpec* spec);

} // namespace lumf
