#pragma once

namespace lumf {

/// The dataset that holds a resource's values, and the attribute that holds
/// the wavelengths of a spectral one.
inline constexpr const char* kData = "Data";
inline constexpr const char* kWavelengths = "Wavelengths";

} // namespace lumf
