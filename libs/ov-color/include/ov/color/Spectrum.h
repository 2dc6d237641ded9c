#pragma once

#include <ov/color/Export.h>
#include <vector>

namespace ov {

/// One spectrum: wavelengths in nanometres (ascending) and one value per
/// wavelength. A plain value type. The vectors are plain storage so that
/// the many headers holding a spectrum (illuminations, geometries) stay free
/// of Eigen; sources that compute with them view them through
/// SpectrumMaps.h.
struct Spectrum {
    std::vector<float> wavelengths;
    std::vector<float> values;

    bool operator==(const Spectrum&) const = default;
};

} // namespace ov
