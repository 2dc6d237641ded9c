#pragma once

#include <ov/color/WavelengthGrid.h>
#include <ov/serialization/Exceptions.h>

#include <cstddef>
#include <stdexcept>
#include <string>

namespace ov::measurement::archive {

/// Refuses wavelengths read from a stream that do not strictly ascend with
/// finite values: spectra are interpolated between neighbouring wavelengths,
/// and a repeated one turns what is computed from them into NaN. `owner`
/// names what holds them, e.g. "Spectrum".
inline void requireAscendingWavelengths(
    const float* wavelengths, std::size_t count, const std::string& owner)
{
    const std::size_t at = ov::firstOutOfOrderWavelength(wavelengths, count);
    if (at != count)
        throw ov::serialization::ArchiveErrorOf<std::invalid_argument>(owner
            + " wavelengths do not strictly ascend with finite values (wavelength "
            + std::to_string(at) + " of " + std::to_string(count) + ").");
}

} // namespace ov::measurement::archive
